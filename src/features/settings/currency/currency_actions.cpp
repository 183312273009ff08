#include "features/settings/currency/currency_actions.h"

#include "data/repositories/store_repository.h"
#include "features/settings/currency/currency_catalog.h"

namespace tarlex::store_settings {

bool switchStoreCurrency(StoreRepository& stores, const QString& code, bool on, bool cloud)
{
    return stores.setStoreCurrencyActive(code, on, on ? catalogCurrencyRow(code) : std::nullopt, cloud);
}

} // namespace tarlex::store_settings
