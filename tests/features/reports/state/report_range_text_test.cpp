/*
 * Pins the wording describeReportRange gives to a resolved range: one day alone, a range ending
 * today, and a past range in two languages. Each case resolves a range name against a fixed clock
 * and zone, and builds its expected text with formatDayKey, so the test holds the chosen days and
 * the joining words but not the date format itself.
 */
#include "core/format/datetime.h"
#include "features/reports/state/report_range_text.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"

#include <gtest/gtest.h>

namespace report_range_text_test {

namespace {

using namespace tarlex;

TEST(ReportRangeText, DescribesTheRange)
{
    // 10:00 UTC is 13:00 in Baghdad, so today is 3 March in both. Today counts among the seven
    // days of "7d", which therefore starts on 25 February.
    const QDateTime now = QDateTime::fromString(QStringLiteral("2025-03-03T10:00:00Z"), Qt::ISODate);
    const QString zone = QStringLiteral("Asia/Baghdad");
    const auto day = [](const char* key, const char* locale) {
        return formatDayKey(QString::fromLatin1(key), QString::fromLatin1(locale));
    };
    struct Case {
        const char* name;
        const char* range;
        const char* locale;
        QString text;
    } cases[] = {
        { "a single day alone", "today", "en", day("2025-03-03", "en") },
        { "a range up to today", "7d", "en", day("2025-02-25", "en") + QStringLiteral(" until today") },
        { "a past range in English", "lastMonth", "en",
            day("2025-02-01", "en") + QStringLiteral(" to ") + day("2025-02-28", "en") },
        { "a past range in German", "lastMonth", "de",
            day("2025-02-01", "de") + QStringLiteral(" bis ") + day("2025-02-28", "de") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AppLocalizations& texts = lookupAppLocalizations(AppLocale::fromTag(QString::fromLatin1(c.locale)));
        const ReportRange range = resolveReportRange({ QString::fromLatin1(c.range) }, now, zone);
        EXPECT_EQ(reports::describeReportRange(texts, range, QString::fromLatin1(c.locale)), c.text);
    }
}

} // namespace

} // namespace report_range_text_test
