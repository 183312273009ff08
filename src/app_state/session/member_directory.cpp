/*
 * Gives the frame the store's member list in rank order, either once or as a watch. Both ways read
 * through the store repository and pass the rows through the same sort, so a single read and a
 * watch order them alike.
 */
#include "app_state/session/member_directory.h"

#include "data/providers/store_repository_provider.h"
#include "data/repositories/store_repository.h"

#include <algorithm>

namespace tarlex::app_state {

namespace {

// CASHIER and any unknown role share the lowest rank, so a new role sorts among the cashiers until
// it gets a rank here.
int roleRank(const QString& role)
{
    if (role == QStringLiteral("OWNER"))
        return 3;
    if (role == QStringLiteral("MANAGER"))
        return 2;
    return 1;
}

class RepositoryMemberWatch final : public MemberWatch {
public:
    explicit RepositoryMemberWatch(std::unique_ptr<WatchedQuery<std::vector<MemberRow>>> query)
        : m_query(std::move(query))
    {
    }

private:
    // Holding the query ties its lifetime to this object: destroying the watch destroys the query.
    std::unique_ptr<WatchedQuery<std::vector<MemberRow>>> m_query;
};

class RepositoryMemberDirectory final : public MemberDirectory {
public:
    explicit RepositoryMemberDirectory(std::shared_ptr<StoreRepository> store)
        : m_store(std::move(store))
    {
    }

    std::vector<MemberRow> members(bool activeOnly) override { return ranked(m_store->members(activeOnly)); }

    std::unique_ptr<MemberWatch> watchMembers(bool activeOnly, Listener listener) override
    {
        // The ranking is the directory's own; due re-runs and failures pass on as they are.
        Listener ranking = listener;
        // The listener was copied before its onResult is moved out, so the copy keeps the other
        // callbacks while this wrapper calls the original one. An empty original is skipped.
        ranking.onResult = [result = std::move(listener.onResult)](const std::vector<MemberRow>& rows) {
            if (result)
                result(ranked(rows));
        };
        return std::make_unique<RepositoryMemberWatch>(m_store->watchMembers(std::move(ranking), activeOnly));
    }

private:
    // Names within a role compare by their UTF-16 code units, as every list of the frame does.
    static std::vector<MemberRow> ranked(std::vector<MemberRow> rows)
    {
        // The rows are taken by value, so the caller's list keeps its order.
        sortMembersByRank(rows);
        return rows;
    }

    std::shared_ptr<StoreRepository> m_store;
};

} // namespace

void sortMembersByRank(std::vector<MemberRow>& members)
{
    // Stable, so members with equal rank and name stay in the order the repository gave.
    std::stable_sort(members.begin(), members.end(), [](const MemberRow& a, const MemberRow& b) {
        const int rankA = roleRank(a.roleKey);
        const int rankB = roleRank(b.roleKey);
        // Higher rank comes first: cashier Anna, owner Zoe and manager Ben become Zoe, Ben, Anna.
        if (rankA != rankB)
            return rankA > rankB;
        // The comparison is case-sensitive, so "Zoe" comes before "anna".
        return QString::compare(a.name, b.name) < 0;
    });
}

std::shared_ptr<MemberDirectory> storeMemberDirectory(std::shared_ptr<StoreRepository> store)
{
    return std::make_shared<RepositoryMemberDirectory>(std::move(store));
}

const state::Provider<std::shared_ptr<MemberDirectory>> memberDirectoryProvider(
    [](state::Ref& ref) { return storeMemberDirectory(ref.watch(storeRepositoryProvider)); },
    { .name = "memberDirectoryProvider" });

} // namespace tarlex::app_state
