/*
 * Chains three providers: the store feeds a stream of decoded contacts, and the last provider
 * flattens that stream into a plain value. Its readers therefore handle neither a loading nor an
 * error state.
 */
#include "core/support/support_contact_providers.h"

#include "core/errors.h"

namespace tarlex {

const state::Provider<std::shared_ptr<KvWatch>> kvWatchProvider(
    [](state::Ref&) -> std::shared_ptr<KvWatch> {
        throw StateError(QStringLiteral("Kein Schlüsselwertspeicher eingerichtet"));
    },
    { .name = "kvWatchProvider" });

const state::StreamProvider<SupportContact> supportContactStreamProvider(
    [](state::Ref& ref, state::StreamSink<SupportContact> sink) {
        std::shared_ptr<KvWatch> store = ref.watch(kvWatchProvider);
        // The dispose callback below holds this pointer, which keeps the feed and its subscription
        // alive after this function returns; the listener carries its own copy of the sink.
        auto feed = std::make_shared<SupportContactFeed>(
            *store, [sink](const SupportContact& contact) { sink.add(contact); });
        // The store outlives the feed that watches it.
        ref.onDispose([feed, store] { feed->stop(); });
    },
    { .name = "supportContactStreamProvider" });

const state::Provider<SupportContact> supportContactProvider(
    [](state::Ref& ref) {
        const state::AsyncValue<SupportContact> value = ref.watch(supportContactStreamProvider);
        if (const SupportContact* contact = value.valueOrNull())
            return *contact;
        return SupportContact::defaultContact();
    },
    { .name = "supportContactProvider" });

} // namespace tarlex
