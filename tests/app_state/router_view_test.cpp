/*
 * Checks the widget side of navigation: the view shows, for the router's current page, the widget
 * built by the builder registered under that page's screen name. The builders here make plain
 * labels, buttons and fields with object names, by which a test tells which screen it got. The
 * later tests use a shown window and open sheets and a dialog from the page, then follow what
 * becomes of them when the router leaves, covers or drops that page. Sheets are dismissed from the
 * event loop and not inside the navigation call, so these tests drain events before they look at
 * the outcome.
 */
#include "app_state/router/router.h"
#include "app_state/router/router_view.h"
#include "app_state/router/screen_registry.h"
#include "core/state/provider_container.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/confirm_dialog.h"

#include "support/event_loop.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace router_view_test {

using namespace tarlex;
using namespace tarlex::app_state;

namespace {

// The text doubles as the object name the tests compare. The parent owns the label, as Qt does
// with child widgets.
QWidget* label(const QString& text, QWidget& parent)
{
    auto* widget = new QLabel(text, &parent);
    widget->setObjectName(text);
    return widget;
}

TEST(RouterView, UnbuiltScreensShowNotFoundAndPagesKeepTheirWidgets)
{
    // This scheduler discards what it is handed, so work the container wants to schedule never
    // runs during the test.
    state::ProviderContainer container({}, { .scheduler = [](std::function<void()>) {} });
    ScreenRegistry screens;
    screens.add(QStringLiteral("OrdersScreen"),
        [](const ScreenRequest&, QWidget& parent) { return label(QStringLiteral("orders"), parent); });
    // Puts the id from the matched route into the name, so a test sees that the request carries
    // the page's parameters: "/orders/o%2F1" arrives decoded, as "order-o/1".
    screens.add(QStringLiteral("OrderDetailScreen"), [](const ScreenRequest& request, QWidget& parent) {
        return label(
            QStringLiteral("order-") + request.page.match->param(QStringLiteral("id")).value_or(QString()), parent);
    });
    // A builder may return null; the view then shows the not-found screen, as the "/pos" row
    // expects.
    screens.add(QStringLiteral("PosScreen"), [](const ScreenRequest&, QWidget&) -> QWidget* { return nullptr; });
    screens.setNotFound([](const ScreenRequest&, QWidget& parent) { return label(QStringLiteral("missing"), parent); });
    Router router;
    RouterView view(router, screens, container);

    struct Case {
        const char* location;
        const char* shown;
        bool inShell;
    };
    // "/customers" has a table entry but no builder here, so it shows the not-found screen inside
    // the shell. "/settings/made-up" has no entry at all, so nothing places it in the shell, and
    // "/pos" is a root page outside it.
    const Case cases[] = {
        { "/orders", "orders", true },
        { "/orders/o%2F1", "order-o/1", true },
        { "/customers", "missing", true },
        { "/settings/made-up", "missing", false },
        { "/pos", "missing", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        router.go(QString::fromUtf8(c.location));
        QWidget* screen = view.currentScreen();
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->objectName(), QString::fromUtf8(c.shown));
        // The view has no shell frame for pages outside the shell. The rows go from inside to
        // outside, so a frame left over from an earlier page would be noticed.
        EXPECT_EQ(view.shellFrame() != nullptr, c.inShell);
    }

    router.go(QStringLiteral("/orders"));
    // A QPointer turns null when its widget is deleted, so a rebuilt page cannot pass by being
    // allocated at the old address.
    QPointer<QWidget> list = view.currentScreen();
    router.push(Location(QStringLiteral("/orders/o2")));
    router.pop();
    EXPECT_EQ(view.currentScreen(), list.data()) << "popping returns to the same widget";
}

// A screen that shows another one in place asks for it by name: its builder, or the
// not-found one for a name nobody registered (or registered without a builder).
TEST(RouterView, AScreenAskedForByNameIsBuiltByItsOwnEntry)
{
    state::ProviderContainer container({}, { .scheduler = [](std::function<void()>) {} });
    ScreenRegistry screens;
    screens.add(QStringLiteral("OrderDetailScreen"), [](const ScreenRequest& request, QWidget& parent) {
        return label(
            QStringLiteral("order-") + request.page.match->param(QStringLiteral("id")).value_or(QString()), parent);
    });
    // Registered, but with an empty function. Calling that would throw, so the lookup has to hand
    // out the not-found builder instead.
    screens.add(QStringLiteral("EmptyScreen"), ScreenBuilder {});
    screens.setNotFound([](const ScreenRequest&, QWidget& parent) { return label(QStringLiteral("missing"), parent); });
    Router router;
    router.go(QStringLiteral("/orders/o7"));
    // The page comes from the router while the screen name is chosen separately below, so the
    // order screen still finds the id "o7" in the page's match.
    const RouterPage page = router.currentPage();
    struct Case {
        const char* screen;
        const char* shown;
    };
    const Case cases[] = {
        { "OrderDetailScreen", "order-o7" },
        { "CustomersScreen", "missing" },
        { "EmptyScreen", "missing" },
    };
    QWidget host;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        // The request is built in place from the page, the router and the container. The widget
        // must become a child of the host that was passed in, which then owns it.
        QWidget* built = screens.builderOf(QString::fromUtf8(c.screen))({ page, router, container }, host);
        ASSERT_TRUE(built);
        EXPECT_EQ(built->objectName(), QString::fromUtf8(c.shown));
        EXPECT_EQ(built->parent(), &host);
    }
}

// Until a layer above hands over its not-found screen, a location nobody registered shows an
// empty page rather than failing.
TEST(RouterView, WithoutANotFoundScreenAnUnknownLocationShowsAnEmptyPage)
{
    state::ProviderContainer container({}, { .scheduler = [](std::function<void()>) {} });
    ScreenRegistry screens;
    Router router;
    RouterView view(router, screens, container);
    router.go(QStringLiteral("/nowhere"));
    ASSERT_TRUE(view.currentScreen());
    // The test registers no not-found builder, so this name comes from the view's side and not
    // from a stub.
    EXPECT_EQ(view.currentScreen()->objectName(), QStringLiteral("not-found"));
}

// Dropping a query parameter keeps the page and its screen; another path, asked for or sent
// by the redirect, is refused.
TEST(RouterView, ReplacingTheQueryKeepsTheScreen)
{
    state::ProviderContainer container({}, { .scheduler = [](std::function<void()>) {} });
    ScreenRegistry screens;
    // Counts how often the till is built; a screen that is kept must not raise it.
    int built = 0;
    screens.add(QStringLiteral("PosScreen"), [&built](const ScreenRequest&, QWidget& parent) {
        ++built;
        return label(QStringLiteral("till"), parent);
    });
    // Redirects on the query alone, so that a replacement with the same path can still be sent
    // elsewhere.
    Router router([](const Location& asked) -> std::optional<Location> {
        if (asked.queryValue(QStringLiteral("table")) == QStringLiteral("away"))
            return Location(QStringLiteral("/home"));
        return std::nullopt;
    });
    RouterView view(router, screens, container);
    router.go(QStringLiteral("/pos?table=T1"));
    QPointer<QWidget> till = view.currentScreen();
    ASSERT_EQ(built, 1);
    int changes = 0;
    // Connected after the first go, so only changes made by replaceQuery are counted.
    QObject::connect(&router, &Router::locationChanged, [&changes](const Location&) { ++changes; });

    // From "/pos?table=T1" to "/pos" the path is the same. The location changes and is announced
    // once, while the widget stays and the builder is not called again.
    EXPECT_TRUE(router.replaceQuery(Location(QStringLiteral("/pos"))));
    EXPECT_EQ(router.currentLocation(), Location(QStringLiteral("/pos")));
    EXPECT_EQ(view.currentScreen(), till.data());
    EXPECT_EQ(built, 1);
    EXPECT_EQ(changes, 1);

    // The first is refused for its path, the second because the redirect answers "/home" for it. A
    // refusal changes neither the location nor the count of announcements.
    EXPECT_FALSE(router.replaceQuery(Location(QStringLiteral("/orders"))));
    EXPECT_FALSE(router.replaceQuery(Location::parse(QStringLiteral("/pos?table=away"))));
    EXPECT_EQ(router.currentLocation(), Location(QStringLiteral("/pos")));
    EXPECT_EQ(changes, 1);
}

// A window with the router's view: the orders page holds a button, every other location a page
// with a field.
struct LeavingWindow {
    // Members are destroyed in reverse order: the window goes first and takes the view with it
    // while the router, the registry and the container still exist. Keep the window declared after
    // them.
    state::ProviderContainer container { {}, { .scheduler = [](std::function<void()>) {} } };
    ScreenRegistry screens;
    Router router;
    QWidget window;
    // Owned by the window as its child; this pointer is only for access.
    RouterView* view = nullptr;

    LeavingWindow()
    {
        screens.add(QStringLiteral("OrdersScreen"), [](const ScreenRequest&, QWidget& parent) {
            auto* page = new QWidget(&parent);
            page->setObjectName(QStringLiteral("orders"));
            auto* column = new QVBoxLayout(page);
            auto* open = new QPushButton(QStringLiteral("Open"), page);
            open->setObjectName(QStringLiteral("orders-open"));
            column->addWidget(open);
            return page;
        });
        // The field gives the keyboard focus somewhere to go after the orders page has left.
        screens.setNotFound([](const ScreenRequest&, QWidget& parent) {
            auto* page = new QWidget(&parent);
            page->setObjectName(QStringLiteral("elsewhere"));
            auto* column = new QVBoxLayout(page);
            column->addWidget(new QLineEdit(page));
            return page;
        });
        // The location is set before the view exists, so the view has to show the current page
        // from its construction and cannot wait for a change.
        router.go(QStringLiteral("/orders"));
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        view = new RouterView(router, screens, container, &window);
        layout->addWidget(view);
        window.resize(1000, 700);
        window.show();
        // Qt reports a focus widget only for the active window, and the tests below ask for it.
        window.activateWindow();
        test::drainEvents();
    }

    // Looks only inside the screen now shown, and gives null when that has no such control.
    QWidget* control(const QString& name) const { return view->currentScreen()->findChild<QWidget*>(name); }
    // Counts the visible widgets lying directly in the window beside the view, where sheets and
    // dialogs are placed. A sheet with a confirmation over it gives 2.
    int shownOverlays() const
    {
        int shown = 0;
        for (const QObject* child : window.children()) {
            // The window's children include its layout, which is no widget; the cast gives null
            // for it and it adds nothing.
            const auto* widget = qobject_cast<const QWidget*>(child);
            shown += widget && widget != view && widget->isVisible() ? 1 : 0;
        }
        return shown;
    }
};

ui::AdaptiveSheetOptions sheetWith(std::function<QWidget*(QWidget&, ui::AdaptiveSheet&)> content)
{
    ui::AdaptiveSheetOptions options;
    options.builder = std::move(content);
    return options;
}

// What a builder returns becomes the sheet's content, which a test can cast back to the field.
QWidget* fieldIn(QWidget& parent, ui::AdaptiveSheet&)
{
    return new QLineEdit(&parent);
}

// A sheet the page opened, and a confirmation opened from inside that sheet, go as dismissed
// when the router shows another page; a new query for the same page keeps them. The keys are
// then on the page shown.
TEST(RouterView, LeavingAPageDismissesWhatItOpenedAndTheKeysGoToTheNextPage)
{
    LeavingWindow w;
    QWidget* opener = w.control(QStringLiteral("orders-open"));
    ASSERT_NE(opener, nullptr);
    // The keys start on the page that is about to go, so they have to be moved for the last check
    // to hold.
    opener->setFocus();
    // The outer optional tells whether the sheet has answered, the inner one with what. Empty
    // outside means still open; filled outside but empty inside means dismissed without a value.
    std::optional<std::optional<QVariant>> sheetAnswer;
    ui::AdaptiveSheet* sheet = ui::showAdaptiveSheet(
        opener, sheetWith(&fieldIn), [&sheetAnswer](std::optional<QVariant> value) { sheetAnswer = value; });
    ASSERT_NE(sheet, nullptr);
    std::optional<bool> confirmed;
    // Opened from the sheet's content and not from the page, so it belongs to the page only by way
    // of the sheet.
    ui::showConfirmDialog(sheet->content(),
        { .title = QStringLiteral("Sure?"),
            .confirmLabel = QStringLiteral("Yes"),
            .cancelLabel = QStringLiteral("No") },
        [&confirmed](bool yes) { confirmed = yes; });
    ASSERT_EQ(w.shownOverlays(), 2);

    ASSERT_TRUE(w.router.replaceQuery(Location::parse(QStringLiteral("/orders?page=2"))));
    test::drainEvents();
    EXPECT_EQ(w.shownOverlays(), 2) << "the same page, another query";
    EXPECT_FALSE(sheetAnswer);

    // The location changes at once, but the sheet is answered only when the events are drained.
    // This keeps its callback from running while the router is still in the middle of a change.
    w.router.go(QStringLiteral("/customers"));
    EXPECT_FALSE(sheetAnswer) << "not inside the router's own change";
    test::drainEvents();
    EXPECT_EQ(w.shownOverlays(), 0);
    ASSERT_TRUE(sheetAnswer);
    EXPECT_FALSE(*sheetAnswer) << "dismissed, without a value";
    EXPECT_EQ(confirmed, std::optional<bool>(false));
    // Having some focus widget is not enough: it must be visible and lie inside the screen now
    // shown.
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(focus->isVisible() && w.view->currentScreen()->isAncestorOf(focus))
        << focus->metaObject()->className() << " " << focus->objectName().toStdString();
}

// A sheet that navigates as it answers keeps its answer; a sheet of the shell around the pages
// is not the page's and stays.
TEST(RouterView, ASheetThatAnswersAsItNavigatesKeepsItsAnswerAndTheShellsSheetStays)
{
    LeavingWindow w;
    ASSERT_NE(w.view->shellFrame(), nullptr);
    std::optional<std::optional<QVariant>> shellAnswer;
    // Opened from the shell frame, which surrounds the page, so leaving the page must not touch
    // it.
    ui::showAdaptiveSheet(w.view->shellFrame(), sheetWith(&fieldIn),
        [&shellAnswer](std::optional<QVariant> value) { shellAnswer = value; });
    std::optional<std::optional<QVariant>> sheetAnswer;
    Router& router = w.router;
    ui::AdaptiveSheet* sheet = ui::showAdaptiveSheet(w.control(QStringLiteral("orders-open")),
        sheetWith([&router](QWidget& parent, ui::AdaptiveSheet& open) -> QWidget* {
            auto* go = new QPushButton(QStringLiteral("Go"), &parent);
            // The order is the point of the test: navigating first makes the sheet due for
            // dismissal, and closing it right after must still deliver "picked". The sheet is the
            // context object, so the connection ends with it.
            QObject::connect(go, &QPushButton::clicked, &open, [&router, &open] {
                router.go(QStringLiteral("/customers"));
                open.close(QStringLiteral("picked"));
            });
            return go;
        }),
        [&sheetAnswer](std::optional<QVariant> value) { sheetAnswer = value; });
    ASSERT_NE(sheet, nullptr);
    test::drainEvents();
    auto* go = qobject_cast<QPushButton*>(sheet->content());
    ASSERT_NE(go, nullptr);
    QTest::mouseClick(go, Qt::LeftButton);
    test::drainEvents();
    EXPECT_EQ(w.view->currentScreen()->objectName(), QStringLiteral("elsewhere"));
    ASSERT_TRUE(sheetAnswer);
    // A dismissal would turn into an empty string here and fail the comparison.
    EXPECT_EQ(sheetAnswer->value_or(QVariant()).toString(), QStringLiteral("picked"));
    EXPECT_FALSE(shellAnswer) << "the shell's sheet stays open";
    EXPECT_EQ(w.shownOverlays(), 1);
}

// A cover over the page (the lock) hides it with the sheet it opened, the sheet unanswered; the
// redirect back to the page takes the cover off and shows the same page and sheet, the typed
// text and the keys where they were. Dropped instead, the covered page goes and its sheet
// answers as dismissed; the page comes back built anew.
TEST(RouterView, ACoveredPageComesBackAsItWasOrGoesWithItsSheet)
{
    LeavingWindow w;
    bool locked = false;
    // While locked, everything but the lock is sent to the lock with the asked location as from;
    // once unlocked, the lock sends back to it. "/orders" becomes "/lock?from=%2Forders" and later
    // "/orders" again. Should from get lost, the way back would end at "/customers", whose screen
    // has another name.
    w.router.setRedirect([&locked](const Location& asked) -> std::optional<Location> {
        const bool atLock = asked.path() == QStringLiteral("/lock");
        if (locked)
            return atLock
                ? std::nullopt
                : std::optional<Location>(
                    Location(QStringLiteral("/lock")).withQueryValue(QStringLiteral("from"), asked.toString()));
        if (atLock)
            return Location::parse(asked.queryValue(QStringLiteral("from")).value_or(QStringLiteral("/customers")));
        return std::nullopt;
    });
    // Opens a sheet, types into its field and returns the field, or null if no sheet came up. The
    // callback keeps a reference to the answer, so the caller's variable must outlive the sheet.
    const auto openSheet = [&w](std::optional<std::optional<QVariant>>& answer) {
        ui::AdaptiveSheet* sheet = ui::showAdaptiveSheet(w.control(QStringLiteral("orders-open")), sheetWith(&fieldIn),
            [&answer](std::optional<QVariant> value) { answer = value; });
        auto* field = sheet ? qobject_cast<QLineEdit*>(sheet->content()) : nullptr;
        if (field) {
            field->setFocus();
            QTest::keyClicks(field, QStringLiteral("abc"));
        }
        return field;
    };

    QPointer<QWidget> page = w.view->currentScreen();
    std::optional<std::optional<QVariant>> answer;
    QPointer<QLineEdit> field = openSheet(answer);
    ASSERT_NE(field, nullptr);
    // The flag has to be set before the call, because the cover is whatever the redirect answers
    // at that moment.
    locked = true;
    w.router.coverByRedirect();
    test::drainEvents();
    EXPECT_TRUE(w.router.covered());
    EXPECT_FALSE(w.router.pop()) << "a way back took the cover off";
    EXPECT_EQ(w.router.currentLocation().path(), QStringLiteral("/lock"));
    EXPECT_EQ(w.view->currentScreen()->objectName(), QStringLiteral("elsewhere"));
    // Both still exist but are hidden: covering keeps the widgets, it does not rebuild them later.
    ASSERT_TRUE(page && field);
    EXPECT_FALSE(page->isVisible());
    EXPECT_FALSE(field->isVisible());
    EXPECT_EQ(w.shownOverlays(), 0);
    EXPECT_FALSE(answer) << "the covered sheet was answered";
    // Keys typed at the lock must not reach the hidden field.
    EXPECT_NE(QApplication::focusWidget(), field.data());

    locked = false;
    // Runs the redirect again from "/lock", which now leads to the covered page's own location,
    // and that takes the cover off.
    w.router.refresh();
    test::drainEvents();
    EXPECT_FALSE(w.router.covered());
    // The lock leaves no page behind, and the orders page was not opened a second time.
    EXPECT_EQ(w.router.stack().size(), 1U);
    EXPECT_EQ(w.view->currentScreen(), page.data()) << "the same page";
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->isVisible());
    EXPECT_EQ(field->text(), QStringLiteral("abc"));
    EXPECT_EQ(QApplication::focusWidget(), field.data());
    EXPECT_FALSE(answer);

    locked = true;
    // Covers the page once more and drops what lies underneath. The lock is still asked for, so
    // only the hidden page and its sheet go.
    w.router.coverByRedirect();
    w.router.dropCovered();
    test::drainEvents();
    // The screens that go are deleted later, as the event loop would at its top.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The same sheet as before, answered here for the first time.
    ASSERT_TRUE(answer) << "the dropped page's sheet was not answered";
    EXPECT_FALSE(*answer) << "dismissed, without a value";
    EXPECT_FALSE(page) << "the dropped page is still there";
    locked = false;
    // The redirect leads back to "/orders", but no covered page is waiting now, so the registered
    // builder has to run again.
    w.router.refresh();
    test::drainEvents();
    EXPECT_FALSE(w.router.covered());
    ASSERT_NE(w.view->currentScreen(), nullptr);
    EXPECT_EQ(w.view->currentScreen()->objectName(), QStringLiteral("orders")) << "built anew";
    EXPECT_EQ(w.shownOverlays(), 0);
}

} // namespace

} // namespace router_view_test
