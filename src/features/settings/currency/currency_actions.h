#pragma once

// Switching a store currency on or off through the currency repository, which checks the
// member's right and refuses a currency that prices, credit limits or open balances still use.

#include <QString>

namespace tarlex {
class CurrencyRepository;
}

namespace tarlex::store_settings {

// True when something changed. Switching on brings the catalog's currencies row along.
bool switchStoreCurrency(CurrencyRepository& currencies, const QString& code, bool on, bool cloud);

} // namespace tarlex::store_settings
