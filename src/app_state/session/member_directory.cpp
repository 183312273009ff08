#include "app_state/session/member_directory.h"

#include "data/db/app_database.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"

#include <algorithm>

namespace tarlex::app {

namespace {

int roleRank(const QString& role)
{
    if (role == QStringLiteral("OWNER"))
        return 3;
    if (role == QStringLiteral("MANAGER"))
        return 2;
    return 1;
}

class TableMemberWatch final : public MemberWatch {
public:
    explicit TableMemberWatch(std::unique_ptr<WatchedQuery<std::vector<MemberRow>>> query)
        : m_query(std::move(query))
    {
    }

private:
    std::unique_ptr<WatchedQuery<std::vector<MemberRow>>> m_query;
};

class DatabaseMemberDirectory final : public MemberDirectory {
public:
    explicit DatabaseMemberDirectory(std::shared_ptr<AppDatabase> database)
        : m_database(std::move(database))
    {
    }

    std::vector<MemberRow> members(bool activeOnly) override { return read(*m_database, activeOnly); }

    std::unique_ptr<MemberWatch> watchMembers(bool activeOnly, Listener listener) override
    {
        AppDatabase* database = m_database.get();
        auto query = std::make_unique<WatchedQuery<std::vector<MemberRow>>>(
            database->db(), TableSet { QStringLiteral("members") },
            [database, activeOnly] { return read(*database, activeOnly); }, std::move(listener));
        return std::make_unique<TableMemberWatch>(std::move(query));
    }

private:
    static std::vector<MemberRow> read(AppDatabase& database, bool activeOnly)
    {
        std::vector<MemberRow> rows = activeOnly
            ? selectRows(database.db(), database.members(), QStringLiteral("WHERE \"is_active\" = 1"))
            : selectRows(database.db(), database.members());
        sortMembersByRank(rows);
        return rows;
    }

    std::shared_ptr<AppDatabase> m_database;
};

} // namespace

void sortMembersByRank(std::vector<MemberRow>& members)
{
    std::stable_sort(members.begin(), members.end(), [](const MemberRow& a, const MemberRow& b) {
        const int rankA = roleRank(a.roleKey);
        const int rankB = roleRank(b.roleKey);
        if (rankA != rankB)
            return rankA > rankB;
        return QString::compare(a.name, b.name) < 0;
    });
}

std::shared_ptr<MemberDirectory> databaseMemberDirectory(std::shared_ptr<AppDatabase> database)
{
    return std::make_shared<DatabaseMemberDirectory>(std::move(database));
}

const state::Provider<std::shared_ptr<MemberDirectory>> memberDirectoryProvider(
    [](state::Ref& ref) { return databaseMemberDirectory(ref.watch(appDatabaseProvider)); },
    { .name = "memberDirectoryProvider" });

} // namespace tarlex::app
