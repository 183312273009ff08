#pragma once

// Small providers that the settings screens of several families share: the store's
// currencies, the rates of a currency pair, the members' names, this device's profile and
// facts, and the update channel.

#include "core/state/async_provider.h"
#include "core/state/family.h"
#include "core/state/provider.h"
#include "data/repositories/currency_repository.h"
#include "data/repositories/store_repository.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace tarlex {

// The facts of this device that settings forms show.
struct DeviceFacts {
    std::optional<QString> deviceCode; // printed on receipts (key "deviceCode")
    int64_t invoiceSeq = 0; // last invoice number used here (key "invoiceSeq"); 0 unless a whole number is stored

    friend bool operator==(const DeviceFacts&, const DeviceFacts&) = default;
};

// A currency pair: (base code, quote code).
using CurrencyPair = std::pair<QString, QString>;

// The active currencies of the store, the primary first.
extern const state::StreamProvider<std::vector<StoreCurrencyInfo>> storeCurrenciesProvider;
// The same with the inactive ones.
extern const state::StreamProvider<std::vector<StoreCurrencyInfo>> allStoreCurrenciesProvider;
// The pair's rate that applies now.
extern const state::StreamProviderFamily<std::optional<ExchangeRateRow>, CurrencyPair> currentRateProvider;
// The pair's 12 newest rates, newest first (equal times by id, descending), again after every
// change of the rates.
extern const state::StreamProviderFamily<std::vector<ExchangeRateRow>, CurrencyPair> rateHistoryProvider;
// Every member's name by user id, active or not.
extern const state::StreamProvider<QHash<QString, QString>> memberNamesProvider;
// The key-value field "deviceProfile", watched.
extern const state::StreamProvider<std::optional<QString>> deviceProfileProvider;
// Read once per provider life: later changes of the keys are not followed.
extern const state::FutureProvider<DeviceFacts> deviceFactsProvider;
extern const state::Provider<QString> updateChannelProvider;

// The invoice sequence a stored text stands for: a whole number, else 0.
int64_t invoiceSeqOf(const std::optional<QString>& stored);

} // namespace tarlex
