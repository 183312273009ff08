/*
 * Ties the payroll screen names used by the routes to factories that build each screen from the
 * request's container and router, with the request's parent widget as owner. The two screens for a
 * single record also get the id taken from the matched path.
 */
#include "features/payroll/view/payroll_routes.h"

#include "app_state/router/route_table.h"
#include "app_state/router/screen_registry.h"
#include "features/payroll/view/payroll_detail_screen.h"
#include "features/payroll/view/payroll_screen.h"
#include "features/payroll/view/payslip_screen.h"

namespace tarlex::payroll {

namespace {

QString routeId(const app_state::ScreenRequest& request)
{
    // A request without a match, or a match without this parameter, gives an empty string, so the
    // screen is still built, with an empty id.
    return request.page.match ? request.page.match->param(QStringLiteral("id")).value_or(QString()) : QString();
}

} // namespace

void registerPayrollScreens(app_state::ScreenRegistry& registry)
{
    registry.add(QStringLiteral("PayrollScreen"), [](const app_state::ScreenRequest& request, QWidget& parent) {
        return new PayrollScreen(request.container, &request.router, &parent);
    });
    registry.add(QStringLiteral("PayrollDetailScreen"), [](const app_state::ScreenRequest& request, QWidget& parent) {
        return new PayrollDetailScreen(request.container, &request.router, routeId(request), &parent);
    });
    registry.add(QStringLiteral("PayslipScreen"), [](const app_state::ScreenRequest& request, QWidget& parent) {
        return new PayslipScreen(request.container, &request.router, routeId(request), &parent);
    });
}

} // namespace tarlex::payroll
