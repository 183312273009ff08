#include "app_state/router/router.h"
#include "app_state/router/router_view.h"
#include "app_state/router/screen_registry.h"
#include "app_state/screens/not_found_screen.h"
#include "core/state/provider_container.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace tarlex;
using namespace tarlex::app;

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
    Router router;
    RouterView view(router, screens, container);

    struct Case {
        const char* location;
        const char* shown; // nullptr: the not-found screen
        bool inShell;
    };
    const Case cases[] = {
        { "/orders", "orders", true },
        { "/orders/o%2F1", "order-o/1", true },
        { "/customers", nullptr, true },
        { "/settings/made-up", nullptr, false },
        { "/pos", nullptr, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        router.go(QString::fromUtf8(c.location));
        QWidget* screen = view.currentScreen();
        ASSERT_TRUE(screen);
        if (c.shown)
            EXPECT_EQ(screen->objectName(), QString::fromUtf8(c.shown));
        else
            EXPECT_TRUE(qobject_cast<NotFoundScreen*>(screen));
        EXPECT_EQ(view.shellFrame() != nullptr, c.inShell);
    }

    router.go(QStringLiteral("/orders"));
    QPointer<QWidget> list = view.currentScreen();
    router.push(Location(QStringLiteral("/orders/o2")));
    router.pop();
    EXPECT_EQ(view.currentScreen(), list.data()) << "popping returns to the same widget";

    router.go(QStringLiteral("/nowhere"));
    auto* home = view.currentScreen()->findChild<QPushButton*>();
    ASSERT_TRUE(home);
    home->click();
    EXPECT_EQ(router.currentLocation().path(), QStringLiteral("/"));
}

} // namespace
