#pragma once

// The store's members as the staff screens list them.

#include "core/state/async_provider.h"
#include "data/db/generated/store_tables.g.h"

#include <vector>

namespace tarlex::staff {

// Every member, active and deactivated, in the repository's order, after each change of the
// members table; dropped when nothing watches it.
extern const state::StreamProvider<std::vector<MemberRow>> staffMembersProvider;

// A PIN hash is stored for the member.
bool hasPin(const MemberRow& member);
// The member signs in by tapping the name: the without-PIN flag is set and no PIN hash is
// stored.
bool signsInWithoutPin(const MemberRow& member);

} // namespace tarlex::staff
