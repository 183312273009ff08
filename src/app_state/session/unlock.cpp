/*
 * Signs a member in by writing three providers from one member row, so the baseline, the last user
 * and the session describe the same row.
 */
#include "app_state/session/unlock.h"

#include "core/state/provider_container.h"

namespace tarlex::app_state {

MemberBaseline baselineOf(const MemberRow& member)
{
    return { member.userId, member.pinHash, member.withoutPin };
}

SessionUser sessionUserOf(const MemberRow& member)
{
    return { member.userId, member.name, member.roleKey };
}

const state::StateProvider<std::optional<MemberBaseline>> unlockBaselineProvider(
    [](state::Ref&) { return std::optional<MemberBaseline>(); }, { .name = "unlockBaselineProvider" });

void unlockMember(state::ProviderContainer& container, const MemberRow& member)
{
    // The baseline goes first, so whatever reacts to the unlock already finds the row it has to
    // compare against.
    container.notifier(unlockBaselineProvider).set(baselineOf(member));
    container.notifier(lastUserProvider).set(member.userId);
    container.notifier(sessionProvider).unlock(sessionUserOf(member));
}

} // namespace tarlex::app_state
