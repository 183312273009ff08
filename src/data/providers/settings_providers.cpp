/*
 * Turns watched reads into provider values: the streams here hand a listener on their sink to a
 * repository, a key-value field or the database, and keep the returned watch together with its
 * owner until they are disposed. The rate history queries the database directly, while the other
 * currency reads go through the currency repository. The device facts are one read instead of a
 * watch, for which the stored invoice text is parsed strictly, and the update channel is a
 * constant.
 */
#include "data/providers/settings_providers.h"
#include "data/providers/currency_repository_provider.h"

#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/store_repository_provider.h"
#include "data/providers/watch_stream.h"

#include <charconv>

namespace tarlex {

namespace {

// One body for both currency providers, which differ only in the flag. The repository is held
// along with the watch, so it stays alive while the watch runs.
void followStoreCurrencies(
    state::Ref& ref, state::StreamSink<std::vector<StoreCurrencyInfo>> sink, bool includeInactive)
{
    followWatch(ref, ref.watch(currencyRepositoryProvider), std::move(sink),
        [includeInactive](CurrencyRepository& repository, WatchListener<std::vector<StoreCurrencyInfo>> listener) {
            return repository.watchStoreCurrencies(std::move(listener), includeInactive);
        });
}

} // namespace

const state::StreamProvider<std::vector<StoreCurrencyInfo>> storeCurrenciesProvider(
    [](state::Ref& ref, state::StreamSink<std::vector<StoreCurrencyInfo>> sink) {
        followStoreCurrencies(ref, std::move(sink), false);
    },
    { .name = "storeCurrenciesProvider", .autoDispose = true });

const state::StreamProvider<std::vector<StoreCurrencyInfo>> allStoreCurrenciesProvider(
    [](state::Ref& ref, state::StreamSink<std::vector<StoreCurrencyInfo>> sink) {
        followStoreCurrencies(ref, std::move(sink), true);
    },
    { .name = "allStoreCurrenciesProvider", .autoDispose = true });

const state::StreamProviderFamily<std::optional<ExchangeRateRow>, CurrencyPair> currentRateProvider(
    [](state::Ref& ref, const CurrencyPair& pair, state::StreamSink<std::optional<ExchangeRateRow>> sink) {
        followWatch(ref, ref.watch(currencyRepositoryProvider), std::move(sink),
            [pair](CurrencyRepository& repository, WatchListener<std::optional<ExchangeRateRow>> listener) {
                return repository.watchCurrentRate(pair.first, pair.second, std::move(listener));
            });
    },
    { .name = "currentRateProvider", .autoDispose = true });

const state::StreamProviderFamily<std::vector<ExchangeRateRow>, CurrencyPair> rateHistoryProvider(
    [](state::Ref& ref, const CurrencyPair& pair, state::StreamSink<std::vector<ExchangeRateRow>> sink) {
        std::shared_ptr<AppDatabase> app = ref.watch(appDatabaseProvider);
        // The placeholders take the base code and then the quote code. The id breaks ties, so that
        // rates of equal time keep one order and the cut at 12 is definite. Nothing compares the
        // time with now, so a rate that starts later is listed too.
        keepWatch(ref,
            watchRows(app->db(), app->exchangeRates(),
                QStringLiteral("WHERE \"base_code\" = ? AND \"quote_code\" = ? "
                               "ORDER BY \"effective_from\" DESC, \"id\" DESC LIMIT 12"),
                { pair.first, pair.second }, streamListener(sink)),
            app);
    },
    { .name = "rateHistoryProvider", .autoDispose = true });

const state::StreamProvider<QHash<QString, QString>> memberNamesProvider(
    [](state::Ref& ref, state::StreamSink<QHash<QString, QString>> sink) {
        // The result type is spelled out because no parameter of followWatch could deduce it; the
        // stream's own type is the hash that the map makes.
        followWatch<std::vector<MemberRow>>(
            ref, ref.watch(storeRepositoryProvider), std::move(sink),
            [](const std::vector<MemberRow>& members) {
                QHash<QString, QString> names;
                for (const MemberRow& member : members) {
                    names.insert(member.userId, member.name);
                }
                return names;
            },
            [](StoreRepository& stores, WatchListener<std::vector<MemberRow>> listener) {
                return stores.watchMembers(std::move(listener), false);
            });
    },
    { .name = "memberNamesProvider", .autoDispose = true });

const state::StreamProvider<std::optional<QString>> deviceProfileProvider(
    [](state::Ref& ref, state::StreamSink<std::optional<QString>> sink) {
        std::shared_ptr<KvRepository> kv = ref.watch(kvRepositoryProvider);
        keepWatch(ref, kv->identity().deviceProfile().watch(streamListener(sink)), kv);
    },
    { .name = "deviceProfileProvider", .autoDispose = true });

int64_t invoiceSeqOf(const std::optional<QString>& stored)
{
    if (!stored) {
        return 0;
    }
    const QByteArray text = stored->toLatin1();
    // toLatin1 may drop or replace characters it cannot represent. The size check keeps a text
    // that lost some from passing as the digits that are left.
    if (stored->isEmpty() || text.size() != stored->size()) {
        return 0;
    }
    int64_t value = 0;
    const char* end = text.constData() + text.size();
    const auto [at, error] = std::from_chars(text.constData(), end, value);
    // The whole text must be the number: "42" gives 42, while "42a" stops early and gives 0. So do
    // " 42" and "+42", which from_chars does not accept, and a number too large for 64 bits. A
    // minus sign is read: "-5" gives -5.
    return error == std::errc() && at == end ? value : 0;
}

const state::FutureProvider<DeviceFacts> deviceFactsProvider(
    [](state::Ref& ref, state::Completer<DeviceFacts> done) {
        std::shared_ptr<KvRepository> kv = ref.watch(kvRepositoryProvider);
        // Both facts are read right here, so the future is complete when this body returns.
        done.complete(
            DeviceFacts { kv->identity().deviceCode().get(), invoiceSeqOf(kv->read(QStringLiteral("invoiceSeq"))) });
    },
    { .name = "deviceFactsProvider", .autoDispose = true });

const state::Provider<QString> updateChannelProvider(
    [](state::Ref&) { return QStringLiteral("stable"); }, { .name = "updateChannelProvider" });

} // namespace tarlex
