/*
 * Gathers the store's names, currencies and tills into one SalesEnv value and publishes it as a
 * stream. The provider reads the tills and the local till id up front, then sets up a watched
 * query that calls readSalesEnv for the rest. Each reading builds a complete new value, so screens
 * never see a half-updated one. The lookups on SalesEnv work on that value alone and do not touch
 * the database.
 */
#include "features/shifts/state/sales_env.h"

#include "core/money/currency.h"
#include "data/providers/currency_repository_provider.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/store_repository_provider.h"
#include "data/providers/watch_stream.h"
#include "data/repositories/kv_repository.h"
#include "data/repositories/store_repository.h"

#include <algorithm>

namespace tarlex::shifts {

// A missing id and an id without a known member both give none, so the caller cannot tell them
// apart.
std::optional<QString> SalesEnv::nameOf(const std::optional<QString>& userId) const
{
    if (!userId)
        return std::nullopt;
    const auto found = memberNames.find(*userId);
    if (found == memberNames.end())
        return std::nullopt;
    return found->second;
}

std::optional<QString> SalesEnv::terminalName(const std::optional<QString>& terminalId) const
{
    if (!terminalId)
        return std::nullopt;
    const auto found = terminalNames.find(*terminalId);
    if (found == terminalNames.end())
        return std::nullopt;
    return found->second;
}

std::optional<QString> SalesEnv::roundedCashCurrency() const
{
    // A step of 0 or 1 minor unit changes no amount and counts as no rounding.
    if (store.cashRoundingStep <= 1)
        return std::nullopt;
    return store.primaryCurrencyCode;
}

int minorUnitsOf(const QString& currencyCode)
{
    const std::optional<Currency> currency = tryGetCurrency(currencyCode);
    return currency ? currency->minorUnits : 2;
}

std::vector<QString> storeOrderOf(const QString& primaryCode, const std::vector<QString>& storeCodes)
{
    // The primary code leads even when the store's list has it later or not at all: EUR with USD,
    // EUR, USD, CHF gives EUR, USD, CHF.
    std::vector<QString> order { primaryCode };
    for (const QString& code : storeCodes) {
        if (std::find(order.begin(), order.end(), code) == order.end())
            order.push_back(code);
    }
    return order;
}

const state::Provider<std::optional<QString>> localTerminalIdProvider(
    [](state::Ref& ref) { return ref.watch(kvRepositoryProvider)->identity().terminalId().get(); },
    { .name = "localTerminalIdProvider", .autoDispose = true });

namespace {

// One reading of the store, its currencies and members; the tills and the local till come
// from the provider's one reading.
std::optional<SalesEnv> readSalesEnv(StoreRepository& stores, CurrencyRepository& currencies,
    const std::map<QString, QString>& terminals, const std::optional<QString>& localTerminalId)
{
    // With no store row the result is none, and no currencies or members are read.
    std::optional<StoreRow> store = stores.currentStore();
    if (!store)
        return std::nullopt;
    SalesEnv env;
    std::vector<QString> codes;
    for (const StoreCurrencyInfo& info : currencies.storeCurrencies())
        codes.push_back(info.storeCurrency.currencyCode);
    env.currencies = storeOrderOf(store->primaryCurrencyCode, codes);
    for (const MemberRow& member : stores.members(false))
        env.memberNames[member.userId] = member.name;
    env.terminalNames = terminals;
    env.localTerminalId = localTerminalId;
    // Moved last, since the primary code is still read from the row above.
    env.store = std::move(*store);
    return env;
}

} // namespace

const state::StreamProvider<std::optional<SalesEnv>> salesEnvProvider(
    [](state::Ref& ref, state::StreamSink<std::optional<SalesEnv>> sink) {
        std::shared_ptr<StoreRepository> stores = ref.watch(storeRepositoryProvider);
        std::shared_ptr<CurrencyRepository> currencies = ref.watch(currencyRepositoryProvider);
        const std::optional<QString> local = ref.watch(localTerminalIdProvider);
        // Read outside the watched query, so a renamed till shows only after the provider is built
        // again.
        std::map<QString, QString> terminals;
        for (const TerminalRow& row : stores->terminals())
            terminals[row.id] = row.name;
        std::shared_ptr<AppDatabase> database = ref.watch(appDatabaseProvider);
        // The table set names what leads to a new reading. If readSalesEnv comes to read a further
        // table, it has to be added here, or changes to it go unnoticed.
        auto watch = std::make_unique<WatchedQuery<std::optional<SalesEnv>>>(
            database->db(),
            TableSet { QStringLiteral("stores"), QStringLiteral("store_currencies"), QStringLiteral("currencies"),
                QStringLiteral("members") },
            [raw = stores.get(), rawCurrencies = currencies.get(), terminals, local] {
                return readSalesEnv(*raw, *rawCurrencies, terminals, local);
            },
            streamListener(sink));
        // The reader holds raw pointers to both repositories, so their owners are handed over
        // together with the watch and must live as long as it does.
        keepWatch(ref, std::move(watch), stores, currencies, database);
    },
    { .name = "salesEnvProvider", .autoDispose = true });

} // namespace tarlex::shifts
