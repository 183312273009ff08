/*
 * Supplies the sync screen with live waiting counts and device facts, and turns the counts into a
 * total and an ordered list. Each provider passes its watch to keepWatch together with the objects
 * the watch depends on.
 */
#include "features/sync/state/sync_providers.h"

#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/store_repository_provider.h"
#include "data/providers/watch_stream.h"
#include "data/sync/generated/sync_kinds.g.h"

#include <algorithm>

namespace tarlex::sync_screen {

const state::StreamProvider<KindCounts> syncPendingByKindProvider(
    [](state::Ref& ref, state::StreamSink<KindCounts> sink) {
        std::shared_ptr<OutboxDao> outbox = ref.watch(outboxDaoProvider);
        keepWatch(ref, outbox->watchPendingByKind(streamListener(sink)), outbox);
    },
    { .name = "syncPendingByKindProvider", .autoDispose = true });

const state::StreamProvider<SyncDeviceFacts> syncDeviceFactsProvider(
    [](state::Ref& ref, state::StreamSink<SyncDeviceFacts> sink) {
        std::shared_ptr<KvRepository> kv = ref.watch(kvRepositoryProvider);
        std::shared_ptr<StoreRepository> stores = ref.watch(storeRepositoryProvider);
        // The handler below borrows the repository through this plain pointer, so something else
        // must own it while the handler can run; `stores` goes to keepWatch for that.
        StoreRepository* storesRaw = stores.get();
        keepWatch(ref,
            kv->watch(QStringLiteral("deviceCode"),
                streamHandler<std::optional<QString>>(sink,
                    [sink, storesRaw](const std::optional<QString>& code) {
                        // The watch covers the device code alone. The invoice prefix is read
                        // afresh at each of its events, and stays empty when there is no current
                        // store.
                        SyncDeviceFacts facts { code, std::nullopt };
                        if (const std::optional<StoreRow> store = storesRaw->currentStore())
                            facts.invoicePrefix = store->invoicePrefix;
                        sink.add(facts);
                    })),
            kv, stores);
    },
    { .name = "syncDeviceFactsProvider", .autoDispose = true });

int64_t waitingTotal(const KindCounts& counts)
{
    int64_t total = 0;
    for (const auto& [kind, count] : counts)
        total += count;
    return total;
}

// Two passes: the fixed kinds in their order, then the rest in the order of `counts`. With brands
// 2, an unlisted kind 4 and orders 1, the result is orders 1, brands 2, then the unlisted kind 4.
KindCounts pendingRowsInOrder(const KindCounts& counts)
{
    static const SyncKind kOrder[] = { SyncKind::orders, SyncKind::voids, SyncKind::customerLedgerEntries,
        SyncKind::cashierShifts, SyncKind::stockMovements, SyncKind::customers, SyncKind::products,
        SyncKind::categories, SyncKind::brands, SyncKind::exchangeRates, SyncKind::members, SyncKind::memberPins,
        SyncKind::store, SyncKind::storeCurrencies, SyncKind::tableRounds, SyncKind::tableSettlements,
        SyncKind::kitchenDone, SyncKind::reservations, SyncKind::floorPlan };
    KindCounts rows;
    // A kind absent from the counts gives 0 and is then left out like one with no waiting rows.
    const auto countOf = [&](const QString& kind) -> int64_t {
        for (const auto& [k, n] : counts) {
            if (k == kind)
                return n;
        }
        return 0;
    };
    for (const SyncKind kind : kOrder) {
        const QString k = wireName(kind);
        if (const int64_t n = countOf(k); n > 0)
            rows.emplace_back(k, n);
    }
    // Keeps kinds that the fixed list lacks, such as stockLots and tableLineChanges, from
    // vanishing from the screen. The test against the list stops a fixed kind from appearing
    // twice.
    for (const auto& [k, n] : counts) {
        const bool fixed
            = std::any_of(std::begin(kOrder), std::end(kOrder), [&](SyncKind kind) { return k == wireName(kind); });
        if (!fixed && n > 0)
            rows.emplace_back(k, n);
    }
    return rows;
}

} // namespace tarlex::sync_screen
