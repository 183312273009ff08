/*
 * Feeds each result of the sync issue watch into the provider's stream and holds the database
 * until disposal, when the watch is let go first.
 */
#include "data/providers/sync_issues_provider.h"

#include "data/providers/data_providers.h"
#include "data/providers/watch_stream.h"

namespace tarlex {

const state::StreamProvider<SyncIssueList> syncIssuesProvider(
    [](state::Ref& ref, state::StreamSink<SyncIssueList> sink) {
        std::shared_ptr<AppDatabase> database = ref.watch(appDatabaseProvider);
        keepWatch(ref, watchSyncIssues(*database, streamListener(sink)), database);
    },
    { .name = "syncIssuesProvider", .autoDispose = true });

} // namespace tarlex
