#include "data/providers/database_health.h"

#include "data/providers/data_providers.h"

#include <QCoreApplication>
#include <QPointer>

#include <exception>
#include <thread>

namespace tarlex {

namespace {

// Runs `work` on a thread of its own and `then` with its result on the application's thread;
// both at once on this thread when there is no application (a tool without an event loop).
template <class Result> void onWorker(std::function<Result()> work, std::function<void(Result)> then)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) {
        then(work());
        return;
    }
    QPointer<QCoreApplication> target(application);
    std::thread([work = std::move(work), then = std::move(then), target]() mutable {
        Result result = work();
        if (target)
            QMetaObject::invokeMethod(
                target.data(),
                [then = std::move(then), result = std::move(result)]() mutable { then(std::move(result)); },
                Qt::QueuedConnection);
    }).detach();
}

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
    onWorker<KeptCopy>(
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
        const QString path = database->db().path();
        onWorker<std::optional<DatabaseDamage>>([path] { return quickCheckFile(path); },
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
