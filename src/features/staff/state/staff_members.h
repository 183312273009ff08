#pragma once

// The store's members as the staff screens list them.

#include "core/state/async_provider.h"
#include "data/db/generated/store_tables.g.h"

#include <vector>

namespace tarlex::staff {

// Every member, active and deactivated, in the repository's order, after each change of the
// members table; dropped when nothing watches it.
extern const state::StreamProvider<std::vector<MemberRow>> staffMembersProvider;

} // namespace tarlex::staff
