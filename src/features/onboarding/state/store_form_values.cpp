/*
 * Fills a new store form from one country's currencies and suggested rate, and turns the rate text
 * into a number only when asked, so the typed text stays the one source.
 */
#include "features/onboarding/state/store_form_values.h"

#include "core/onboarding/store_setup_data.h"

namespace tarlex::onboarding {

StoreFormValues StoreFormValues::initial()
{
    const CountryOption& country = countryByCode(QStringLiteral("IQ"));
    StoreFormValues values;
    values.businessType = QStringLiteral("SUPERMARKET");
    values.country = country.code;
    values.primaryCurrency = country.primaryCurrency();
    values.secondaryCurrency = country.secondaryCurrency();
    // Without a suggestion for this pair the rate starts as empty text.
    values.rate = suggestedRate(values.primaryCurrency, values.secondaryCurrency).value_or(QString());
    return values;
}

std::optional<int64_t> StoreFormValues::rateMicros() const
{
    return parseRateMicros(rate);
}

} // namespace tarlex::onboarding
