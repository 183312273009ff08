#include "data/providers/database_health.h"

#include "core/support/on_worker.h"
#include "data/providers/data_providers.h"
#include "data/repositories/own_schema_objects.h"

#include <exception>

namespace tarlex {

namespace {

struct KeptCopy {
    std::optional<QString> path;
    std::optional<QString> error;
};

// Holds the connection's writes, then copies the file aside on the worker: nothing changes it
// while the copy is made.
void holdAndKeep(std::shared_ptr<AppDatabase> database, std::shared_ptr<AppClock> clock, DatabaseDamage damage,
    state::Completer<DatabaseHealth> done)
{
    try {
        database->db().holdWrites(QString::fromUtf8(kDamagedWriteHold));
    } catch (...) {
        // A connection that cannot even set the hold is past helping; the notice still shows.
    }
    const QString path = database->db().path();
    const QDateTime at = clock->now();
    onWorker(
        [path, at] {
            KeptCopy kept;
            try {
                kept.path = keepDamagedCopy(path, at);
            } catch (const std::exception& error) {
                kept.error = QString::fromUtf8(error.what());
            }
            return kept;
        },
        [damage, done](KeptCopy kept) {
            done.complete(DatabaseHealth { damage, kept.path, kept.error });
        });
}

} // namespace

const state::FutureProvider<DatabaseHealth> databaseHealthProvider(
    [](state::Ref& ref, state::Completer<DatabaseHealth> done) {
        std::shared_ptr<AppDatabase> database;
        std::shared_ptr<AppClock> clock;
        try {
            database = ref.watch(appDatabaseProvider);
            clock = ref.watch(appClockProvider);
        } catch (...) {
            done.fail(std::current_exception());
            return;
        }
        // Someone else's trigger or view is found as the restore finds it, before the pages.
        try {
            const QStringList foreign = foreignSchemaObjects(database->db());
            if (!foreign.isEmpty()) {
                DatabaseDamage damage;
                damage.findings = foreign.mid(0, kMaxDamageFindings);
                holdAndKeep(database, clock, std::move(damage), done);
                return;
            }
        } catch (...) {
            // A schema that cannot be read is the quick check's to report.
        }
        const QString path = database->db().path();
        onWorker([path] { return quickCheckFile(path); },
            [database, clock, done](std::optional<DatabaseDamage> damage) {
                if (!done.isActive())
                    return;
                if (!damage) {
                    done.complete(DatabaseHealth {});
                    return;
                }
                holdAndKeep(database, clock, std::move(*damage), done);
            });
    },
    { .name = "databaseHealthProvider" });

} // namespace tarlex
