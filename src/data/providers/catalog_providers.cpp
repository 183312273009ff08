/*
 * Gathers what the catalogue needs to know of its store into one CatalogContext. A stream provider
 * for each source watches the store, its currencies, the rate, the categories, the brands and the
 * device profile; catalogContextProvider joins the six and gives an error, a loading state or the
 * whole value, never a part of it. Before handing the value out it registers the store's currency
 * rows, so that their codes can be used. The product, usage and total providers at the end stand
 * apart from that context.
 */
#include "data/providers/catalog_providers.h"

#include "data/providers/catalog_query_repository_provider.h"
#include "data/providers/category_repository_provider.h"
#include "data/providers/currency_repository_provider.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/store_repository_provider.h"
#include "data/providers/watch_stream.h"

#include <algorithm>

namespace tarlex {

namespace {

// Refuses negative digits as well as too many. minorUnitsOf and registerUnknownCurrencies both ask
// this before narrowing to int, so a row that one ignores is ignored by the other too.
bool knownDigits(int64_t minorUnits)
{
    return minorUnits >= 0 && minorUnits <= kMaxRowCurrencyMinorUnits;
}

// The first error of the sources in their order, else whether all have a value.
template <class T> const state::ProviderError* errorOf(const state::AsyncValue<T>& value)
{
    return value.error();
}

} // namespace

// catalogContextProvider stores this as an exception pointer beside the same text, so a watcher
// can tell a missing store by its type and not by the message.
CatalogNoStoreException::CatalogNoStoreException()
    : TarlexError(QStringLiteral("Kein Laden eingerichtet."))
{
}

int CatalogContext::minorUnitsOf(const QString& currencyCode) const
{
    // A currency found here wins over the store's own row.
    if (const std::optional<Currency> known = tryGetCurrency(currencyCode))
        return known->minorUnits;
    for (const StoreCurrencyInfo& info : currencies) {
        // A row without its currency, or with digits out of range, is passed over. An unknown code
        // whose row says 3 gives 3; with -1 in the row it ends at the fallback of 2.
        if (info.storeCurrency.currencyCode == currencyCode && info.currency && knownDigits(info.currency->minorUnits))
            return int(info.currency->minorUnits);
    }
    return 2;
}

std::optional<CategoryRow> CatalogContext::category(const std::optional<QString>& categoryId) const
{
    // No id and an id that is not in the list give the same answer, none, so a caller cannot tell
    // the two apart. The row is returned as a copy.
    if (!categoryId)
        return std::nullopt;
    const auto found = std::find_if(
        categories.begin(), categories.end(), [&](const CategoryRow& row) { return row.id == *categoryId; });
    return found == categories.end() ? std::nullopt : std::optional(*found);
}

const BusinessProfile& CatalogContext::profile() const
{
    return profileFor(store.businessTypeKey);
}

std::vector<QString> CatalogContext::currencyCodes() const
{
    std::vector<QString> codes;
    for (const StoreCurrencyInfo& info : currencies)
        codes.push_back(info.storeCurrency.currencyCode);
    // The primary currency is put in front only when the rows lack it; otherwise their order
    // stays. With EUR as primary, the rows USD, EUR give USD, EUR, while USD alone gives EUR, USD.
    // The result is therefore never empty.
    if (std::find(codes.begin(), codes.end(), store.primaryCurrencyCode) == codes.end())
        codes.insert(codes.begin(), store.primaryCurrencyCode);
    return codes;
}

void registerUnknownCurrencies(const std::vector<StoreCurrencyInfo>& currencies)
{
    for (const StoreCurrencyInfo& info : currencies) {
        // A synced row with more digits than any currency has would make ten to that power
        // overflow in the money rules: such a code stays unknown.
        if (!info.currency || !knownDigits(info.currency->minorUnits))
            continue;
        // A rounding step of 0 or below becomes 1, so a currency registered here has a positive
        // step whatever the row holds.
        registerRowCurrency(Currency { info.currency->code, int(info.currency->minorUnits),
            std::max<int64_t>(info.currency->roundingStepMinor, 1), info.currency->symbol });
    }
}

// An empty optional is a finished read that found no store; a state without a value is a read not
// finished. catalogContextProvider answers the first with an error and the second with loading.
const state::StreamProvider<std::optional<StoreRow>> catalogStoreProvider(
    [](state::Ref& ref, state::StreamSink<std::optional<StoreRow>> sink) {
        followWatch(ref, ref.watch(storeRepositoryProvider), sink,
            [](StoreRepository& stores, auto listener) { return stores.watchStore(std::move(listener)); });
    },
    { .name = "catalogStoreProvider", .autoDispose = true });

// The order of the rows matters: catalogRateProvider takes the first one that is not the primary
// currency.
const state::StreamProvider<std::vector<StoreCurrencyInfo>> catalogCurrenciesProvider(
    [](state::Ref& ref, state::StreamSink<std::vector<StoreCurrencyInfo>> sink) {
        followWatch(
            ref, ref.watch(currencyRepositoryProvider), sink, [](CurrencyRepository& repository, auto listener) {
                return repository.watchStoreCurrencies(std::move(listener));
            });
    },
    { .name = "catalogCurrenciesProvider", .autoDispose = true });

const state::StreamProvider<std::optional<RateContext>> catalogRateProvider(
    [](state::Ref& ref, state::StreamSink<std::optional<RateContext>> sink) {
        const state::AsyncValue<std::optional<StoreRow>> store = ref.watch(catalogStoreProvider);
        const state::AsyncValue<std::vector<StoreCurrencyInfo>> currencies = ref.watch(catalogCurrenciesProvider);
        // Nothing is added until both values are there, so this stays without a value; the two
        // watches above run it again when either source changes.
        if (!store.hasValue() || !currencies.hasValue())
            return;
        const QString primary = store.value() ? store.value()->primaryCurrencyCode : QString();
        // Only the first other currency gets a rate: with EUR as primary and the rows EUR, USD,
        // CHF it is USD, and CHF is left out.
        const auto second = std::find_if(currencies.value().begin(), currencies.value().end(),
            [&](const StoreCurrencyInfo& info) { return info.storeCurrency.currencyCode != primary; });
        // A store with one currency has no rate to wait for. The empty value must still be added,
        // or catalogContextProvider would stay loading for such a store.
        if (second == currencies.value().end()) {
            sink.add(std::nullopt);
            return;
        }
        // Copied, as `second` points into `currencies`, a local of this run, while the watch goes
        // on after it.
        const QString base = second->storeCurrency.currencyCode;
        followWatch<std::optional<ExchangeRateRow>>(
            ref, ref.watch(currencyRepositoryProvider), sink,
            [](const std::optional<ExchangeRateRow>& row) -> std::optional<RateContext> {
                // A pair without a rate is a value too, so a missing rate does not hold the
                // context back.
                if (!row)
                    return std::nullopt;
                return RateContext { row->baseCode, row->quoteCode, row->rateMicros };
            },
            [base, primary](CurrencyRepository& repository, auto listener) {
                // The other currency is the base and the primary one the quote; swapping them
                // would ask for the opposite rate.
                return repository.watchCurrentRate(base, primary, std::move(listener));
            });
    },
    { .name = "catalogRateProvider", .autoDispose = true });

const state::StreamProvider<std::vector<CategoryRow>> catalogCategoriesProvider(
    [](state::Ref& ref, state::StreamSink<std::vector<CategoryRow>> sink) {
        followWatch(
            ref, ref.watch(categoryRepositoryProvider), sink, [](CategoryRepository& categories, auto listener) {
                return categories.watchCategories(std::move(listener));
            });
    },
    { .name = "catalogCategoriesProvider", .autoDispose = true });

// Brands come from the category repository as well, but under a watch of their own.
const state::StreamProvider<std::vector<BrandRow>> catalogBrandsProvider(
    [](state::Ref& ref, state::StreamSink<std::vector<BrandRow>> sink) {
        followWatch(ref, ref.watch(categoryRepositoryProvider), sink,
            [](CategoryRepository& categories, auto listener) { return categories.watchBrands(std::move(listener)); });
    },
    { .name = "catalogBrandsProvider", .autoDispose = true });

const state::StreamProvider<bool> catalogIsTerminalProvider(
    [](state::Ref& ref, state::StreamSink<bool> sink) {
        std::shared_ptr<KvRepository> kv = ref.watch(kvRepositoryProvider);
        // No stored profile compares unequal to the text, so a device without one counts as no
        // terminal.
        keepWatch(ref,
            kv->identity().deviceProfile().watch(streamListener<std::optional<QString>>(
                sink, [](const std::optional<QString>& profile) { return profile == QStringLiteral("terminal"); })),
            kv);
    },
    { .name = "catalogIsTerminalProvider", .autoDispose = true });

const state::Provider<state::AsyncValue<CatalogContext>> catalogContextProvider(
    [](state::Ref& ref) -> state::AsyncValue<CatalogContext> {
        using Context = state::AsyncValue<CatalogContext>;
        // All six are watched before the first return. With a return in between, the later sources
        // would be watched only once the earlier ones had arrived, and would load one after
        // another.
        const auto store = ref.watch(catalogStoreProvider);
        const auto currencies = ref.watch(catalogCurrenciesProvider);
        const auto rate = ref.watch(catalogRateProvider);
        const auto categories = ref.watch(catalogCategoriesProvider);
        const auto brands = ref.watch(catalogBrandsProvider);
        const auto terminal = ref.watch(catalogIsTerminalProvider);
        // Errors are looked at before loading, so a failed source shows at once even while others
        // still load. With several errors, the first in this order is the one given.
        for (const state::ProviderError* error : { errorOf(store), errorOf(currencies), errorOf(rate),
                 errorOf(categories), errorOf(brands), errorOf(terminal) }) {
            if (error)
                return Context::error(*error);
        }
        if (!store.hasValue() || !currencies.hasValue() || !rate.hasValue() || !categories.hasValue()
            || !brands.hasValue() || !terminal.hasValue())
            return Context::loading();
        // The store was read and there is none, so this is an error and not a wait. The watch
        // stays, and a store that appears later runs this again.
        if (!store.value())
            return Context::error(state::ProviderError("catalogContextProvider", "Kein Laden eingerichtet.",
                std::make_exception_ptr(CatalogNoStoreException())));
        // Must come before the value is returned, so that a watcher finds the store's own codes
        // registered when it first sees the context.
        registerUnknownCurrencies(currencies.value());
        // The values are given by position, so their order must follow the fields of
        // CatalogContext.
        return Context::data(CatalogContext {
            *store.value(), currencies.value(), rate.value(), categories.value(), brands.value(), terminal.value() });
    },
    { .name = "catalogContextProvider", .autoDispose = true });

// One watch for each product id. The id is captured by value because the parameter is only a
// reference.
const state::StreamProviderFamily<std::optional<ProductDetail>, QString> catalogProductProvider(
    [](state::Ref& ref, const QString& productId, state::StreamSink<std::optional<ProductDetail>> sink) {
        followWatch(
            ref, ref.watch(catalogQueryRepositoryProvider), sink, [productId](CatalogQueryRepository& catalog, auto l) {
                return catalog.watchProduct(productId, std::move(l));
            });
    },
    { .name = "catalogProductProvider", .autoDispose = true });

// Differs from catalogProductProvider only in asking for a heavy read. The two are separate
// families, so a product watched through both has two watches.
const state::StreamProviderFamily<std::optional<ProductDetail>, QString> catalogProductOnWorkerProvider(
    [](state::Ref& ref, const QString& productId, state::StreamSink<std::optional<ProductDetail>> sink) {
        followWatch(
            ref, ref.watch(catalogQueryRepositoryProvider), sink, [productId](CatalogQueryRepository& catalog, auto l) {
                return catalog.watchProduct(productId, std::move(l), ReadWeight::heavy);
            });
    },
    { .name = "catalogProductOnWorkerProvider", .autoDispose = true });

const state::StreamProvider<CatalogUsage> catalogUsageProvider(
    [](state::Ref& ref, state::StreamSink<CatalogUsage> sink) {
        std::shared_ptr<AppDatabase> app = ref.watch(appDatabaseProvider);
        // The watch is given the database as a plain reference, so the shared pointer goes to
        // keepWatch along with it.
        keepWatch(ref, watchCatalogUsage(*app, streamListener(sink)), app);
    },
    { .name = "catalogUsageProvider", .autoDispose = true });

// Separate from catalogUsageProvider, so that watching the total alone does not start the usage
// watch.
const state::StreamProvider<int64_t> catalogProductTotalProvider(
    [](state::Ref& ref, state::StreamSink<int64_t> sink) {
        std::shared_ptr<AppDatabase> app = ref.watch(appDatabaseProvider);
        keepWatch(ref, watchCatalogProductTotal(*app, streamListener(sink)), app);
    },
    { .name = "catalogProductTotalProvider", .autoDispose = true });

} // namespace tarlex
