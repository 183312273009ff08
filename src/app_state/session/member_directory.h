#pragma once

// The members of the store as the frame reads them: the lock screen's list, the session
// guard's watch of the signed-in member's row. A narrow read-only seam over the store
// repository; tests replace it.

#include "core/state/provider.h"
#include "data/db/generated/store_tables.g.h"
#include "data/db/watched_query.h"

#include <functional>
#include <memory>
#include <vector>

namespace tarlex {
class StoreRepository;
}

namespace tarlex::app_state {

// Owners, then managers, then the other roles, by name within each role.
void sortMembersByRank(std::vector<MemberRow>& members);

class MemberWatch {
public:
    virtual ~MemberWatch() = default;
};

class MemberDirectory {
public:
    using Listener = WatchListener<std::vector<MemberRow>>;
    virtual ~MemberDirectory() = default;

    virtual std::vector<MemberRow> members(bool activeOnly) = 0;
    // The list now, then again after each change; stops when the watch is destroyed.
    virtual std::unique_ptr<MemberWatch> watchMembers(bool activeOnly, Listener listener) = 0;
};

// Reads the members through the store repository.
std::shared_ptr<MemberDirectory> storeMemberDirectory(std::shared_ptr<StoreRepository> store);

extern const state::Provider<std::shared_ptr<MemberDirectory>> memberDirectoryProvider;

} // namespace tarlex::app_state
