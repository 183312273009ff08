/*
 * Joins the stored layout row with the trade's default to give the design in force. The setup
 * yields a profile, the profile a default design, and the stored JSON is laid over it; a change to
 * either recomputes the result. Saving and resetting only write the row, and the new design comes
 * back through the watch.
 */
#include "features/pos/state/pos_design_store.h"

#include "data/providers/kv_repository_provider.h"
#include "data/providers/watch_stream.h"
#include "data/repositories/kv_repository.h"
#include "features/pos/state/pos_setup_providers.h"

#include <memory>

namespace tarlex::pos {

namespace {

using Json = nlohmann::ordered_json;

// The trade of the setup in force, also while the setup reloads or after a failed load, so
// that the default design follows only a change of trade.
const state::Provider<const BusinessProfile*> posDesignProfileProvider(
    [](state::Ref& ref) -> const BusinessProfile* {
        const auto& setup = ref.watch(posSetupProvider);
        const std::optional<PosSetup>* value = setup.valueOrNull();
        // Two ways to have no trade: no setup value loaded yet, or a loaded value that holds no
        // setup.
        if (!value || !value->has_value())
            return nullptr;
        return (*value)->profile;
    },
    { .name = "posDesignProfileProvider", .autoDispose = true });

} // namespace

const state::StreamProvider<std::optional<Json>> posStoredDesignProvider(
    [](state::Ref& ref, state::StreamSink<std::optional<Json>> sink) {
        auto kv = ref.watch(kvRepositoryProvider);
        auto field = std::make_shared<KvJson>(*kv, kPosDesignKey);
        // The watch reads through the field, and the field through the repository.
        keepWatch(ref, field->watch(streamListener(sink)), field, kv);
    },
    { .name = "posStoredDesignProvider" });

const state::Provider<PosDesign> posDefaultDesignProvider(
    [](state::Ref& ref) {
        const BusinessProfile* profile = ref.watch(posDesignProfileProvider);
        return profile ? defaultDesignFor(*profile) : PosDesign::of(PosPreset::standard);
    },
    { .name = "posDefaultDesignProvider" });

const state::Provider<PosDesign> posDesignProvider(
    [](state::Ref& ref) {
        const PosDesign base = ref.watch(posDefaultDesignProvider);
        const auto& stored = ref.watch(posStoredDesignProvider);
        const std::optional<Json>* value = stored.valueOrNull();
        // Not read yet and nothing stored both give the default; posDesignReadyProvider tells them
        // apart.
        if (!value || !value->has_value())
            return base;
        return PosDesign::fromJson(**value, base);
    },
    { .name = "posDesignProvider" });

const state::Provider<bool> posDesignReadyProvider(
    [](state::Ref& ref) { return ref.watch(posStoredDesignProvider).hasValue(); },
    { .name = "posDesignReadyProvider" });

// toJson writes every field, so once a design is saved a change of trade no longer alters it,
// until the key is deleted.
void savePosDesign(KvRepository& kv, const std::optional<PosDesign>& design)
{
    KvJson field(kv, kPosDesignKey);
    field.set(design ? std::optional<Json>(design->toJson()) : std::nullopt);
}

void resetPosDesign(KvRepository& kv, const PosDesign& current, const PosDesign& defaultDesign)
{
    savePosDesign(kv, current.resetTo(defaultDesign));
}

} // namespace tarlex::pos
