/*
 * Filters the store's members down to the owners who may approve, keeping their order.
 */
#include "features/orders/state/void_approvers.h"

#include "data/repositories/store_repository.h"

#include <utility>

namespace tarlex::approval {

std::vector<MemberRow> voidApprovers(StoreRepository& store)
{
    std::vector<MemberRow> approvers;
    for (MemberRow& member : store.members(true)) {
        if (!member.isActive || member.roleKey != QStringLiteral("OWNER"))
            continue;
        // An empty hash counts as no PIN, so such an owner passes only when marked withoutPin.
        if ((member.pinHash && !member.pinHash->isEmpty()) || member.withoutPin)
            approvers.push_back(std::move(member));
    }
    return approvers;
}

} // namespace tarlex::approval
