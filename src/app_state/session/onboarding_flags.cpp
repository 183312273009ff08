#include "app_state/session/onboarding_flags.h"

#include "data/providers/data_providers.h"

namespace tarlex::app {

const state::StreamProvider<bool> startGuidePendingProvider(
    [](state::Ref& ref, state::StreamSink<bool> sink) {
        std::shared_ptr<KvRepository> kv = ref.watch(kvRepositoryProvider);
        std::shared_ptr<WatchedQuery<std::optional<QString>>> watch = kv->watch(QStringLiteral("setup.guidePending"),
            [sink](const std::optional<QString>& value) { sink.add(value.has_value()); });
        ref.onDispose([watch, kv]() mutable {
            watch.reset();
            kv.reset();
        });
    },
    { .name = "startGuidePendingProvider" });

const state::StateProvider<bool> demoContactPendingProvider(
    [](state::Ref&) { return false; }, { .name = "demoContactPendingProvider" });

} // namespace tarlex::app
