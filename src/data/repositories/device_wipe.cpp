#include "data/repositories/device_wipe.h"

#include "data/db/app_database.h"
#include "data/db/database.h"
#include "data/db/table_access.h"
#include "data/repositories/onboarding_repository.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <memory>
#include <thread>

namespace tarlex {

namespace {

bool sharesFile(const QString& path)
{
    return !path.isEmpty() && path != QStringLiteral(":memory:") && !path.startsWith(QStringLiteral("file::memory:"));
}

} // namespace

void runDeviceWipe(AppDatabase& database, const DeviceWipe& wipe)
{
    Database& db = database.db();
    db.transaction([&] {
        wipeLocalData(database, wipe.keep);
        for (const auto& [key, value] : wipe.writeBack) {
            insert(db, KvEntriesTable(), KvEntriesCompanion::insert(key, value), InsertMode::insertOrUpdate);
        }
    });
}

void runOnWorkerConnection(
    AppDatabase& owner, std::function<void(AppDatabase&)> job, std::function<void(std::exception_ptr)> done)
{
    TableSet tables;
    for (const SchemaEntity& entity : AppDatabase::allSchemaEntities())
        if (entity.kind == SchemaEntity::Kind::table)
            tables.insert(entity.name);
    runOnWorkerConnection(owner, std::move(job), std::move(done), std::move(tables));
}

void runOnWorkerConnection(AppDatabase& owner, std::function<void(AppDatabase&)> job,
    std::function<void(std::exception_ptr)> done, std::set<QString> written)
{
    const QString path = owner.db().path();
    QCoreApplication* app = QCoreApplication::instance();
    if (!sharesFile(path) || !app) {
        std::exception_ptr error;
        try {
            job(owner);
        } catch (...) {
            error = std::current_exception();
        }
        if (done)
            done(error);
        return;
    }
    TableSet tables = std::move(written);
    // The answer travels through the application object; the owner's connection is the
    // program's one database and outlives it. Nothing is delivered once the program ends.
    AppDatabase* ownerDb = &owner;
    std::thread([path, job = std::move(job), done = std::move(done), tables, app = QPointer<QCoreApplication>(app),
                    ownerDb]() mutable {
        std::exception_ptr error;
        try {
            AppDatabase worker(Database::open(path));
            job(worker);
        } catch (...) {
            error = std::current_exception();
        }
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app.data(),
            [error, done = std::move(done), tables, ownerDb] {
                // The owner's watched reads and caches hear the worker's commits as their own,
                // a failed job's too: it may have committed steps before it failed.
                Database& db = ownerDb->db();
                db.transaction([&] { db.markWritten(tables); });
                if (done)
                    done(error);
            },
            Qt::QueuedConnection);
    }).detach();
}

void runDeviceWipeOnWorker(AppDatabase& owner, DeviceWipe wipe, std::function<void(std::exception_ptr)> done)
{
    runOnWorkerConnection(
        owner, [wipe = std::move(wipe)](AppDatabase& database) { runDeviceWipe(database, wipe); }, std::move(done));
}

} // namespace tarlex
