#include "data/providers/data_providers.h"

#include "data/db/wal_checkpointer.h"
#include "data/providers/database_health.h"
#include "data/providers/watch_stream.h"
#include "data/repositories/own_schema_objects.h"

namespace tarlex {

const state::Provider<QString> databasePathProvider(
    [](state::Ref&) { return AppDatabase::defaultPath(); }, { .name = "databasePathProvider" });

const state::Provider<std::shared_ptr<AppDatabase>> appDatabaseProvider(
    [](state::Ref& ref) {
        // The program's clock (corrected by the server's offset) dates what an upgrade writes.
        const std::shared_ptr<AppClock> clock = ref.watch(appClockProvider);
        std::unique_ptr<AppDatabase> opened
            = AppDatabase::open(ref.watch(databasePathProvider), { .clock = clock.get() });
        // A trigger or view someone else planted in the file would run on the program's own
        // writes: the file takes none from the start, and the file check tells the owner and
        // keeps a copy of it as it was found (databaseHealthProvider).
        if (!foreignSchemaObjects(opened->db()).isEmpty())
            opened->db().holdWrites(QString::fromUtf8(kDamagedWriteHold));
        // The sale's commit syncs its own pages only; copying the log into the file happens
        // beside it. The checkpointer goes before the connection it serves.
        std::shared_ptr<WalCheckpointer> checkpoints = WalCheckpointer::takeOver(opened->db());
        // The screens' connection: a write of theirs that waits for the lock holds the window.
        opened->db().waitInPlaceHoldsTheInterface();
        std::shared_ptr<AppDatabase> db(opened.release(), [checkpoints](AppDatabase* database) mutable {
            checkpoints.reset();
            delete database;
        });
        // No derived data is made here, the repositories' indexes neither: a file that lacks them
        // (restored, copied, from an earlier version) gets them after the first screen, on the
        // worker (productSearchIndexBuildProvider), and every query answers the same meanwhile.
        return db;
    },
    { .name = "appDatabaseProvider" });

const state::Provider<std::shared_ptr<SideWriter>> sideWriterProvider(
    [](state::Ref& ref) {
        std::shared_ptr<AppDatabase> db = ref.watch(appDatabaseProvider);
        // The writer announces on the connection: its deleter keeps it until the writer is gone.
        SideWriter* writer = new SideWriter(*db);
        return std::shared_ptr<SideWriter>(writer, [db](SideWriter* p) { delete p; });
    },
    { .name = "sideWriterProvider" });

const state::Provider<std::shared_ptr<AppClock>> appClockProvider(
    [](state::Ref&) { return std::make_shared<AppClock>(); }, { .name = "appClockProvider" });

const state::StateProvider<int64_t> storeDayTurnsProvider(
    [](state::Ref&) { return int64_t { 0 }; }, { .name = "storeDayTurnsProvider" });

const state::Provider<std::shared_ptr<SessionActor>> sessionActorProvider(
    [](state::Ref&) { return std::make_shared<SessionActor>(); }, { .name = "sessionActorProvider" });

const state::Provider<std::shared_ptr<OutboxDao>> outboxDaoProvider(
    [](state::Ref& ref) {
        std::shared_ptr<AppDatabase> db = ref.watch(appDatabaseProvider);
        std::shared_ptr<SessionActor> actor = ref.watch(sessionActorProvider);
        std::shared_ptr<AppClock> clock = ref.watch(appClockProvider);
        // The DAO holds references; its deleter keeps what they point at alive with it.
        OutboxDao* dao = new OutboxDao(*db, *actor, *clock);
        return std::shared_ptr<OutboxDao>(dao, [db, actor, clock](OutboxDao* p) { delete p; });
    },
    { .name = "outboxDaoProvider" });

const state::Provider<std::shared_ptr<SyncStore>> syncStoreProvider(
    [](state::Ref& ref) {
        std::shared_ptr<AppDatabase> db = ref.watch(appDatabaseProvider);
        std::shared_ptr<OutboxDao> outbox = ref.watch(outboxDaoProvider);
        std::shared_ptr<AppClock> clock = ref.watch(appClockProvider);
        // The store holds references; its deleter keeps what they point at alive with it.
        SyncStore* store = new SyncStore(*db, *outbox, *clock);
        return std::shared_ptr<SyncStore>(store, [db, outbox, clock](SyncStore* p) { delete p; });
    },
    { .name = "syncStoreProvider" });

const state::StreamProvider<int64_t> pendingOutboxCountProvider(
    [](state::Ref& ref, state::StreamSink<int64_t> sink) {
        std::shared_ptr<OutboxDao> outbox = ref.watch(outboxDaoProvider);
        keepWatch(ref, outbox->watchPending(streamListener(sink)), outbox);
    },
    { .name = "pendingOutboxCountProvider" });

} // namespace tarlex
