/*
 * Streams the store's member rows to the staff screens and tells from a row how that member signs
 * in.
 */
#include "features/staff/state/staff_members.h"

#include "data/providers/store_repository_provider.h"
#include "data/providers/watch_stream.h"
#include "data/repositories/store_repository.h"

namespace tarlex::staff {

const state::StreamProvider<std::vector<MemberRow>> staffMembersProvider(
    [](state::Ref& ref, state::StreamSink<std::vector<MemberRow>> sink) {
        std::shared_ptr<StoreRepository> store = ref.watch(storeRepositoryProvider);
        keepWatch(ref, store->watchMembers(streamListener(sink), false), store);
    },
    { .name = "staffMembersProvider", .autoDispose = true });

bool hasPin(const MemberRow& member)
{
    return member.pinHash && !member.pinHash->isEmpty();
}

bool signsInWithoutPin(const MemberRow& member)
{
    // A stored hash outweighs the flag: a row with both counts as signing in with a PIN. An empty
    // hash counts as none.
    return member.withoutPin && !hasPin(member);
}

} // namespace tarlex::staff
