// The program worked from the keyboard alone, as a till often is: where Tab and Shift+Tab go
// on the back-office pages once they are reached from the sidebar, the start guide's steps
// walked with the keys, and the first screen's languages under fast arrow keys.

#include "journey.h"

#include "support/at_rest.h"
#include "support/event_loop.h"
#include "ui/catalogue.h"
#include "ui/controls/text_field.h"
#include "ui/focus_ring.h"

#include <QAbstractButton>
#include <QTest>

#include <functional>

namespace keys_order_journey_test {

using namespace tarlex;
using tarlex::journey::Journey;

QString describe(const QWidget* widget)
{
    if (!widget)
        return QStringLiteral("nothing");
    return QString::fromLatin1(widget->metaObject()->className()) + u' ' + widget->objectName();
}

class KeysOrder : public Journey {
protected:
    // The demo pharmacy, signed into as its manager.
    void startTheDemoAsManager()
    {
        startTheDemoPharmacy();
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        signInWithTheKeys(1, QStringLiteral("2947"));
    }

    bool inPage(const QWidget* widget) const
    {
        QWidget* body = find(QStringLiteral("shell-body"), 0);
        return widget && body && body->isAncestorOf(widget);
    }

    // Tab until the sidebar's entry that reads `label` has the keys, then Return on it.
    void openFromTheSidebar(const QString& label)
    {
        for (int tab = 0; tab < 80; ++tab) {
            QWidget* now = focused();
            if (now && now->objectName().startsWith(QStringLiteral("sidebar-item-"))
                && qobject_cast<QAbstractButton*>(now)->text() == label) {
                key(Qt::Key_Return);
                return;
            }
            key(Qt::Key_Tab);
        }
        FAIL() << "Tab never reached the sidebar's " << label.toStdString();
    }
};

// Reached from the sidebar with the keys, each page is walked with Tab from where its keys
// start to its main content without leaving the page, however late the page made that
// content, and Shift+Tab walks back over the same stops.
TEST_F(KeysOrder, TabWalksEachPageToItsContentBeforeTheSidebarAndShiftTabWalksBack)
{
    startTheDemoAsManager();
    const AppLocalizations texts = ui::catalogueOf(&window());
    struct Page {
        QString path;
        QString label;
        // The page's main content: the focus lands inside the widget of that name.
        QString content;
    };
    const Page pages[] = {
        { QStringLiteral("/orders"), texts.shellNavOrders(), QStringLiteral("orders-list") },
        { QStringLiteral("/products"), texts.shellNavProducts(), QStringLiteral("products-list") },
        { QStringLiteral("/categories"), texts.shellNavCategories(), QStringLiteral("categories-list") },
        { QStringLiteral("/customers"), texts.shellNavAccounts(), QStringLiteral("customer-rows-list") },
        { QStringLiteral("/reports"), texts.shellNavReports(), QStringLiteral("report-see-all") },
        { QStringLiteral("/staff"), texts.shellNavStaff(), QStringLiteral("member-set-pin") },
        { QStringLiteral("/settings"), texts.shellNavSettings(), QStringLiteral("settings-units") },
        { QStringLiteral("/home"), texts.shellNavDashboard(), QStringLiteral("report-revenue") },
    };
    ASSERT_TRUE(reach(QStringLiteral("/home")));
    for (const Page& page : pages) {
        SCOPED_TRACE(page.path.toStdString());
        openFromTheSidebar(page.label);
        ASSERT_TRUE(reach(page.path)) << "at " << location().toStdString();
        QWidget* content = find(page.content, 20000);
        ASSERT_NE(content, nullptr);
        // The page's rows are read after it shows; they are there before the walk.
        ASSERT_TRUE(test::sceneAtRest()) << "the window never came to rest; the keys are on " << where();
        content = find(page.content);
        ASSERT_NE(content, nullptr);
        // A page that puts the keys nowhere of its own leaves them on the sidebar: its first
        // stop is then the first one Tab finds on it.
        for (int tab = 0; tab < 30 && !inPage(focused()); ++tab)
            key(Qt::Key_Tab);
        ASSERT_TRUE(inPage(focused())) << describe(focused()).toStdString();
        QList<QWidget*> stops { focused() };
        QStringList seen { describe(focused()) };
        const auto onContent = [&] { return focused() == content || content->isAncestorOf(focused()); };
        for (int tab = 0; tab < 30 && !onContent(); ++tab) {
            key(Qt::Key_Tab);
            seen << describe(focused());
            ASSERT_TRUE(inPage(focused())) << "Tab left the page before its content: " << seen.join(u',').toStdString();
            stops << focused();
        }
        ASSERT_TRUE(onContent()) << seen.join(u',').toStdString();
        // A first focus the page gave by itself that Tab does not stop on (a list's key scope)
        // is not walked back to.
        const qsizetype first = stops.front()->focusPolicy() & Qt::TabFocus ? 0 : 1;
        for (qsizetype back = stops.size() - 2; back >= first; --back) {
            key(Qt::Key_Backtab);
            ASSERT_EQ(focused(), stops[back]) << "Shift+Tab went to " << describe(focused()).toStdString()
                                              << " on the way back over " << seen.join(u',').toStdString();
        }
    }
}

// A range of receipts chosen with the keys builds the range pills again while the receipts
// stay: the keys stay on the pill chosen, and Tab goes on over the other pills to the receipts.
TEST_F(KeysOrder, ARangeOfReceiptsChosenWithTheKeysKeepsTheKeysAndTheirOrder)
{
    startTheDemoAsManager();
    ASSERT_TRUE(reach(QStringLiteral("/home")));
    openFromTheSidebar(ui::catalogueOf(&window()).shellNavOrders());
    ASSERT_TRUE(reach(QStringLiteral("/orders")));
    QWidget* list = find(QStringLiteral("orders-list"), 20000);
    ASSERT_NE(list, nullptr);
    for (int tab = 0; tab < 30 && !(focused() && focused()->objectName() == QStringLiteral("orders-range-30")); ++tab)
        key(Qt::Key_Tab);
    ASSERT_EQ(describe(focused()), QStringLiteral("tarlex::ui::KChoicePill orders-range-30"));
    key(Qt::Key_Space);
    ASSERT_TRUE(test::sceneAtRest()) << "the window never came to rest; the keys are on " << where();
    ASSERT_NE(focused(), nullptr) << "the keys stay on the range chosen";
    EXPECT_EQ(focused()->objectName(), QStringLiteral("orders-range-30"));
    key(Qt::Key_Tab);
    EXPECT_EQ(focused() ? focused()->objectName() : QString(), QStringLiteral("orders-range-custom"));
    key(Qt::Key_Tab);
    list = find(QStringLiteral("orders-list"));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isAncestorOf(focused())) << "Tab went to " << describe(focused()).toStdString();
    key(Qt::Key_Backtab);
    EXPECT_EQ(focused() ? focused()->objectName() : QString(), QStringLiteral("orders-range-custom"));
    key(Qt::Key_Backtab);
    key(Qt::Key_Backtab);
    key(Qt::Key_Backtab);
    EXPECT_EQ(focused() ? focused()->objectName() : QString(), QStringLiteral("orders-range-today"));
}

// The customers' pills stand above the search and are made once their counts are read, after
// the search and the list: Shift+Tab from the search still goes to them, and a pill chosen
// with the keys keeps the keys while the pills are made again.
TEST_F(KeysOrder, TheCustomersPillsComeBeforeTheirSearchAndKeepTheKeys)
{
    startTheDemoAsManager();
    ASSERT_TRUE(reach(QStringLiteral("/home")));
    openFromTheSidebar(ui::catalogueOf(&window()).shellNavAccounts());
    ASSERT_TRUE(reach(QStringLiteral("/customers")));
    ASSERT_NE(find(QStringLiteral("customer-rows-list"), 20000), nullptr);
    ASSERT_NE(find(QStringLiteral("status-filter-all")), nullptr);
    auto* search = find<ui::SearchField>(QStringLiteral("customers-search"));
    ASSERT_NE(search, nullptr);
    for (int tab = 0; tab < 30 && focused() != search->lineEdit(); ++tab)
        key(Qt::Key_Tab);
    ASSERT_EQ(focused(), search->lineEdit());
    key(Qt::Key_Backtab);
    EXPECT_TRUE(focused() && focused()->objectName().startsWith(QStringLiteral("status-filter-")))
        << "Shift+Tab from the search went to " << describe(focused()).toStdString();
    for (int back = 0; back < 10 && focused() && focused()->objectName() != QStringLiteral("customer-filter-debt");
         ++back)
        key(Qt::Key_Backtab);
    ASSERT_EQ(focused() ? focused()->objectName() : QString(), QStringLiteral("customer-filter-debt"));
    key(Qt::Key_Space);
    ASSERT_TRUE(test::sceneAtRest()) << "the window never came to rest; the keys are on " << where();
    EXPECT_EQ(focused() ? focused()->objectName() : QString(), QStringLiteral("customer-filter-debt"))
        << "the keys stay on the pill chosen, not on " << describe(focused()).toStdString();
    for (int tab = 0; tab < 10 && focused() != search->lineEdit(); ++tab)
        key(Qt::Key_Tab);
    EXPECT_EQ(focused(), search->lineEdit()) << "Tab from the pills reaches the search";
}

// The start guide takes the keys on its first step: Space turns the switch the keys are on,
// the arrows go from one control to the next and back, Return goes on as "Next" does (and
// presses the button the keys are on), and what was turned is saved at the end.
TEST_F(KeysOrder, TheStartGuideIsWalkedWithTheKeys)
{
    start();
    ASSERT_TRUE(reach(QStringLiteral("/welcome")));
    click(QStringLiteral("welcome-language-de"));
    click(QStringLiteral("welcome-next"));
    click(QStringLiteral("welcome-offline-link"));
    ASSERT_TRUE(reach(QStringLiteral("/setup/store")));
    click(QStringLiteral("store-name"));
    type(QStringLiteral("Eck"));
    click(QStringLiteral("store-next"));
    ASSERT_NE(find(QStringLiteral("setup-owner-name")), nullptr);
    click(QStringLiteral("setup-owner-name"));
    type(QStringLiteral("Mia"));
    click(QStringLiteral("setup-owner-next"));
    ASSERT_NE(find(QStringLiteral("pin-setup-first")), nullptr);
    type(QStringLiteral("2468"));
    key(Qt::Key_Return);
    ASSERT_NE(find(QStringLiteral("pin-setup-repeat")), nullptr);
    type(QStringLiteral("2468"));
    key(Qt::Key_Return);
    ASSERT_TRUE(reach(QStringLiteral("/start-guide"), 30000)) << "at " << location().toStdString();

    ASSERT_NE(find(QStringLiteral("start-guide-step-customers")), nullptr);
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return focused() && focused()->objectName() == QStringLiteral("guide-customersEnabled"); }, 5000))
        << "the keys start on the step's switch, not on " << describe(focused()).toStdString();
    auto* customers = qobject_cast<QAbstractButton*>(focused());
    ASSERT_TRUE(customers && customers->isChecked());
    auto* ring = window().findChild<ui::FocusRingOverlay*>();
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(test::processEventsUntil([&] { return ring->isVisible() && ring->target() == customers; }, 2000))
        << "the switch with the keys shows the ring";
    key(Qt::Key_Space);
    ASSERT_NE(focused(), nullptr);
    EXPECT_EQ(focused()->objectName(), QStringLiteral("guide-customersEnabled")) << "the keys stay on the switch";
    EXPECT_FALSE(qobject_cast<QAbstractButton*>(focused())->isChecked()) << "Space turned customers off";

    key(Qt::Key_Down);
    const QString below = focused() ? focused()->objectName() : QString();
    EXPECT_EQ(below, QStringLiteral("start-guide-next")) << "Down went to " << describe(focused()).toStdString();
    key(Qt::Key_Up);
    EXPECT_EQ(focused() ? focused()->objectName() : QString(), QStringLiteral("guide-customersEnabled"))
        << "Up went back, to " << describe(focused()).toStdString();

    key(Qt::Key_Return);
    ASSERT_NE(find(QStringLiteral("start-guide-step-expenses")), nullptr) << "Return went on";
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return focused() && focused()->objectName() == QStringLiteral("guide-expensesEnabled"); }, 5000))
        << describe(focused()).toStdString();
    // Return on "skip this step" skips, as its click does.
    for (int down = 0; down < 4 && focused() && focused()->objectName() != QStringLiteral("start-guide-skip-step");
         ++down)
        key(Qt::Key_Down);
    ASSERT_EQ(focused() ? focused()->objectName() : QString(), QStringLiteral("start-guide-skip-step"));
    key(Qt::Key_Return);
    ASSERT_NE(find(QStringLiteral("start-guide-step-payroll")), nullptr) << "Return skipped the step";
    for (const char* step : { "start-guide-step-shifts", "start-guide-step-register", "start-guide-step-done" }) {
        ASSERT_TRUE(test::processEventsUntil(
            [&] { return focused() && focused()->objectName().startsWith(QStringLiteral("guide-")); }, 5000));
        key(Qt::Key_Return);
        ASSERT_NE(find(QString::fromLatin1(step)), nullptr) << "Return went on to " << step;
    }
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return focused() && focused()->objectName() == QStringLiteral("start-guide-finish"); }, 5000))
        << "the keys start on the finish on the last card, not on " << describe(focused()).toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT customers_enabled FROM stores")).toInt(), 0) << "customers off is saved";
    key(Qt::Key_Return);
    EXPECT_TRUE(reach(QStringLiteral("/home"))) << "at " << location().toStdString();
}

// The arrows pressed fast on the first screen, each key sent before the screen has said
// itself again in the language the key before chose: every key moves one language on.
TEST_F(KeysOrder, FastArrowsOnTheFirstScreenMoveOneLanguageAKey)
{
    start();
    ASSERT_TRUE(reach(QStringLiteral("/welcome")));
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return focused() && focused()->objectName() == QStringLiteral("welcome-language-ar"); }, 5000));
    struct Burst {
        Qt::Key key;
        int count;
        const char* lands;
    };
    // From Arabic, the first of five: four rows down is the last, German.
    for (const Burst burst : { Burst { Qt::Key_Down, 4, "de" }, Burst { Qt::Key_Up, 2, "kmr" },
             Burst { Qt::Key_Down, 1, "en" }, Burst { Qt::Key_Down, 3, "de" }, Burst { Qt::Key_Up, 9, "ar" } }) {
        SCOPED_TRACE(burst.lands);
        for (int i = 0; i < burst.count; ++i)
            QTest::keyClick(window().windowHandle(), burst.key);
        const QString code = QString::fromLatin1(burst.lands);
        EXPECT_TRUE(test::processEventsUntil(
            [&] {
                return ui::catalogueOf(&window()).localeName() == code && focused()
                    && focused()->objectName() == QStringLiteral("welcome-language-") + code;
            },
            5000))
            << "at " << ui::catalogueOf(&window()).localeName().toStdString() << ", the keys on "
            << describe(focused()).toStdString();
    }
    key(Qt::Key_Return);
    EXPECT_NE(find(QStringLiteral("welcome-create-account"), 5000), nullptr) << "Return went on";
    EXPECT_EQ(ui::catalogueOf(&window()).localeName(), QStringLiteral("ar"));
}

} // namespace keys_order_journey_test
