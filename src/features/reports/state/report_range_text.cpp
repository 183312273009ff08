/*
 * Formats both days with the same locale tag and tests the single day before the range ending
 * today, so that today alone reads as one plain day.
 */
#include "features/reports/state/report_range_text.h"

#include "core/format/datetime.h"

namespace tarlex::reports {

QString describeReportRange(const AppLocalizations& texts, const ReportRange& range, const QString& localeTag)
{
    const QString first = formatDayKey(range.fromDay, localeTag);
    if (range.isSingleDay())
        return first;
    if (range.endsToday())
        return texts.reportsRangeUntilToday(first);
    return texts.reportsRangeFromTo(first, formatDayKey(range.toDay, localeTag));
}

} // namespace tarlex::reports
