#pragma once

// The data layer's long-lived objects, made once on first use and kept until the state
// container is disposed: the database, the clock, the session actor, the outbox and the
// count of changes still to be pushed. Nothing invalidates them, so a user of one never
// sees another database or clock. Each repository has its provider beside this one, in a
// header of its own (order_repository_provider.h, ...), so that a screen pulls in only the
// repositories it reads.

#include "core/state/async_provider.h"
#include "core/state/notifier_provider.h"
#include "core/state/provider.h"
#include "core/time/app_clock.h"
#include "data/db/app_database.h"
#include "data/db/side_writer.h"
#include "data/sync/outbox_dao.h"
#include "data/sync/session_actor.h"
#include "data/sync/sync_store.h"

#include <memory>

namespace tarlex {

// The database file; "tarlex.sqlite" in the application's data directory (tests override it).
extern const state::Provider<QString> databasePathProvider;
// The one database; closed when the container is disposed (once the last user lets go).
extern const state::Provider<std::shared_ptr<AppDatabase>> appDatabaseProvider;
// The writes kept off the interface thread (the till's sales), on a connection of their own to
// the one database; their answers come back on the interface thread after their tables were
// announced on its connection. Its end waits for the writes under way and hands their answers.
extern const state::Provider<std::shared_ptr<SideWriter>> sideWriterProvider;
// The one corrected clock: the system clock and a stopwatch started at creation, no offset.
extern const state::Provider<std::shared_ptr<AppClock>> appClockProvider;
// How often the store's day has turned while the program ran: bumped by the one day tick
// (app_state::storeDayTickProvider) at the store's midnight. Whatever keys on the store's day
// watches it beside the clock, for the clock itself never tells that time went on.
extern const state::StateProvider<int64_t> storeDayTurnsProvider;
// Who the outbox marks changes for; set by unlock, cleared by a session reset.
extern const state::Provider<std::shared_ptr<SessionActor>> sessionActorProvider;
extern const state::Provider<std::shared_ptr<OutboxDao>> outboxDaoProvider;
// The push packager and pull applier over the one database, outbox and clock.
extern const state::Provider<std::shared_ptr<SyncStore>> syncStoreProvider;
// The number of outbox rows waiting to be pushed (not rejected), after every outbox change.
extern const state::StreamProvider<int64_t> pendingOutboxCountProvider;

} // namespace tarlex
