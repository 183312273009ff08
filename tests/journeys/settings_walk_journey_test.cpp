// The settings and the back office as a new shop's owner walks them with the keys: the hub's
// rows, the pages they open, and where the keys are after each step.
#include "journey.h"

#include "support/at_rest.h"
#include "support/event_loop.h"
#include "ui/controls/sliver_page.h"
#include "ui/focus_ring.h"
#include "ui/settings/choice_list.h"

#include <QAbstractScrollArea>
#include <QLabel>
#include <QPointer>
#include <QTcpServer>

#include <algorithm>
#include <limits>

namespace settings_walk_journey_test {

using namespace tarlex;

class SettingsWalk : public journey::Journey {
protected:
    void startAsOwner()
    {
        startTheDemoShop(QStringLiteral("SUPERMARKET"), QStringLiteral("en"));
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        signInWithTheKeys(0, QStringLiteral("6058"));
    }
    bool tabTo(const QString& name, int most = 60)
    {
        for (int tab = 0; tab < most && !(focused() && focused()->objectName() == name); ++tab)
            key(Qt::Key_Tab);
        return focused() && focused()->objectName() == name;
    }
    // The window at rest: the keys and every shown widget where they were over a few frames,
    // with nothing queued. A page that builds itself again after a change (its data read anew)
    // has done so by then, so what is checked next is what the user meets.
    bool atRest() { return test::sceneAtRest(); }
    // Waits, after a key, for the page to come to rest with the keys on the control named
    // `name` (a page built again puts another in its place, and the wait goes on until it
    // rests). False as soon as a confirmation asks first.
    bool keysSettleOn(const QString& name)
    {
        const auto asking = [&] { return find(QStringLiteral("confirm-dialog"), 0) != nullptr; };
        test::processEventsUntil(
            [&] { return asking() || (atRest() && focused() && focused()->objectName() == name); }, 15000);
        return !asking();
    }
};

// The hub's rows and the language rows, reached with Tab, show the ring that tells where the
// keys are; they showed the pointer's hover tint alone, so a row with the keys looked like the
// one under the mouse.
TEST_F(SettingsWalk, TheSettingsRowsWithTheKeysShowTheRing)
{
    startAsOwner();
    auto* ring = window().findChild<ui::FocusRingOverlay*>();
    ASSERT_NE(ring, nullptr);
    const struct {
        const char* page;
        const char* row;
    } cases[] = {
        { "/settings", "settings-store" },
        { "/settings", "settings-currencies" },
        { "/settings/language", "language-row-ckb" },
        { "/settings/features", "feature-payroll-line" },
        { "/settings/units", "units-others-header" },
    };
    for (const auto& c : cases) {
        go(QString::fromLatin1(c.page));
        ASSERT_TRUE(reach(QString::fromLatin1(c.page)));
        test::drainEvents();
        ASSERT_TRUE(tabTo(QString::fromLatin1(c.row))) << c.row << ": Tab went to " << where();
        EXPECT_TRUE(test::processEventsUntil([&] { return ring->isVisible() && ring->target() == focused(); }, 2000))
            << c.row << " has the keys and shows no ring";
    }
}

// The features page opened from the hub with Return, and a feature switched off with Space:
// the keys are on the page's first switch when it opens and stay on the switched one after the
// page says itself again. The page's first data made it rebuild its lines, and the keys fell to
// the sidebar's first entry each time, where the next Space left the page.
TEST_F(SettingsWalk, TheFeaturesPageKeepsTheKeysOnItsSwitches)
{
    startAsOwner();
    go(QStringLiteral("/settings"));
    ASSERT_TRUE(reach(QStringLiteral("/settings")));
    test::drainEvents();
    ASSERT_TRUE(tabTo(QStringLiteral("settings-features"))) << "Tab went to " << where();
    key(Qt::Key_Return);
    ASSERT_TRUE(reach(QStringLiteral("/settings/features")));
    ASSERT_TRUE(atRest()) << "the window never came to rest; the keys are on " << where();
    QWidget* card = find(QStringLiteral("features-card"));
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(focused() && card->isAncestorOf(focused())) << "the page opened with the keys on " << where();
    // One stop a feature: the line, not the line and then its switch.
    ASSERT_EQ(focused()->objectName().toStdString(), std::string("feature-customers-line"));
    key(Qt::Key_Tab);
    ASSERT_EQ(focused()->objectName().toStdString(), std::string("feature-expenses-line")) << "Tab went to " << where();
    ASSERT_TRUE(tabTo(QStringLiteral("feature-payroll-line"), 2)) << "Tab went to " << where();
    ASSERT_EQ(scalar(QStringLiteral("SELECT payroll_enabled FROM stores")).toInt(), 1);
    key(Qt::Key_Space);
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return scalar(QStringLiteral("SELECT payroll_enabled FROM stores")).toInt() == 0; }, 5000))
        << "Space switched nothing off";
    ASSERT_TRUE(atRest()) << "the window never came to rest; the keys are on " << where();
    ASSERT_NE(focused(), nullptr);
    EXPECT_EQ(focused()->objectName().toStdString(), std::string("feature-payroll-line"))
        << "the keys went to " << where();
}

// A printer added with the keys: Return on the receipt printer's tile goes on to the list of
// printers found, and the keys go on with the sheet into that step. They fell to the sheet's
// close button, where the next Return closed the sheet.
TEST_F(SettingsWalk, TheAddPrinterSheetsStepsKeepTheKeys)
{
    startAsOwner();
    go(QStringLiteral("/settings/printer"));
    ASSERT_TRUE(reach(QStringLiteral("/settings/printer")));
    // A shop without a printer offers the first one in the page's empty state.
    clickText(QStringLiteral("Add printer"));
    ASSERT_NE(find(QStringLiteral("printer-type-step")), nullptr);
    test::drainEvents();
    ASSERT_TRUE(tabTo(QStringLiteral("printer-type-receipt"), 10)) << "Tab went to " << where();
    key(Qt::Key_Return);
    ASSERT_TRUE(test::processEventsUntil([&] { return find(QStringLiteral("printer-type-step"), 0) == nullptr; }, 3000))
        << "Return stayed on the printer's type";
    ASSERT_TRUE(atRest()) << "the window never came to rest; the keys are on " << where();
    EXPECT_TRUE(keysWithin(QStringLiteral("add-printer-flow"))) << "the keys went to " << where();
}

// The add-printer sheet opens with the keys on its first choice: Return right away picks the
// receipt printer. The keys were on the sheet itself, and Return did nothing until a Tab.
TEST_F(SettingsWalk, ReturnOnTheFreshAddPrinterSheetPicksItsFirstChoice)
{
    startAsOwner();
    go(QStringLiteral("/settings/printer"));
    ASSERT_TRUE(reach(QStringLiteral("/settings/printer")));
    clickText(QStringLiteral("Add printer"));
    ASSERT_NE(find(QStringLiteral("printer-type-step")), nullptr);
    ASSERT_TRUE(atRest()) << "the window never came to rest; the keys are on " << where();
    EXPECT_EQ(focused() ? focused()->objectName().toStdString() : std::string("nothing"),
        std::string("printer-type-receipt"));
    key(Qt::Key_Return);
    EXPECT_TRUE(test::processEventsUntil([&] { return find(QStringLiteral("printer-type-step"), 0) == nullptr; }, 3000))
        << "Return on the fresh sheet picked nothing";
}

// A receipt printer added at an address where nothing answers, then its cut switched off with
// Space and a test page asked for with Space on the page's own button: after each the keys are
// still where the user left them. The page built itself anew for each change and the keys fell
// to the member menu in the corner, where the next Space opened it; a failed test page left
// them there as well, so Space could not ask for the test page again.
TEST_F(SettingsWalk, ThePrinterPageKeepsTheKeysAfterAChangeAndATestPage)
{
    startAsOwner();
    // A port of this machine's own that was open a moment ago: the test page is refused at once.
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    go(QStringLiteral("/settings/printer"));
    ASSERT_TRUE(reach(QStringLiteral("/settings/printer")));
    clickText(QStringLiteral("Add printer"));
    ASSERT_NE(find(QStringLiteral("printer-type-step")), nullptr);
    test::drainEvents();
    ASSERT_TRUE(tabTo(QStringLiteral("printer-type-receipt"), 10)) << "Tab went to " << where();
    key(Qt::Key_Return);
    ASSERT_NE(find(QStringLiteral("printer-manual-ip")), nullptr);
    test::drainEvents();
    ASSERT_TRUE(tabTo(QStringLiteral("printer-manual-ip"), 20)) << "Tab went to " << where();
    key(Qt::Key_Return);
    ASSERT_NE(find(QStringLiteral("printer-host")), nullptr);
    ASSERT_TRUE(atRest()) << "the window never came to rest; the keys are on " << where();
    type(QStringLiteral("127.0.0.1"));
    key(Qt::Key_Return);
    type(QString::number(closedPort));
    key(Qt::Key_Return);
    ASSERT_NE(find(QStringLiteral("candidate-save")), nullptr);
    click(QStringLiteral("candidate-save"));
    ASSERT_TRUE(test::processEventsUntil([&] { return find(QStringLiteral("add-printer-flow"), 0) == nullptr; }, 5000))
        << "the printer was not saved";
    ASSERT_NE(find(QStringLiteral("printer-cut")), nullptr);
    ASSERT_TRUE(atRest()) << "the window never came to rest; the keys are on " << where();

    const auto cutOn = [&] {
        return scalar(QStringLiteral("SELECT value FROM kv WHERE key = 'printerSettings'"))
            .toString()
            .contains(QStringLiteral("\"cut\":true"));
    };
    ASSERT_TRUE(cutOn());
    ASSERT_TRUE(tabTo(QStringLiteral("printer-cut"))) << "Tab went to " << where();
    key(Qt::Key_Space);
    ASSERT_TRUE(test::processEventsUntil([&] { return !cutOn(); }, 5000)) << "Space switched nothing off";
    ASSERT_TRUE(atRest()) << "the window never came to rest; the keys are on " << where();
    ASSERT_NE(focused(), nullptr);
    EXPECT_EQ(focused()->objectName().toStdString(), std::string("printer-cut")) << "the keys went to " << where();

    ASSERT_TRUE(tabTo(QStringLiteral("kpage-primary"))) << "Tab went to " << where();
    key(Qt::Key_Space);
    ASSERT_NE(findText(QStringLiteral("Try again"), 15000), nullptr) << "no failure was told";
    ASSERT_TRUE(atRest()) << "the window never came to rest; the keys are on " << where();
    ASSERT_NE(focused(), nullptr);
    EXPECT_EQ(focused()->objectName().toStdString(), std::string("kpage-primary")) << "the keys went to " << where();
}

// Two test scans in a row on the scanner page opened from the hub with Return: each one shows
// on the page and the scanner's Enter stays there. The first scan built the page anew and the
// keys fell to the sidebar, out of the page's reach: the second scan's digits went to the
// sidebar's first entry and its Enter opened the home page.
TEST_F(SettingsWalk, TheScannerPageTakesOneTestScanAfterAnother)
{
    startAsOwner();
    go(QStringLiteral("/settings"));
    ASSERT_TRUE(reach(QStringLiteral("/settings")));
    test::drainEvents();
    ASSERT_TRUE(tabTo(QStringLiteral("settings-scanner"))) << "Tab went to " << where();
    key(Qt::Key_Return);
    ASSERT_TRUE(reach(QStringLiteral("/settings/scanner")));
    ASSERT_TRUE(atRest()) << "the window never came to rest; the keys are on " << where();
    for (const QString& code : { QStringLiteral("4006381333931"), QStringLiteral("5449000000996") }) {
        type(code, journey::kScannerGapMs);
        key(Qt::Key_Return);
        EXPECT_TRUE(test::processEventsUntil(
            [&] {
                auto* shown = find<QLabel>(QStringLiteral("scanner-test-code"), 0);
                return shown && shown->text().contains(code);
            },
            3000))
            << code.toStdString() << " did not show; at " << location().toStdString() << ", the keys on " << where();
        ASSERT_EQ(location().toStdString(), std::string("/settings/scanner")) << "after " << code.toStdString();
        ASSERT_TRUE(atRest()) << "the window never came to rest; the keys are on " << where();
        EXPECT_TRUE(keysWithin(QStringLiteral("scanner-settings-screen")))
            << "after " << code.toStdString() << " the keys went to " << where();
    }
}

// A switch on a settings page turned with Space: the keys stay on it while the page shows the
// change, for the next Space or Tab.
TEST_F(SettingsWalk, SettingsSwitchesKeepTheKeysWhenTurned)
{
    startAsOwner();
    const struct {
        const char* page;
        const char* control;
    } cases[] = {
        { "/settings/tax", "tax-enabled" },
        { "/settings/payments", "payments-credit" },
        { "/settings/labels", "label-symbology-code128" },
        { "/settings/labels", "label-design-shelf" },
        { "/settings/store", "rounding-mode-down" },
    };
    for (const auto& c : cases) {
        go(QString::fromLatin1(c.page));
        ASSERT_TRUE(reach(QString::fromLatin1(c.page)));
        ASSERT_TRUE(atRest()) << "the window never came to rest; the keys are on " << where();
        ASSERT_TRUE(tabTo(QString::fromLatin1(c.control))) << c.control << ": Tab went to " << where();
        key(Qt::Key_Space);
        ASSERT_TRUE(atRest()) << "the window never came to rest; the keys are on " << where();
        ASSERT_NE(focused(), nullptr) << c.control;
        EXPECT_EQ(focused()->objectName().toStdString(), std::string(c.control)) << "the keys went to " << where();
    }
}

// A control of a page that builds itself anew for the change, used with the keys (and the
// confirmation the change asks for answered with them): the keys are on that control again for
// the next key, or on the one put in its place. Qt handed them on to the next control in the
// chain as the old build went, mostly the sidebar's first entry, where the next Space left the
// page; the receipt text's language pills handed them to the prefix field below.
TEST_F(SettingsWalk, PagesBuiltAnewKeepTheKeysOnTheControlUsed)
{
    startAsOwner();
    const struct {
        const char* page;
        const char* control;
        Qt::Key key;
        // Where the keys are after; the control itself when none is named.
        const char* after = nullptr;
    } cases[] = {
        { "/settings", "add-sound-row", Qt::Key_Space },
        { "/settings/currencies", "currency-trailing-USD", Qt::Key_Space },
        { "/settings/currencies", "currency-trailing-USD", Qt::Key_Space },
        // Switched off, the unit goes among the other units, closed, reached through their header.
        { "/settings/units", "unit-switch-tray", Qt::Key_Space, "units-others-header" },
        { "/settings/units", "units-others-header", Qt::Key_Space },
        { "/settings/units", "unit-switch-tray", Qt::Key_Space },
        { "/settings/customer-display", "choice-1", Qt::Key_Space },
        { "/settings/customer-display", "choice-0", Qt::Key_Space },
        { "/settings/store", "receipt-language-en", Qt::Key_Space },
        { "/products/offers/new", "offer-coupon", Qt::Key_Space },
        { "/products/offers/new", "offer-no-end", Qt::Key_Space },
        { "/products/offers/new", "offer-kind", Qt::Key_Right },
        { "/customers", "customer-filter-debt", Qt::Key_Space },
        { "/products/quick", "quick-only-changed", Qt::Key_Space },
        { "/categories", "categories-reorder", Qt::Key_Space, "categories-done" },
        { "/categories", "categories-done", Qt::Key_Space, "categories-reorder" },
    };
    for (const auto& c : cases) {
        // The cases of one page follow one another on it, as the user goes on there.
        if (location() != QString::fromLatin1(c.page)) {
            go(QString::fromLatin1(c.page));
            ASSERT_TRUE(reach(QString::fromLatin1(c.page)));
            ASSERT_TRUE(atRest()) << "the window never came to rest; the keys are on " << where();
        }
        // The other units, open, are many stops.
        ASSERT_TRUE(tabTo(QString::fromLatin1(c.control), 150)) << c.control << ": Tab went to " << where();
        const QString after = QString::fromLatin1(c.after ? c.after : c.control);
        key(c.key);
        if (!keysSettleOn(after)) {
            ASSERT_TRUE(tabTo(QStringLiteral("confirm-ok"), 4)) << c.control << ": Tab went to " << where();
            key(Qt::Key_Return);
            keysSettleOn(after);
        }
        ASSERT_NE(focused(), nullptr) << c.control;
        EXPECT_EQ(focused()->objectName().toStdString(), std::string(c.after ? c.after : c.control))
            << c.page << " after " << c.control << ": the keys went to " << where();
    }
}

// The hub's theme and auto-lock rows picked with the keys: Return on the row, Tab to another
// choice in the sheet, Return on it. The keys are on the row again for the next key. The hub
// built itself anew for the new choice, and the keys fell to its first row ("features").
TEST_F(SettingsWalk, TheHubsChoiceRowsKeepTheKeysAfterAChoice)
{
    startAsOwner();
    go(QStringLiteral("/settings"));
    ASSERT_TRUE(reach(QStringLiteral("/settings")));
    test::drainEvents();
    const struct {
        const char* row;
        const char* choice;
    } cases[] = {
        { "settings-theme", "choice-2" },
        { "settings-theme", "choice-1" },
        { "settings-auto-lock", "choice-0" },
        { "settings-auto-lock", "choice-2" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        ASSERT_TRUE(tabTo(QString::fromLatin1(c.row))) << c.row << ": Tab went to " << where();
        key(Qt::Key_Return);
        ASSERT_NE(find(QStringLiteral("choice-list")), nullptr) << c.row << " opened no choices";
        ASSERT_TRUE(atRest()) << "the window never came to rest; the keys are on " << where();
        ASSERT_TRUE(tabTo(QString::fromLatin1(c.choice), 8)) << c.choice << ": Tab went to " << where();
        key(Qt::Key_Return);
        ASSERT_TRUE(atRest()) << "the window never came to rest; the keys are on " << where();
        ASSERT_NE(focused(), nullptr) << c.row;
        EXPECT_EQ(focused()->objectName().toStdString(), std::string(c.row)) << "the keys went to " << where();
    }
}

// The hub opened from the sidebar comes in parts (its first group at once, the others in the
// turns after): Tab walks its rows from the top to the bottom as they stand, every group's
// included.
TEST_F(SettingsWalk, TheHubMadeInPartsIsWalkedWithTabFromItsTopToItsBottom)
{
    startAsOwner();
    go(QStringLiteral("/settings"));
    ASSERT_TRUE(reach(QStringLiteral("/settings")));
    QWidget* screen = find(QStringLiteral("settings-screen"));
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(find(QStringLiteral("settings-about")), nullptr);
    test::drainEvents();

    ASSERT_TRUE(tabTo(QStringLiteral("settings-features"))) << "Tab went to " << where();
    // The rows Tab stops on, by name: the hub may be built anew while it is walked (a value it
    // shows, read on a worker, comes in late on a loaded machine), and the keys stay on the row
    // of the same name, where the next Tab goes on from.
    QStringList walked;
    for (int tab = 0; tab < 80 && focused() && screen->isAncestorOf(focused()); ++tab) {
        walked << focused()->objectName();
        key(Qt::Key_Tab);
    }
    for (const char* row : { "settings-backup", "settings-language", "settings-theme", "settings-about" })
        EXPECT_TRUE(walked.contains(QLatin1String(row))) << row << " was not on Tab's way";
    // Where each stands in the hub as the user sees it now.
    ASSERT_TRUE(atRest()) << "the window never came to rest; the keys are on " << where();
    screen = find(QStringLiteral("settings-screen"));
    ASSERT_NE(screen, nullptr);
    const auto shown = [&](const QString& name) -> QWidget* {
        for (QWidget* row : screen->findChildren<QWidget*>(name))
            if (row->isVisibleTo(screen))
                return row;
        return nullptr;
    };
    // The page may stand scrolled to its end: the rows' places count from one another.
    int lastTop = std::numeric_limits<int>::min();
    for (const QString& name : walked) {
        EXPECT_EQ(walked.count(name), 1) << name.toStdString() << " came on Tab's way more than once";
        const QWidget* stop = shown(name);
        ASSERT_NE(stop, nullptr) << name.toStdString() << " is no longer in the hub";
        const int top = stop->mapTo(screen, QPoint(0, 0)).y();
        EXPECT_GE(top, lastTop) << name.toStdString() << " came on Tab's way before a row above it";
        lastTop = top;
    }
}

// A custom label size typed into its field and the field left with Tab: the keys stay on the
// control Tab reached, for the next length or the next choice. Leaving the fields made every
// card of the page again, and the keys fell to another control far from there.
TEST_F(SettingsWalk, TheLabelSizeFieldsLeftWithTabKeepTheKeysWhereTabWent)
{
    startAsOwner();
    go(QStringLiteral("/settings/labels"));
    ASSERT_TRUE(reach(QStringLiteral("/settings/labels")));
    ASSERT_TRUE(atRest()) << "the window never came to rest; the keys are on " << where();
    const struct {
        const char* field;
        const char* typed;
        const char* reached;
    } cases[] = {
        { "label-width", "45", "label-height" },
        { "label-height", "35", "label-gap" },
        { "label-gap", "3", "label-columns-1" },
        { "label-width", "", "label-height" },
        { "label-gap", "", "label-columns-1" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        ASSERT_TRUE(tabTo(QString::fromLatin1(c.field))) << c.field << ": Tab went to " << where();
        if (*c.typed != '\0') {
            key(Qt::Key_A, Qt::ControlModifier);
            type(QString::fromLatin1(c.typed));
        }
        key(Qt::Key_Tab);
        ASSERT_TRUE(atRest()) << "the window never came to rest; the keys are on " << where();
        ASSERT_NE(focused(), nullptr) << c.field;
        EXPECT_EQ(focused()->objectName().toStdString(), std::string(c.reached)) << "the keys went to " << where();
    }
    // The typed lengths were kept.
    const QString stored = scalar(QStringLiteral("SELECT value FROM kv WHERE key = 'labelSettings'")).toString();
    for (const char* length : { "45", "35", "3" })
        EXPECT_TRUE(stored.contains(QString::fromLatin1(length))) << stored.toStdString();
}

// A custom label size typed into its last field and left with Tab: the page stays where it was,
// the control Tab reached where it was seen. The size card made again put the keys on its new
// control before the card was laid out, and the page scrolled to where that control stood
// then, 190 pixels up.
TEST_F(SettingsWalk, TheLabelPageStaysInPlaceWhenTabLeavesTheSizeFields)
{
    startAsOwner();
    go(QStringLiteral("/settings/labels"));
    ASSERT_TRUE(reach(QStringLiteral("/settings/labels")));
    ASSERT_TRUE(atRest()) << "the window never came to rest; the keys are on " << where();
    // The columns' first pill on screen, and back to the gap's field above it.
    ASSERT_TRUE(tabTo(QStringLiteral("label-columns-1"))) << "Tab went to " << where();
    key(Qt::Key_Backtab);
    ASSERT_TRUE(atRest()) << "the window never came to rest; the keys are on " << where();
    ASSERT_EQ(focused()->objectName(), QStringLiteral("label-gap")) << "Shift+Tab went to " << where();
    auto* page = focused()->parentWidget();
    while (page && !qobject_cast<ui::KSliverPage*>(page))
        page = page->parentWidget();
    ASSERT_NE(page, nullptr);
    const auto* scroll = page->findChild<QAbstractScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    const QWidget* viewport = scroll->viewport();
    const auto inWindow
        = [this](const QWidget& widget) { return QRect(widget.mapTo(&window(), QPoint(0, 0)), widget.size()); };
    const QRect seen(inWindow(*viewport));
    QWidget* pill = find(QStringLiteral("label-columns-1"));
    ASSERT_NE(pill, nullptr);
    const QRect before = inWindow(*pill);
    ASSERT_TRUE(seen.contains(before)) << "the next control is not on screen before Tab";
    key(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("3"));
    key(Qt::Key_Tab);
    ASSERT_TRUE(atRest()) << "the window never came to rest; the keys are on " << where();
    ASSERT_NE(focused(), nullptr);
    ASSERT_EQ(focused()->objectName(), QStringLiteral("label-columns-1")) << "the keys went to " << where();
    EXPECT_EQ(inWindow(*focused()), before) << "the page moved under the keys";
    // Tab goes on from the size card made again into the card below it, not back to the
    // sidebar: the new card's controls stand in the keys' order where the card stands.
    QWidget* sizeCard = find(QStringLiteral("label-size-card"));
    ASSERT_NE(sizeCard, nullptr);
    for (int i = 0; i < 12 && focused() && sizeCard->isAncestorOf(focused()); ++i)
        key(Qt::Key_Tab);
    ASSERT_NE(focused(), nullptr);
    EXPECT_TRUE(page->isAncestorOf(focused())) << "Tab left the size card for " << where();
    EXPECT_GT(inWindow(*focused()).top(), inWindow(*sizeCard).top()) << "Tab went up to " << where();
}

// A choice sheet opened with the keys puts them on the row chosen now, ringed, and the arrows
// walk its rows: Return on the row an arrow reached picks it. The keys stayed on the sheet
// itself, where the arrows did nothing and no row showed that it had them.
TEST_F(SettingsWalk, TheArrowsWalkAChoiceSheetsRowsFromTheOneChosen)
{
    startAsOwner();
    auto* ring = window().findChild<ui::FocusRingOverlay*>();
    ASSERT_NE(ring, nullptr);
    go(QStringLiteral("/settings"));
    ASSERT_TRUE(reach(QStringLiteral("/settings")));
    test::drainEvents();
    const struct {
        const char* row;
        const char* stored;
    } cases[] = {
        { "settings-theme", "themeMode" },
        { "settings-auto-lock", "autoLockMinutes" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const QString storedSql = QStringLiteral("SELECT value FROM kv WHERE key = '%1'").arg(QLatin1String(c.stored));
        const QVariant before = scalar(storedSql);
        ASSERT_TRUE(tabTo(QString::fromLatin1(c.row))) << "Tab went to " << where();
        key(Qt::Key_Return);
        auto* list = qobject_cast<ui::ChoiceList*>(find(QStringLiteral("choice-list")));
        ASSERT_NE(list, nullptr) << "no choices opened";
        const auto rows = list->rows();
        const auto chosen = std::find_if(rows.begin(), rows.end(), [](ui::ChoiceRow* row) { return row->selected(); });
        ASSERT_NE(chosen, rows.end());
        ASSERT_TRUE(test::processEventsUntil([&] { return focused() == *chosen; }, 2000))
            << "the keys are on " << where() << ", not on the row chosen now";
        EXPECT_TRUE(test::processEventsUntil([&] { return ring->isVisible() && ring->target() == *chosen; }, 2000))
            << "the row with the keys shows no ring";
        // Down past the last row stays on it; Up walks back to the first.
        for (size_t i = 0; i < rows.size(); ++i)
            key(Qt::Key_Down);
        EXPECT_EQ(focused(), rows.back()) << "Down went to " << where();
        for (size_t i = 0; i < rows.size(); ++i)
            key(Qt::Key_Up);
        EXPECT_EQ(focused(), rows.front()) << "Up went to " << where();
        // A row other than the one chosen, reached with the arrows, is picked with Return.
        if (rows.front() == *chosen)
            key(Qt::Key_Down);
        QWidget* picked = focused();
        ASSERT_NE(picked, *chosen);
        key(Qt::Key_Return);
        EXPECT_TRUE(test::processEventsUntil([&] { return scalar(storedSql) != before; }, 3000))
            << "Return on " << picked->objectName().toStdString() << " stored nothing new";
        EXPECT_TRUE(test::processEventsUntil([&] { return find(QStringLiteral("choice-list"), 0) == nullptr; }, 3000));
        ASSERT_TRUE(atRest()) << "the window never came to rest; the keys are on " << where();
    }
}

} // namespace settings_walk_journey_test
