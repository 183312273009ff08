#pragma once

// The numbers of the revenue charts: the value axis's ticks, the compact amounts of its
// labels and the hour labels.

#include "l10n/gen/app_localizations.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace tarlex::ui {

// The tick step for a largest value: about a third of it, rounded up to 1, 2, 2.5, 5 or 10
// times a power of ten, at least 1.
int64_t niceStep(int64_t max);
// step, 2 × step, ... up to the first tick at or above `max`; never 0, never empty.
std::vector<int64_t> niceTicks(int64_t max);

// A money tick label: the major-unit amount (the minor-unit count for an unknown currency)
// in thousands or millions with at most one fraction digit.
QString compactAmount(
    int64_t amountMinor, const QString& currencyCode, const AppLocalizations& texts, const QString& localeTag);

// "09:00".
QString hourLabel(int hour);
// "09:00–10:00" kept left to right inside right-to-left text; the last hour ends at 00:00.
QString hourRangeText(int hour);

} // namespace tarlex::ui
