/*
 * Does the arithmetic and wording for chart axes: a round step is derived from the largest value,
 * the ticks are multiples of that step, and amounts and hours become short labels. The functions
 * keep no state between calls.
 */
#include "features/reports/face/chart_format.h"

#include "core/format/number.h"
#include "core/money/currency.h"
#include "core/money/format.h"
#include "ui/typography.h"

#include <cmath>

namespace tarlex::ui {

int64_t niceStep(int64_t max)
{
    if (max < 1)
        return 1;
    const double raw = double(max) / 3.0;
    const double magnitude = std::pow(10.0, std::floor(std::log(raw) / std::log(10.0)));
    const double n = raw / magnitude;
    // For max = 1000, raw is about 333, magnitude 100 and n about 3.3, so the multiplier is 5 and
    // the step 500.
    const double multiplier = n <= 1 ? 1 : n <= 2 ? 2 : n <= 2.5 ? 2.5 : n <= 5 ? 5 : 10;
    // Rounding up keeps the step whole: max = 7 gives 2.5 × 1, which becomes 3.
    return std::max<int64_t>(1, int64_t(std::ceil(multiplier * magnitude)));
}

std::vector<int64_t> niceTicks(int64_t max)
{
    const int64_t step = niceStep(max);
    // Integer division rounded up: max = 1200 with step 500 gives 3 ticks, ending at 1500.
    const int64_t count = std::max<int64_t>(1, max <= 0 ? 1 : (max + step - 1) / step);
    std::vector<int64_t> ticks;
    ticks.reserve(size_t(count));
    for (int64_t i = 1; i <= count; ++i)
        ticks.push_back(step * i);
    return ticks;
}

QString compactAmount(
    int64_t amountMinor, const QString& currencyCode, const AppLocalizations& texts, const QString& localeTag)
{
    const double value = tryGetCurrency(currencyCode) ? toMajor(amountMinor, currencyCode) : double(amountMinor);
    const DecimalFormat oneDigit { .maxFractionDigits = 1 };
    if (std::abs(value) >= 1'000'000)
        return texts.reportsAxisMillion(formatDecimal(value / 1'000'000, localeTag, oneDigit));
    if (std::abs(value) >= 1'000)
        return texts.reportsAxisThousand(formatDecimal(value / 1'000, localeTag, oneDigit));
    return formatDecimal(value, localeTag, oneDigit);
}

QString hourLabel(int hour)
{
    return QString::number(hour).rightJustified(2, QLatin1Char('0')) + QStringLiteral(":00");
}

QString hourRangeText(int hour)
{
    return ui::ltrIsolated(hourLabel(hour) + QChar(0x2013) + hourLabel((hour + 1) % 24));
}

} // namespace tarlex::ui
