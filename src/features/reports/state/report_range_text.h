#pragma once

#include "core/reports/report_range.h"
#include "l10n/gen/app_localizations.h"

#include <QString>

namespace tarlex::reports {

// The range as the titles of the report screens describe it: one day alone, a range that
// ends today as "<day> until today", any other as its first and last day.
QString describeReportRange(const AppLocalizations& texts, const ReportRange& range, const QString& localeTag);

} // namespace tarlex::reports
