#include "app_state/router/router.h"
#include "app_state/router/router_view.h"
#include "app_state/router/screen_registry.h"
#include "core/state/provider_container.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

namespace router_view_test {

using namespace tarlex;
using namespace tarlex::app_state;

namespace {

QWidget* label(const QString& text, QWidget& parent)
{
    auto* widget = new QLabel(text, &parent);
    widget->setObjectName(text);
    return widget;
}

TEST(RouterView, UnbuiltScreensShowNotFoundAndPagesKeepTheirWidgets)
{
    state::ProviderContainer container({}, { .scheduler = [](std::function<void()>) {} });
    ScreenRegistry screens;
    screens.add(QStringLiteral("OrdersScreen"),
        [](const ScreenRequest&, QWidget& parent) { return label(QStringLiteral("orders"), parent); });
    screens.add(QStringLiteral("OrderDetailScreen"), [](const ScreenRequest& request, QWidget& parent) {
        return label(
            QStringLiteral("order-") + request.page.match->param(QStringLiteral("id")).value_or(QString()), parent);
    });
    screens.add(QStringLiteral("PosScreen"), [](const ScreenRequest&, QWidget&) -> QWidget* { return nullptr; });
    screens.setNotFound([](const ScreenRequest&, QWidget& parent) { return label(QStringLiteral("missing"), parent); });
    Router router;
    RouterView view(router, screens, container);

    struct Case {
        const char* location;
        const char* shown;
        bool inShell;
    };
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
        EXPECT_EQ(view.shellFrame() != nullptr, c.inShell);
    }

    router.go(QStringLiteral("/orders"));
    QPointer<QWidget> list = view.currentScreen();
    router.push(Location(QStringLiteral("/orders/o2")));
    router.pop();
    EXPECT_EQ(view.currentScreen(), list.data()) << "popping returns to the same widget";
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
    EXPECT_EQ(view.currentScreen()->objectName(), QStringLiteral("not-found"));
}

// Dropping a query parameter keeps the page and its screen; another path, asked for or sent
// by the redirect, is refused.
TEST(RouterView, ReplacingTheQueryKeepsTheScreen)
{
    state::ProviderContainer container({}, { .scheduler = [](std::function<void()>) {} });
    ScreenRegistry screens;
    int built = 0;
    screens.add(QStringLiteral("PosScreen"), [&built](const ScreenRequest&, QWidget& parent) {
        ++built;
        return label(QStringLiteral("till"), parent);
    });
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
    QObject::connect(&router, &Router::locationChanged, [&changes](const Location&) { ++changes; });

    EXPECT_TRUE(router.replaceQuery(Location(QStringLiteral("/pos"))));
    EXPECT_EQ(router.currentLocation(), Location(QStringLiteral("/pos")));
    EXPECT_EQ(view.currentScreen(), till.data());
    EXPECT_EQ(built, 1);
    EXPECT_EQ(changes, 1);

    EXPECT_FALSE(router.replaceQuery(Location(QStringLiteral("/orders"))));
    EXPECT_FALSE(router.replaceQuery(Location::parse(QStringLiteral("/pos?table=away"))));
    EXPECT_EQ(router.currentLocation(), Location(QStringLiteral("/pos")));
    EXPECT_EQ(changes, 1);
}

} // namespace

} // namespace router_view_test
