#include "features/onboarding/state/demo_state.h"

#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "data/providers/kv_repository_provider.h"
#include "data/repositories/kv_repository.h"

namespace tarlex::onboarding {

namespace {

const QString kDemoAppMode = QStringLiteral("demo");

} // namespace

const state::FutureProvider<bool> demoActiveProvider(
    [](state::Ref& ref, state::Completer<bool> done) {
        if (!ref.watch(app_state::sessionProvider).isDemo()) {
            done.complete(false);
            return;
        }
        done.complete(ref.read(kvRepositoryProvider)->identity().appMode().get() == kDemoAppMode);
    },
    { .name = "demoActiveProvider", .autoDispose = true });

bool watchDemoActive(state::Ref& ref)
{
    const state::AsyncValue<bool> active = ref.watch(demoActiveProvider);
    return active.hasValue() && !active.hasError() && active.value();
}

DemoKept readDemoKept(state::ProviderContainer& container)
{
    KvRepository& kv = *container.read(kvRepositoryProvider);
    return { kv.read(QStringLiteral("demo.businessType")),
        DemoContactDraft::decode(kv.read(QStringLiteral("demo.contact"))), kv.read(QStringLiteral("demo.id")) };
}

} // namespace tarlex::onboarding
