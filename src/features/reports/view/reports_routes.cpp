/*
 * Carries a report request through the address of the products page, writing it into the query and
 * reading it back when the screen is built, and registers the builders of both report screens by
 * name.
 */
#include "features/reports/view/reports_routes.h"

#include "app_state/router/location.h"
#include "app_state/router/routes.h"
#include "app_state/router/screen_registry.h"
#include "features/reports/view/report_products_screen.h"
#include "features/reports/view/reports_screen.h"

namespace tarlex::reports {

QString reportProductsLocation(const ReportRequest& request)
{
    std::vector<app_state::QueryItem> query;
    for (const auto& [key, value] : request.toQuery())
        query.push_back({ key, value });
    return app_state::Routes::reportProducts(std::move(query)).toString();
}

void registerReportScreens(app_state::ScreenRegistry& registry)
{
    registry.add(QStringLiteral("ReportsScreen"), [](const app_state::ScreenRequest& request, QWidget& parent) {
        return new ReportsScreen(request.container, &request.router, &parent);
    });
    registry.add(QStringLiteral("ReportProductsScreen"), [](const app_state::ScreenRequest& request, QWidget& parent) {
        std::map<QString, QString> query;
        for (const app_state::QueryItem& item : request.page.location.query())
            query.emplace(item.key, item.value);
        return new ReportProductsScreen(request.container, &request.router, ReportRequest::fromQuery(query), &parent);
    });
}

} // namespace tarlex::reports
