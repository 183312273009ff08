/*
 * Hands the repository the catalog's row for the code when switching on, and no row at all when
 * switching off.
 */
#include "features/settings/currency/currency_actions.h"

#include "data/repositories/currency_repository.h"
#include "features/settings/currency/currency_catalog.h"

namespace tarlex::store_settings {

bool switchStoreCurrency(CurrencyRepository& currencies, const QString& code, bool on, bool cloud)
{
    return currencies.setStoreCurrencyActive(code, on, on ? catalogCurrencyRow(code) : std::nullopt, cloud);
}

} // namespace tarlex::store_settings
