// What the benchmarks that run the whole composition (host::TarlexApp, as main() builds it) ask
// of it: where its router stands and a member of its shop to sign in.
#pragma once

#include "app_state/router/router.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "host/app_root.h"

#include <QString>

namespace tarlex::bench {

// The path the program's router shows now.
inline QString at(host::TarlexApp& app)
{
    return app.router().currentLocation().path();
}

// The member of the shop with the user id `id`, read from the program's database.
inline MemberRow memberOf(host::TarlexApp& app, const QString& id)
{
    AppDatabase& db = *app.container().read(appDatabaseProvider);
    return selectRows(db.db(), db.members(), QStringLiteral("WHERE \"user_id\" = ?"), { id }).at(0);
}

} // namespace tarlex::bench
