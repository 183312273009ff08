#pragma once

// One-line summaries of store settings that several screens show: the tax in force and the
// smallest cash amount.

#include "l10n/gen/app_localizations.h"

#include <QString>

#include <cstdint>

namespace tarlex::store_settings {

// "No tax", "15% · included in the price" or "15% · added at the till".
QString taxSummary(const AppLocalizations& l, bool taxEnabled, int64_t defaultTaxBp, bool taxInclusive);
// "No rounding" below 1, else the step as money of the currency in the locale.
QString roundingLabel(const AppLocalizations& l, int64_t step, const QString& currencyCode, const QString& localeTag);

} // namespace tarlex::store_settings
