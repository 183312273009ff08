#pragma once

#include "core/reports/report_range.h"

#include <QString>

namespace tarlex::app_state {
class ScreenRegistry;
}

namespace tarlex::reports {

// "/reports/products" with the request in its query: "range", or "from" and "to".
QString reportProductsLocation(const ReportRequest& request);

// "/reports" and "/reports/products".
void registerReportScreens(app_state::ScreenRegistry& registry);

} // namespace tarlex::reports
