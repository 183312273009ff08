/*
 * Builds the one PosSetup value from live reads of the store row, its currencies, the device's ids
 * and the exchange rate. posSetupProvider watches the first three together, picks the second
 * currency from them, and only if there is one watches the rate for that pair. A change of a
 * source makes a whole new setup, so readers never see a half-filled one.
 */
#include "features/pos/state/pos_setup_providers.h"

#include "data/providers/currency_repository_provider.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/store_repository_provider.h"
#include "data/providers/watch_stream.h"

#include <QHashFunctions>

namespace tarlex::pos {

namespace {

using SetupValue = state::AsyncValue<std::optional<PosSetup>>;

// These keys name both the rows to watch and the rows to read, so the two uses must stay the same
// or writes go unnoticed.
const QString kDeviceIdKey = QStringLiteral("deviceId");
const QString kTerminalIdKey = QStringLiteral("terminalId");

// The error of the first source that holds one, in the order given.
template <class... Values> const state::ProviderError* firstError(const Values&... values)
{
    // The fold runs left to right, and once found is set later values leave it alone. Use the
    // pointer only while the arguments live.
    const state::ProviderError* found = nullptr;
    ((found = found ? found : values.error()), ...);
    return found;
}

} // namespace

size_t qHash(const RatePair& pair, size_t seed) noexcept
{
    return qHashMulti(seed, pair.base, pair.quote);
}

std::optional<QString> secondaryCurrencyOf(const std::vector<StoreCurrencyInfo>& currencies, const QString& currency)
{
    // List order decides: with USD primary, then EUR and GBP, a sale in USD gives EUR. The sale
    // currency is also skipped by its code, so it is never paired with itself.
    for (const StoreCurrencyInfo& info : currencies) {
        if (!info.storeCurrency.isPrimary && info.storeCurrency.currencyCode != currency)
            return info.storeCurrency.currencyCode;
    }
    return std::nullopt;
}

const state::StreamProvider<std::optional<StoreRow>> posStoreProvider(
    [](state::Ref& ref, state::StreamSink<std::optional<StoreRow>> sink) {
        followWatch(ref, ref.watch(storeRepositoryProvider), sink,
            [](StoreRepository& stores, auto listener) { return stores.watchStore(std::move(listener)); });
    },
    { .name = "posStoreProvider" });

const state::StreamProvider<std::vector<StoreCurrencyInfo>> posCurrenciesProvider(
    [](state::Ref& ref, state::StreamSink<std::vector<StoreCurrencyInfo>> sink) {
        followWatch(
            ref, ref.watch(currencyRepositoryProvider), sink, [](CurrencyRepository& repository, auto listener) {
                return repository.watchStoreCurrencies(std::move(listener), false);
            });
    },
    { .name = "posCurrenciesProvider" });

const state::StreamProvider<PosDevice> posDeviceProvider(
    [](state::Ref& ref, state::StreamSink<PosDevice> sink) {
        std::shared_ptr<KvRepository> kv = ref.watch(kvRepositoryProvider);
        // A write of either key re-runs the read; the provider passes on only a changed pair.
        keepWatch(ref,
            std::make_unique<WatchedQuery<PosDevice>>(
                kv->database().db(),
                TableSet { rowMark(QStringLiteral("kv"), kDeviceIdKey), rowMark(QStringLiteral("kv"), kTerminalIdKey) },
                [repository = kv.get()] {
                    // The lambda holds a bare pointer, so the repository must outlive the query;
                    // that is why kv goes to keepWatch as well.
                    return PosDevice { repository->read(kDeviceIdKey), repository->read(kTerminalIdKey) };
                },
                streamListener(sink)),
            kv);
    },
    { .name = "posDeviceProvider" });

const state::StreamProviderFamily<std::optional<ExchangeRateRow>, RatePair> posRateProvider(
    [](state::Ref& ref, const RatePair& pair, state::StreamSink<std::optional<ExchangeRateRow>> sink) {
        followWatch(
            ref, ref.watch(currencyRepositoryProvider), sink, [pair](CurrencyRepository& repository, auto listener) {
                return repository.watchCurrentRate(pair.base, pair.quote, std::move(listener));
            });
    },
    { .name = "posRateProvider", .autoDispose = true });

const state::Provider<SetupValue> posSetupProvider(
    [](state::Ref& ref) -> SetupValue {
        const auto store = ref.watch(posStoreProvider);
        const auto currencies = ref.watch(posCurrenciesProvider);
        const auto device = ref.watch(posDeviceProvider);
        // All three sources are watched before the first return, so they load side by side. An
        // error wins over a source still loading.
        if (const state::ProviderError* error = firstError(store, currencies, device))
            return SetupValue::error(*error);
        if (!store.hasValue() || !currencies.hasValue() || !device.hasValue())
            return SetupValue::loading();
        // A missing store row is a finished answer, unlike loading.
        if (!store.value())
            return SetupValue::data(std::nullopt);

        PosSetup setup;
        setup.store = *store.value();
        setup.profile = &profileFor(setup.store.businessTypeKey);
        setup.currency = setup.store.primaryCurrencyCode;
        setup.secondary = secondaryCurrencyOf(currencies.value(), setup.currency);
        if (setup.secondary) {
            const auto rate = ref.watch(posRateProvider(RatePair { *setup.secondary, setup.currency }));
            if (rate.hasError())
                return SetupValue::error(*rate.error());
            if (!rate.hasValue())
                return SetupValue::loading();
            // The rate may be loaded yet empty: the setup then has a second currency without a
            // rate, and cashCurrencies lists the sale currency alone.
            setup.rate = rate.value();
        }
        setup.deviceId = device.value().deviceId;
        setup.terminalId = device.value().terminalId;
        return SetupValue::data(std::move(setup));
    },
    { .name = "posSetupProvider" });

} // namespace tarlex::pos
