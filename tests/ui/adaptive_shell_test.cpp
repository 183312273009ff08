/*
 * Checks the adaptive shell at fixed widths: which navigation form it builds, where the title and
 * actions go, how the keys travel and which side things sit on. The Shell fixture puts a real
 * shell into a shown window and lets posted events run, and the tests then find its parts by
 * object name. The widths used give a bottom bar at 400 and 500, a rail at 800 and 1023, and a
 * sidebar from 1024 up. Anything that changes the widgets later needs another endOfTurn() before a
 * test looks at the result.
 */
#include "l10n/app_locale.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/adaptive_shell.h"
#include "ui/controls/page_bar.h"
#include "ui/controls/sliver_page.h"
#include "ui/icons.h"
#include "ui/motion.h"
#include "ui/theme_scope.h"

#include "support/event_loop.h"
#include "support/screen_grab.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace adaptive_shell_test {

namespace {

using namespace tarlex::ui;

// Qt holds deleteLater() deletions back from ordinary event processing, so they are sent here by
// name. Without that, a widget already given up could still turn up in findChild(). The second
// drain picks up work that the first one posted.
void endOfTurn()
{
    tarlex::test::drainEvents();
    tarlex::test::drainEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Groups repeat by i % 8, and "Sell" returns at index 7, apart from its first run. Labels count
// from one while indices count from zero, so index 4 reads "Place 5".
std::vector<ShellDestination> destinations(int count)
{
    const char* groups[] = { "Sell", "Sell", "Shop", "Shop", "Manage", "Manage", "Manage", "Sell" };
    std::vector<ShellDestination> list;
    for (int i = 0; i < count; ++i) {
        list.push_back(
            { icons::inbox.codePoint, QStringLiteral("Place %1").arg(i + 1), QString::fromLatin1(groups[i % 8]) });
    }
    return list;
}

// The selection callback captures this, so a fixture has to stay at the address where it was
// built; the test that needs to end one early holds it by pointer.
struct Shell {
    Shell(int width, int count, int selected = 0, bool withActions = false,
        const TarlexTheme& theme = TarlexTheme::light(), QWidget* body = nullptr)
        : window(std::make_unique<QWidget>())
    {
        // Theme and reduced motion are set on the window before the shell exists, so the shell is
        // built with both in place.
        applyTheme(*window, theme);
        setReduceMotion(*window, true);
        AdaptiveShell::Options options;
        options.destinations = destinations(count);
        options.selectedIndex = selected;
        options.onSelected = [this](int index) { chosen = index; };
        options.title = QStringLiteral("Corner Shop");
        options.body = body != nullptr ? body : new QLabel(QStringLiteral("page"));
        if (withActions) {
            // An action is a factory that receives its parent, so the button can be made inside
            // whichever bar is to hold it.
            options.actions = { [](QWidget& parent) { return new QPushButton(QStringLiteral("Sync"), &parent); } };
        }
        shell = new AdaptiveShell(std::move(options), window.get());
        window->resize(width, 700);
        // The window has no layout, so resizing it would not resize the shell. The shell gets the
        // exact width by hand, which matters at the 1023/1024 boundary.
        shell->setGeometry(0, 0, width, 700);
        window->show();
        endOfTurn();
    }
    // Keeps two cases apart: "<no bar>" when there is no top bar at all, and an empty string when
    // the bar exists but has no title label.
    QString topBarTitle() const
    {
        if (shell->topBar() == nullptr) {
            return QStringLiteral("<no bar>");
        }
        const auto* title = shell->topBar()->findChild<QLabel*>(QStringLiteral("shell-title"));
        return title != nullptr ? title->text() : QString();
    }
    std::unique_ptr<QWidget> window;
    // Owned by the window as its parent, so it dies with the window.
    AdaptiveShell* shell = nullptr;
    // Stays -1 until the shell reports a choice, which no real index can equal.
    int chosen = -1;
};

TEST(AdaptiveShell, CompactBarOverflowsAfterFiveDestinations)
{
    struct Case {
        const char* name;
        int count;
        int selected;
        std::vector<int> shown;
        bool overflow;
        int slot;
    };
    // Slot 4 appears twice with different meanings. With five destinations it is destination 4
    // itself; with eight and 5 selected, four destinations are shown and slot 4 is the overflow
    // item that stands for the rest.
    const Case cases[] = {
        { "five fit", 5, 4, { 0, 1, 2, 3, 4 }, false, 4 },
        { "six overflow", 6, 0, { 0, 1, 2, 3 }, true, 0 },
        { "selected beyond the bar", 8, 5, { 0, 1, 2, 3 }, true, 4 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AdaptiveShell::BarItems items = AdaptiveShell::barItems(c.count, c.selected);
        EXPECT_EQ(items.destinations, c.shown);
        EXPECT_EQ(items.overflow, c.overflow);
        EXPECT_EQ(items.selectedSlot, c.slot);
    }
    // The same numbers as the last case, now on real widgets. The bar shows indices 0 to 3, so the
    // sheet lists 4 to 7: its item 0 is "Place 5" and its item 1 is the selected index 5.
    Shell shell(500, 8, 5);
    EXPECT_EQ(shell.shell->formFactor(), FormFactor::compact);
    auto* more = shell.shell->findChild<QAbstractButton*>(QStringLiteral("bar-item-more"));
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->text(), QStringLiteral("More"));
    EXPECT_EQ(shell.shell->navigation()->height(), 72);
    tarlex::testing::saveScreenGrab(*shell.window, QStringLiteral("shell-compact"));
    more->click();
    auto* sheet = shell.window->findChild<AdaptiveSheet*>();
    ASSERT_NE(sheet, nullptr);
    const auto items = sheet->findChildren<SidebarItem*>();
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Place 5"));
    EXPECT_TRUE(items[1]->selected());
    tarlex::testing::saveScreenGrab(*shell.window, QStringLiteral("shell-more-sheet"));
    // Sheet item 2 is destination 4 + 2 = 6. The choice must be reported as an index into the full
    // list, not into the sheet, and the sheet must be gone afterwards.
    items[2]->click();
    endOfTurn();
    EXPECT_EQ(shell.chosen, 6);
    EXPECT_EQ(shell.window->findChild<AdaptiveSheet*>(), nullptr);
}

// One pixel separates the two forms. On the rail side the top bar and chrome() carry the title; on
// the sidebar side it moves into the sidebar and chrome() has none.
TEST(AdaptiveShell, RailOrSidebarByWidthAndWhereTheTitleGoes)
{
    Shell medium(1023, 6, 0, true);
    EXPECT_EQ(medium.shell->navigation()->objectName(), QStringLiteral("shell-rail"));
    EXPECT_GE(medium.shell->navigation()->width(), 88);
    EXPECT_EQ(medium.topBarTitle(), QStringLiteral("Corner Shop"));
    EXPECT_EQ(medium.shell->chrome().title(), QStringLiteral("Corner Shop"));

    Shell wide(1024, 6, 0, true);
    EXPECT_EQ(wide.shell->navigation()->objectName(), QStringLiteral("shell-sidebar"));
    EXPECT_EQ(wide.shell->navigation()->width(), 240);
    EXPECT_EQ(wide.topBarTitle(), QString()); // the bar stays for the actions, without a title
    EXPECT_FALSE(wide.shell->chrome().title().has_value());
    EXPECT_EQ(wide.shell->findChild<QLabel*>(QStringLiteral("sidebar-title"))->text(), QStringLiteral("Corner Shop"));

    // With a sidebar holding the title and no actions given, nothing is left for a top bar, so
    // none is made.
    Shell bare(1200, 6);
    EXPECT_EQ(bare.shell->topBar(), nullptr);
    tarlex::testing::saveScreenGrab(*wide.window, QStringLiteral("shell-expanded"));
}

// A page change only moves the mark: the navigation stays the same widgets, so it keeps its
// place in the keys' order. A control the page makes after the shell is shown follows the
// page's earlier ones, and the navigation comes after the page in every form.
TEST(AdaptiveShell, TheNavigationStaysAndLateControlsOfThePageFollowItsEarlierOnes)
{
    struct Form {
        int width;
        const char* firstItem;
    };
    for (const Form form :
        { Form { 1200, "sidebar-item-0" }, Form { 800, "rail-item-0" }, Form { 400, "bar-item-0" } }) {
        SCOPED_TRACE(form.width);
        auto* body = new QWidget();
        auto* column = new QVBoxLayout(body);
        auto* search = new QLineEdit(body);
        search->setObjectName(QStringLiteral("page-search"));
        column->addWidget(search);
        Shell shell(form.width, 4, 0, false, TarlexTheme::light(), body);
        QWidget* navigation = shell.shell->navigation();
        shell.shell->setSelectedIndex(2);
        endOfTurn();
        EXPECT_EQ(shell.shell->navigation(), navigation) << "the navigation is not made again";
        // Finds an item just in the sidebar form, since the other forms name their items
        // differently; there the mark is not checked.
        if (auto* item = shell.window->findChild<SidebarItem*>(QStringLiteral("sidebar-item-2"))) {
            EXPECT_TRUE(item->selected()
                && !shell.window->findChild<SidebarItem*>(QStringLiteral("sidebar-item-0"))->selected());
        }

        auto* late = new QPushButton(QStringLiteral("late"), body);
        late->setObjectName(QStringLiteral("page-late"));
        column->addWidget(late);
        // Tab passes over hidden widgets, so the late button must be visible before the keys are
        // sent.
        late->show();
        shell.window->activateWindow();
        // QApplication::focusWidget() is null while no window of the application is active, so the
        // focus checks depend on this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(shell.window.get()));
        search->setFocus();
        // Keys go to the window and not to a chosen widget, so Qt's own focus chain decides where
        // they land. The walk is search, late, first navigation item, then back the same way.
        QTest::keyClick(shell.window->windowHandle(), Qt::Key_Tab);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("page-late"));
        QTest::keyClick(shell.window->windowHandle(), Qt::Key_Tab);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(form.firstItem));
        QTest::keyClick(shell.window->windowHandle(), Qt::Key_Backtab);
        EXPECT_EQ(QApplication::focusWidget(), late);
        QTest::keyClick(shell.window->windowHandle(), Qt::Key_Backtab);
        EXPECT_EQ(QApplication::focusWidget(), search);
    }
}

// Eight destinations run Sell, Sell, Shop, Shop, Manage three times, then Sell. That gives four
// headings with "Sell" twice: a heading marks the start of a run, not a distinct name.
TEST(AdaptiveShell, GroupHeadingsOnlyWhereTheGroupChanges)
{
    Shell shell(1200, 8);
    QStringList headings;
    for (const QLabel* label : shell.shell->findChildren<QLabel*>(QStringLiteral("sidebar-group"))) {
        headings << label->text();
    }
    EXPECT_EQ(headings,
        (QStringList {
            QStringLiteral("Sell"), QStringLiteral("Shop"), QStringLiteral("Manage"), QStringLiteral("Sell") }));
}

// While the page is visible it holds one claim on the shell's chrome, and the shell drops its own
// top bar. Hiding the page gives the claim back, and the bar returns once events have run.
TEST(AdaptiveShell, APageScaffoldTakesOverTheTopBar)
{
    KSliverPage::Options options;
    options.title = QStringLiteral("Customers");
    auto* page = new KSliverPage(std::move(options));
    Shell shell(800, 6, 0, true, TarlexTheme::light(), page);
    EXPECT_EQ(shell.shell->claims().count(), 1);
    EXPECT_EQ(shell.shell->topBar(), nullptr);
    EXPECT_EQ(page->bar()->titleState(), QStringLiteral("kpage-bar-store"));
    EXPECT_NE(page->bar()->findChild<QPushButton*>(), nullptr); // the shell's action moved to the page bar
    page->hide();
    endOfTurn();
    EXPECT_EQ(shell.shell->claims().count(), 0);
    EXPECT_NE(shell.shell->topBar(), nullptr);
}

TEST(AdaptiveShell, LateReleaseAfterTheShellIsGoneIsHarmless)
{
    auto shell = std::make_unique<Shell>(800, 3);
    // A QPointer clears itself when its object is destroyed. It shows here that the claims object
    // goes with the shell even while a claim is still held.
    QPointer<ShellChromeClaims> claims = &shell->shell->claims();
    claims->claim();
    shell.reset();
    EXPECT_TRUE(claims.isNull());
}

TEST(AdaptiveShell, RightToLeftPutsTheSidebarAndTheMarkOnTheRight)
{
    for (const bool rtl : { false, true }) {
        SCOPED_TRACE(rtl);
        Shell shell(1200, 6, 1, false,
            TarlexTheme::forLocale(TarlexSurface::light, tarlex::AppLocale::fromTag(rtl ? u"ar" : u"en")));
        const QWidget* sidebar = shell.shell->navigation();
        // Comparing the condition with rtl checks both directions in one line. In a 1200 wide
        // window a 240 wide sidebar starts at 0 on the left or 960 on the right, either side of
        // 600.
        EXPECT_EQ(sidebar->x() > 600, rtl);
        auto* item = shell.shell->findChild<SidebarItem*>(QStringLiteral("sidebar-item-1"));
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->selected());
        EXPECT_EQ(item->markRect().left() > item->width() / 2, rtl);
        EXPECT_EQ(item->markRect().width(), 3);
        const auto* title = shell.shell->findChild<QLabel*>(QStringLiteral("sidebar-title"));
        // The mask leaves a flag value, so it is turned into a bool before being compared with
        // rtl.
        EXPECT_EQ(bool(title->alignment() & Qt::AlignRight), rtl);
        const auto* heading = shell.shell->findChild<QLabel*>(QStringLiteral("sidebar-group"));
        EXPECT_EQ(bool(heading->alignment() & Qt::AlignRight), rtl);
        tarlex::testing::saveScreenGrab(*shell.window, QStringLiteral("shell-sidebar-%1").arg(rtl ? u"ar" : u"en"));
    }
}

// One width for each form. The assertion covers just the presence of a navigation; the dark look
// itself is left to the saved images.
TEST(AdaptiveShell, RendersDarkInEveryForm)
{
    for (const int width : { 500, 800, 1200 }) {
        Shell shell(width, 7, 2, true, TarlexTheme::build(TarlexSurface::dark, false));
        EXPECT_NE(shell.shell->navigation(), nullptr);
        tarlex::testing::saveScreenGrab(*shell.window, QStringLiteral("shell-dark-%1").arg(width));
    }
}

} // namespace

} // namespace adaptive_shell_test
