#pragma once

// The till's setup as providers: four watched sources (store row, store currencies, the
// device's ids, the rate of a currency pair) and the setup made from them, rebuilt whenever
// one of them changes. They live as long as the state container.

#include "core/state/async_provider.h"
#include "core/state/provider.h"
#include "data/repositories/currency_models.h"
#include "data/repositories/store_models.h"
#include "features/pos/state/pos_setup.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

namespace tarlex::pos {

// The key-value rows "deviceId" and "terminalId" of this device.
struct PosDevice {
    std::optional<QString> deviceId;
    std::optional<QString> terminalId;
    friend bool operator==(const PosDevice&, const PosDevice&) = default;
};

// A currency pair: one unit of `base` is worth the rate in units of `quote`.
struct RatePair {
    QString base;
    QString quote;
    friend bool operator==(const RatePair&, const RatePair&) = default;
};
size_t qHash(const RatePair& pair, size_t seed = 0) noexcept;

// The store row, or none before a store is set up.
extern const state::StreamProvider<std::optional<StoreRow>> posStoreProvider;
// The active and primary store currencies: primary first, then display order, then code.
// Reading them makes every store currency that is not built in known to the money rules.
extern const state::StreamProvider<std::vector<StoreCurrencyInfo>> posCurrenciesProvider;
// This device's ids; an unchanged pair is not passed on again.
extern const state::StreamProvider<PosDevice> posDeviceProvider;
// The newest exchange-rate row of the pair, or none.
extern const state::StreamProviderFamily<std::optional<ExchangeRateRow>, RatePair> posRateProvider;
// The setup; the value none while no store is set up. An error of a source (store,
// currencies, device, then rate) is the setup's error; while a source has no value yet the
// setup is loading.
extern const state::Provider<state::AsyncValue<std::optional<PosSetup>>> posSetupProvider;

// The code of the first currency of the list that is not marked primary and is not the sale
// currency, or none.
std::optional<QString> secondaryCurrencyOf(const std::vector<StoreCurrencyInfo>& currencies, const QString& currency);

} // namespace tarlex::pos
