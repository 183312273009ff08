#include "platform/printing/labels/label_settings_store.h"

#include "data/providers/kv_repository_provider.h"
#include "data/providers/watch_stream.h"
#include "data/repositories/kv_repository.h"

#include <memory>

namespace tarlex::labels {

const state::StreamProvider<LabelSettings> labelSettingsProvider(
    [](state::Ref& ref, state::StreamSink<LabelSettings> sink) {
        std::shared_ptr<KvRepository> kv = ref.watch(kvRepositoryProvider);
        keepWatch(ref,
            kv->preferences().labelSettings().watch(streamListener<std::optional<nlohmann::ordered_json>>(
                sink, [](const std::optional<nlohmann::ordered_json>& json) { return LabelSettings::fromJson(json); })),
            kv);
    },
    { .name = "labelSettingsProvider" });

LabelSettings loadLabelSettings(KvRepository& kv)
{
    return LabelSettings::fromJson(kv.preferences().labelSettings().get());
}

void saveLabelSettings(KvRepository& kv, const LabelSettings& settings)
{
    kv.preferences().labelSettings().set(settings.toJson());
}

LabelSettings updateLabelSettings(KvRepository& kv, const std::function<LabelSettings(LabelSettings)>& change)
{
    LabelSettings next = change(loadLabelSettings(kv));
    saveLabelSettings(kv, next);
    return next;
}

} // namespace tarlex::labels
