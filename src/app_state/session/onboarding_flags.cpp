/*
 * Turns two settings keys into live values, and combines one of them with the session to tell
 * whether a demo contact is still to be asked for. Both keys go through watchKey(), which differs
 * per key only in how it converts the stored text.
 */
#include "app_state/session/onboarding_flags.h"

#include "app_state/session/app_session.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/watch_stream.h"

namespace tarlex::app_state {

namespace {

// A watch of one settings key, handed to `sink` as `convert` makes it.
template <class T, class Convert>
void watchKey(state::Ref& ref, const char* key, state::StreamSink<T> sink, Convert convert)
{
    std::shared_ptr<KvRepository> kv = ref.watch(kvRepositoryProvider);
    keepWatch(ref, kv->watch(QString::fromLatin1(key), streamListener<std::optional<QString>>(sink, convert)), kv);
}

} // namespace

const state::StreamProvider<bool> startGuidePendingProvider(
    [](state::Ref& ref, state::StreamSink<bool> sink) {
        // Presence alone counts, so even an empty stored string means pending.
        watchKey(
            ref, "setup.guidePending", sink, [](const std::optional<QString>& value) { return value.has_value(); });
    },
    { .name = "startGuidePendingProvider" });

const state::StreamProvider<std::optional<QString>> demoContactAskedProvider(
    [](state::Ref& ref, state::StreamSink<std::optional<QString>> sink) {
        watchKey(ref, "demo.contactAsked", sink, [](const std::optional<QString>& value) { return value; });
    },
    { .name = "demoContactAskedProvider" });

const state::Provider<bool> demoContactPendingProvider(
    [](state::Ref& ref) {
        // Returning here keeps the settings key unwatched outside demo mode.
        if (!ref.watch(sessionProvider).isDemo())
            return false;
        const state::AsyncValue<std::optional<QString>> asked = ref.watch(demoContactAskedProvider);
        // Two separate questions: has the read delivered, and does the key exist. Still loading
        // gives false, delivered without a key gives true, delivered with a text gives false.
        return asked.hasValue() && !asked.value().has_value();
    },
    { .name = "demoContactPendingProvider" });

} // namespace tarlex::app_state
