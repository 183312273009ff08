/*
 * Feeds the customer screens from database watches that all run through reference-counted
 * repositories or the one AppDatabase. The store, its currencies, the priced currencies and at
 * most one exchange rate are joined into a single CustomersEnv, which the debt book, the customer
 * detail and the absent pages need before they can start. Those three pass it through
 * envOrForward, which sorts failed, loading and storeless apart; the list, ledger and status
 * providers skip it and depend on the database alone. The detail also joins three further streams
 * and emits only once each of them has a value.
 */
#include "data/providers/customer_providers.h"

#include "data/providers/currency_repository_provider.h"
#include "data/providers/customer_repository_provider.h"
#include "data/providers/customer_status_repository_provider.h"
#include "data/providers/data_providers.h"
#include "data/providers/settings_providers.h"
#include "data/providers/store_repository_provider.h"
#include "data/providers/watch_stream.h"

namespace tarlex {

namespace {

const state::StreamProvider<std::optional<StoreRow>> customersStoreProvider(
    [](state::Ref& ref, state::StreamSink<std::optional<StoreRow>> sink) {
        followWatch(ref, ref.watch(storeRepositoryProvider), sink,
            [](StoreRepository& stores, auto listener) { return stores.watchStore(std::move(listener)); });
    },
    { .name = "customersStoreProvider", .autoDispose = true });

// Keyed by the primary currency code. The inner lambda takes its own copy of the key, so it
// doesn't lean on the reference handed to the outer one.
const state::StreamProviderFamily<std::vector<QString>, QString> customersPricedProvider(
    [](state::Ref& ref, const QString& primary, state::StreamSink<std::vector<QString>> sink) {
        followWatch(
            ref, ref.watch(currencyRepositoryProvider), sink, [primary](CurrencyRepository& repository, auto listener) {
                return repository.watchPricedCurrencies(primary, std::move(listener));
            });
    },
    { .name = "customersPricedProvider", .autoDispose = true });

// The open charges of one customer in one currency, after every change of the ledger.
Watch<OpenCharges> watchOpenCharges(Database& db, QString currency, QString customerId, WatchListener<OpenCharges> l)
{
    // The query is tied to the ledger table alone, so only a change announced for that table runs
    // it again. It holds db by reference, which means the database has to outlive the returned
    // watch; the caller hands its shared pointer to keepWatch along with it.
    return std::make_unique<WatchedQuery<OpenCharges>>(
        db, TableSet { QStringLiteral("customer_ledger_entries") },
        [&db, currency = std::move(currency), customerId = std::move(customerId)] {
            return openChargesIn(db, currency, customerId);
        },
        std::move(l));
}

// The key is (customer id, currency code).
const state::StreamProviderFamily<OpenCharges, std::pair<QString, QString>> customerOpenChargesProvider(
    [](state::Ref& ref, const std::pair<QString, QString>& key, state::StreamSink<OpenCharges> sink) {
        std::shared_ptr<AppDatabase> app = ref.watch(appDatabaseProvider);
        // The key's halves are swapped here: watchOpenCharges takes the currency first and the
        // customer second. Both are QString, so a mix-up would compile and simply match no
        // charges.
        keepWatch(ref, watchOpenCharges(app->db(), key.second, key.first, streamListener(sink)), app);
    },
    { .name = "customerOpenChargesProvider", .autoDispose = true });

const state::StreamProviderFamily<std::optional<CustomerWithBalance>, QString> customerWithBalanceProvider(
    [](state::Ref& ref, const QString& id, state::StreamSink<std::optional<CustomerWithBalance>> sink) {
        followWatch(
            ref, ref.watch(customerRepositoryProvider), sink, [id](CustomerRepository& customers, auto listener) {
                return customers.watchCustomer(id, std::move(listener));
            });
    },
    { .name = "customerWithBalanceProvider", .autoDispose = true });

// Unwraps the error a provider reports, so that the forwarded one is the original exception; an
// error without a cause is forwarded itself, and the result is never a null pointer.
std::exception_ptr causeOf(const state::ProviderError& error)
{
    return error.cause() ? error.cause() : std::make_exception_ptr(error);
}

// Milliseconds since the epoch. The clock is read and not watched, so a provider takes the time
// once per run and uses that same instant for everything it builds in the run.
int64_t nowOf(state::Ref& ref)
{
    return ref.read(appClockProvider)->now().toMSecsSinceEpoch();
}

// The environment once it is there: none while loading or failed (the error is forwarded).
template <class T>
const CustomersEnv* envOrForward(
    const state::AsyncValue<std::optional<CustomersEnv>>& env, const state::StreamSink<T>& sink, bool& missing)
{
    // Null has three meanings: failed (the error has gone to the sink), loading (nothing was sent)
    // and no store. Only the last sets missing, and it is reset first, so the caller may test it
    // whatever the outcome. The error is tested before the value, so a failure wins even if a
    // value were present.
    missing = false;
    if (const state::ProviderError* error = env.error()) {
        sink.addError(causeOf(*error));
        return nullptr;
    }
    if (!env.hasValue())
        return nullptr;
    if (!env.value()) {
        missing = true;
        return nullptr;
    }
    return &*env.value();
}

// The environment points into the watched value: it must outlive the call.
template <class T>
const CustomersEnv* envOrForward(state::AsyncValue<std::optional<CustomersEnv>>&&, const state::StreamSink<T>&, bool&)
    = delete;

} // namespace

// Hashes the same two fields that operator== compares, so equal keys hash alike and pages 1 and 2
// of one customer remain separate entries.
size_t qHash(const LedgerPageKey& key, size_t seed) noexcept
{
    return qHashMulti(seed, key.customerId, key.page);
}

const state::Provider<state::AsyncValue<std::optional<CustomersEnv>>> customersEnvProvider(
    [](state::Ref& ref) -> state::AsyncValue<std::optional<CustomersEnv>> {
        using Value = state::AsyncValue<std::optional<CustomersEnv>>;
        // The store comes first because its primary code is the key of the priced currencies;
        // without a store nothing further is watched.
        const auto store = ref.watch(customersStoreProvider);
        if (const state::ProviderError* error = store.error())
            return Value::error(*error);
        if (!store.hasValue())
            return Value::loading();
        if (!store.value())
            return Value::data(std::nullopt);
        const QString primary = store.value()->primaryCurrencyCode;
        const auto currencies = ref.watch(storeCurrenciesProvider);
        const auto priced = ref.watch(customersPricedProvider(primary));
        // Both streams are already watched by now, so they load side by side, and an error in
        // either is reported even while the other is still loading.
        for (const state::ProviderError* error : { currencies.error(), priced.error() }) {
            if (error)
                return Value::error(*error);
        }
        if (!currencies.hasValue() || !priced.hasValue())
            return Value::loading();
        std::optional<ExchangeRateRow> rate;
        // The first currency in list order that isn't the primary decides the rate. With USD as
        // primary and the list USD, EUR, GBP it is EUR, and the pair watched below is (EUR, USD);
        // GBP gets no rate here.
        const auto second = std::find_if(currencies.value().begin(), currencies.value().end(),
            [&](const StoreCurrencyInfo& info) { return info.storeCurrency.currencyCode != primary; });
        // A store with its primary currency alone skips this block and gets an environment with no
        // rate, instead of waiting for one.
        if (second != currencies.value().end()) {
            const auto current
                = ref.watch(currentRateProvider(CurrencyPair(second->storeCurrency.currencyCode, primary)));
            if (const state::ProviderError* error = current.error())
                return Value::error(*error);
            if (!current.hasValue())
                return Value::loading();
            rate = current.value();
        }
        return Value::data(buildCustomersEnv(store.value(), currencies.value(), rate, priced.value()));
    },
    { .name = "customersEnvProvider", .autoDispose = true });

const state::StreamProvider<std::optional<DebtBook>> debtBookProvider(
    [](state::Ref& ref, state::StreamSink<std::optional<DebtBook>> sink) {
        const int64_t now = nowOf(ref);
        bool missing = false;
        // Kept in a named local because env points into it; a temporary would leave the pointer
        // dangling, and the deleted overload refuses one.
        const auto watched = ref.watch(customersEnvProvider);
        const CustomersEnv* env = envOrForward(watched, sink, missing);
        // A missing store also returns a null env, so the empty value is sent before the return
        // below; while loading, nothing is sent and the listeners keep waiting.
        if (missing)
            sink.add(std::nullopt);
        if (!env)
            return;
        std::shared_ptr<AppDatabase> app = ref.watch(appDatabaseProvider);
        // Holds the last book sent, shared by the successive calls of the handler below.
        auto shown = std::make_shared<std::optional<DebtBook>>();
        keepWatch(ref,
            watchDebtBook(app->db(), now, env->primaryCode(), env->rate, env->currencies,
                streamHandler<DebtBook>(sink,
                    [sink, shown](const DebtBook& book) {
                        // The new book is sent before the old one is retired, so this isn't the
                        // last holder while the provider still has it. On the first book previous
                        // is empty and nothing is retired; when the second arrives, the first is.
                        std::optional<DebtBook> previous = std::exchange(*shown, book);
                        sink.add(std::optional<DebtBook>(book));
                        // Freed on a worker once the provider has let go of it too.
                        if (previous)
                            retireDebtBook(std::move(*previous));
                    })),
            app);
    },
    { .name = "debtBookProvider", .autoDispose = true });

const state::StreamProviderFamily<std::optional<CustomerDetailData>, QString> customerDetailProvider(
    [](state::Ref& ref, const QString& id, state::StreamSink<std::optional<CustomerDetailData>> sink) {
        const int64_t now = nowOf(ref);
        bool missing = false;
        const auto watched = ref.watch(customersEnvProvider);
        const CustomersEnv* env = envOrForward(watched, sink, missing);
        if (missing)
            sink.add(std::nullopt);
        if (!env)
            return;
        // All three are watched before any is tested, so they load together; the open charges are
        // asked for in the store's primary currency.
        const auto customer = ref.watch(customerWithBalanceProvider(id));
        const auto names = ref.watch(memberNamesProvider);
        const auto open = ref.watch(customerOpenChargesProvider(std::pair(id, env->primaryCode())));
        // Only the first error in this order is forwarded, and the detail isn't built from the
        // streams that did succeed.
        for (const state::ProviderError* error : { customer.error(), names.error(), open.error() }) {
            if (error) {
                sink.addError(causeOf(*error));
                return;
            }
        }
        if (!customer.hasValue() || !names.hasValue() || !open.hasValue())
            return;
        // The map is keyed by customer id and has no entry for a customer without open charges;
        // that counts as an empty list, not as a failure.
        const auto charges = open.value().find(id);
        sink.add(buildCustomerDetail(*env, customer.value(),
            charges == open.value().end() ? std::vector<LedgerEntry>() : charges->second, now, names.value()));
    },
    { .name = "customerDetailProvider", .autoDispose = true });

const state::StreamProviderFamily<LedgerPage, LedgerPageKey> customerLedgerPageProvider(
    [](state::Ref& ref, const LedgerPageKey& key, state::StreamSink<LedgerPage> sink) {
        std::shared_ptr<AppDatabase> app = ref.watch(appDatabaseProvider);
        keepWatch(ref, watchLedgerPage(app->db(), key.customerId, key.page, streamListener(sink)), app);
    },
    { .name = "customerLedgerPageProvider", .autoDispose = true });

// Needs neither the store nor a rate, so the list can appear while the environment is still
// loading or has failed.
const state::StreamProviderFamily<CustomerPage, CustomerListQuery> customerPageProvider(
    [](state::Ref& ref, const CustomerListQuery& query, state::StreamSink<CustomerPage> sink) {
        std::shared_ptr<AppDatabase> app = ref.watch(appDatabaseProvider);
        keepWatch(ref, watchCustomerPage(app->db(), query, streamListener(sink)), app);
    },
    { .name = "customerPageProvider", .autoDispose = true });

const state::StreamProviderFamily<AbsentPage, AbsentQuery> absentPageProvider(
    [](state::Ref& ref, const AbsentQuery& query, state::StreamSink<AbsentPage> sink) {
        const int64_t now = nowOf(ref);
        bool missing = false;
        const auto watched = ref.watch(customersEnvProvider);
        const CustomersEnv* env = envOrForward(watched, sink, missing);
        // Here missing is left unread: without a store the provider stays silent, where the debt
        // book and the detail send an empty value.
        if (!env)
            return;
        std::shared_ptr<AppDatabase> app = ref.watch(appDatabaseProvider);
        // An empty time zone name means none is set, and the default ZoneSetting is used instead
        // of one built from an empty name.
        const ZoneSetting zone = env->timeZone().isEmpty() ? ZoneSetting() : ZoneSetting(env->timeZone());
        keepWatch(ref, watchAbsentPage(app->db(), query, now, zone, streamListener(sink)), app);
    },
    { .name = "absentPageProvider", .autoDispose = true });

const state::StreamProvider<std::vector<CustomerStatusRow>> customerStatusesProvider(
    [](state::Ref& ref, state::StreamSink<std::vector<CustomerStatusRow>> sink) {
        followWatch(ref, ref.watch(customerStatusRepositoryProvider), sink,
            [](CustomerStatusRepository& statuses, auto listener) {
                return statuses.watchStatuses(std::move(listener));
            });
    },
    { .name = "customerStatusesProvider", .autoDispose = true });

const state::StreamProvider<std::map<QString, int64_t>> customerStatusCountsProvider(
    [](state::Ref& ref, state::StreamSink<std::map<QString, int64_t>> sink) {
        followWatch(ref, ref.watch(customerStatusRepositoryProvider), sink,
            [](CustomerStatusRepository& statuses, auto listener) {
                return statuses.watchCounts(std::move(listener));
            });
    },
    { .name = "customerStatusCountsProvider", .autoDispose = true });

} // namespace tarlex
