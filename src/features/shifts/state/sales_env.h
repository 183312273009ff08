#pragma once

// Everything the sales and shift screens need to turn ids into names: the store row with its
// zone and primary currency, the store's currencies in store order, the members (former staff
// too, so that old shifts still name their cashier), the tills and this device's till.

#include "core/state/async_provider.h"
#include "core/state/provider.h"
#include "data/db/generated/store_tables.g.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace tarlex::shifts {

struct SalesEnv {
    StoreRow store;
    std::vector<QString> currencies; // the primary currency first, then the store's others
    std::map<QString, QString> memberNames; // user id -> name
    std::map<QString, QString> terminalNames; // terminal id -> name
    std::optional<QString> localTerminalId;

    std::optional<QString> nameOf(const std::optional<QString>& userId) const;
    std::optional<QString> terminalName(const std::optional<QString>& terminalId) const;
    const QString& primaryCurrency() const { return store.primaryCurrencyCode; }
    // The currency whose cash the till rounds (the primary one, when the store rounds cash at
    // all): only there can a small variance come from rounding the change.
    std::optional<QString> roundedCashCurrency() const;

    friend bool operator==(const SalesEnv&, const SalesEnv&) = default;
};

// The currency's minor digits; 2 for a code no currency table knows.
int minorUnitsOf(const QString& currencyCode);

// The primary code first, then each further code once, in the given order.
std::vector<QString> storeOrderOf(const QString& primaryCode, const std::vector<QString>& storeCodes);

// The device's till id ("terminalId" of the key-value store), read once per life.
extern const state::Provider<std::optional<QString>> localTerminalIdProvider;

// None while no store is set up; rebuilt when the store, its currencies or its members
// change (tills and the local till id are read once).
extern const state::StreamProvider<std::optional<SalesEnv>> salesEnvProvider;

} // namespace tarlex::shifts
