/*
 * Turns stored store settings into short localized texts, choosing the wording from the values and
 * leaving numbers to the shared formatters.
 */
#include "features/settings/state/store/store_labels.h"

#include "core/format/number.h"
#include "features/settings/state/store/store_settings_logic.h"

namespace tarlex::store_settings {

QString taxSummary(const AppLocalizations& l, bool taxEnabled, int64_t defaultTaxBp, bool taxInclusive)
{
    if (!taxEnabled)
        return l.settingsStoreTaxOff();
    const QString rate = formatTaxPercent(defaultTaxBp);
    return taxInclusive ? l.settingsStoreTaxIncluded(rate) : l.settingsStoreTaxAdded(rate);
}

QString roundingLabel(const AppLocalizations& l, int64_t step, const QString& currencyCode, const QString& localeTag)
{
    // Zero and negative steps both mean no rounding, so neither reaches the money format.
    if (step < 1)
        return l.paymentSettingsRoundingNone();
    return formatCurrencyMinor(step, currencyCode, localeTag, currencyDigits(currencyCode));
}

} // namespace tarlex::store_settings
