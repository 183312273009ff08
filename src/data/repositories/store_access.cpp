/*
 * Gives the store's writers one right check that throws on refusal and one lookup of the stored
 * store row.
 */
#include "data/repositories/store_access.h"

#include "data/db/table_access.h"

namespace tarlex {

void requireStoreRight(const RepoContext& context, const QString& permission, const std::optional<Actor>& actingFor)
{
    // Any answer other than Access::allowed throws, so callers check before they write.
    if (context.access(permission, actingFor) != Access::allowed)
        throw MemberException(kForbidden);
}

std::optional<StoreRow> currentStoreOf(AppDatabase& database)
{
    std::vector<StoreRow> rows = selectRows(database.db(), database.stores(), QStringLiteral("LIMIT 1"));
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

} // namespace tarlex
