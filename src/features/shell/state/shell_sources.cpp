#include "features/shell/state/shell_sources.h"

#include "app_state/session/app_session.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/watch_stream.h"
#include "data/repositories/kv_repository.h"

namespace tarlex::shell {

const state::StreamProvider<std::optional<QString>> deviceProfileProvider(
    [](state::Ref& ref, state::StreamSink<std::optional<QString>> sink) {
        std::shared_ptr<KvRepository> kv = ref.watch(kvRepositoryProvider);
        keepWatch(ref, kv->identity().deviceProfile().watch(streamListener(sink)), kv);
    },
    { .name = "deviceProfileProvider", .autoDispose = true });

const state::Provider<bool> payrollAvailableProvider(
    [](state::Ref& ref) {
        if (!ref.watch(app_state::canProvider(QStringLiteral("payroll.manage")))) {
            return false;
        }
        // Salaries are the owner's business: a device whose profile has not loaded, or was
        // never set, is not taken for the owner's device (the reports, in contrast, count such
        // a device as keeping cost prices, since only a till profile hides them).
        const state::AsyncValue<std::optional<QString>> profile = ref.watch(deviceProfileProvider);
        return profile.hasValue() && profile.value() == QStringLiteral("owner");
    },
    { .name = "payrollAvailableProvider", .autoDispose = true });

} // namespace tarlex::shell
