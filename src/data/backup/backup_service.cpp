/*
 * Writes backups on request and once a day by itself, and offers their state to the app as
 * providers. Both kinds first build a BackupRequest, which may wait for the app's version, and
 * then hand it to BackupFiles, which reports through a callback. One automatic run goes at a time,
 * and callers arriving meanwhile are queued on it. A callback may come after the service is gone,
 * so the steps that need its members first test a weak pointer; that test does not keep the
 * service alive, so callbacks must arrive on the thread that destroys it.
 */
#include "data/backup/backup_service.h"

#include "data/backup/backup_request.h"
#include "data/db/app_database.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/watch_stream.h"
#include "data/repositories/kv_repository.h"

#include <QCoreApplication>
#include <QFileSystemWatcher>
#include <QTimeZone>

namespace tarlex::backup {

namespace {

// 86,400,000 ms of elapsed time, not a change of calendar day.
constexpr qint64 kAutoIntervalMs = 24LL * 60 * 60 * 1000;

bool hasStore(AppDatabase& database)
{
    return !selectRows(database.db(), database.stores(), QStringLiteral("LIMIT 1")).empty();
}

} // namespace

// An absent mode compares unequal, so a device not set up yet gets false, as cloud and demo do.
bool autoBackupDefault(const std::optional<QString>& appMode)
{
    return appMode == QStringLiteral("offline");
}

BackupService::BackupService(Parts parts)
    : m_parts(std::move(parts))
    , m_lastExportAt(std::make_unique<KvDateTime>(*m_parts.kv, QString::fromLatin1(kLastExportAtKey)))
    , m_lastAutoAt(std::make_unique<KvDateTime>(*m_parts.kv, QString::fromLatin1(kLastAutoAtKey)))
{
    // The other methods call now without testing it, so it must be filled here.
    if (!m_parts.now)
        m_parts.now = [] { return QDateTime::currentDateTimeUtc(); };
}

BackupService::~BackupService()
{
    *m_alive = false;
}

void BackupService::request(bool includeImages, bool localImagesOnly, std::optional<QString> mode,
    std::function<void(std::shared_ptr<const BackupRequest>)> done)
{
    // The mode is fixed now, not when the version arrives, so a change in between does not reach
    // this request.
    if (!mode)
        mode = m_parts.kv->identity().appMode().get();
    auto make = [includeImages, localImagesOnly, mode, done = std::move(done)](const QString& version) {
        auto request = std::make_shared<BackupRequest>();
        request->includeImages = includeImages;
        request->localImagesOnly = localImagesOnly;
        request->mode = mode;
        request->appVersion = version;
        done(std::move(request));
    };
    // The version may come at once or later, so `done` can run before this method returns; callers
    // must have their state ready first. Without a source the version is empty.
    if (m_parts.appVersion)
        m_parts.appVersion(std::move(make));
    else
        make(QString());
}

void BackupService::exportFile(const QString& fileName, bool includeImages, ExportDone done)
{
    // Taken before the version is asked for, so the backup carries the moment of the request and
    // not of the writing.
    const QDateTime at = m_parts.now();
    std::weak_ptr<bool> alive = m_alive;
    request(includeImages, false, std::nullopt,
        [this, alive, fileName, at, done = std::move(done)](std::shared_ptr<const BackupRequest> request) {
            // A service that ended in the meantime drops the export, and `done` is not called.
            if (alive.expired())
                return;
            m_parts.files->writeExportFile(
                *m_parts.database, std::move(request), fileName, at, [done](QString path, std::exception_ptr error) {
                    // This callback holds only `done` and nothing of the service, so an export
                    // already being written still reports when the service has gone.
                    if (!done)
                        return;
                    if (error)
                        done(std::nullopt, error);
                    else
                        done(ExportedBackup { std::nullopt, path }, nullptr);
                });
        });
}

// exportFile does not call this: a written file counts as exported only when the caller says so.
// The time is stored first, so a failed write also records no activity.
void BackupService::markExported()
{
    m_lastExportAt->set(m_parts.now());
    if (m_parts.recordActivity)
        m_parts.recordActivity(QStringLiteral("backupExport"));
}

bool BackupService::autoEnabled()
{
    const std::optional<QString> stored = m_parts.kv->read(QString::fromLatin1(kAutoEnabledKey));
    if (stored == QStringLiteral("1"))
        return true;
    if (stored == QStringLiteral("0"))
        return false;
    // Any other stored value, or none, follows the app mode. A device whose user never chose thus
    // changes with its mode, while a stored choice stays.
    return autoBackupDefault(m_parts.kv->identity().appMode().get());
}

void BackupService::setAutoEnabled(bool on)
{
    m_parts.kv->write(QString::fromLatin1(kAutoEnabledKey), on ? QStringLiteral("1") : QStringLiteral("0"));
}

void BackupService::runAutoBackup(bool force, std::function<bool()> busy, AutoDone done)
{
    // A plain caller shares the result of the run in progress. A forced one cannot, because that
    // run may end without a backup when it is not due yet, so it waits for a run of its own.
    if (m_running) {
        (force ? m_running->forcedAfter : m_running->waiting).push_back(std::move(done));
        return;
    }
    // Set before autoBackup starts, since that can finish before it returns. The local copy keeps
    // the run's lists alive once finishAuto has cleared the member.
    m_running = std::make_shared<Running>();
    m_running->waiting.push_back(std::move(done));
    const std::shared_ptr<Running> running = m_running;
    try {
        autoBackup(
            force, std::move(busy), [this, running](std::optional<DeviceBackup> backup, std::exception_ptr error) {
                finishAuto(running, std::move(backup), error);
            });
    } catch (...) {
        // An exception thrown while starting reaches the waiting callers as an error; without this
        // m_running would stay set and later calls would queue for ever.
        finishAuto(running, std::nullopt, std::current_exception());
    }
}

void BackupService::finishAuto(
    const std::shared_ptr<Running>& running, std::optional<DeviceBackup> backup, std::exception_ptr error)
{
    // Cleared before the callbacks run, so that one of them may start a new run instead of joining
    // the finished one. The comparison spares a newer run.
    if (m_running == running)
        m_running.reset();
    for (const AutoDone& done : running->waiting) {
        if (done)
            done(backup, error);
    }
    if (running->forcedAfter.empty())
        return;
    // One further run serves all forced callers: two that arrived during the last run both get the
    // same new backup. If a callback above has already started another run, this request queues
    // behind it like any forced call.
    std::vector<AutoDone> after = std::move(running->forcedAfter);
    runAutoBackup(true, {}, [after = std::move(after)](std::optional<DeviceBackup> next, std::exception_ptr failed) {
        for (const AutoDone& done : after) {
            if (done)
                done(next, failed);
        }
    });
}

void BackupService::autoBackup(bool force, std::function<bool()> busy, AutoDone done)
{
    const std::optional<QString> mode = m_parts.kv->identity().appMode().get();
    // Forcing passes over the user's switch and the interval below, but not over a missing mode,
    // the demo or an absent store. Ending with neither backup nor error means that nothing was to
    // be done.
    if (!mode || *mode == u"demo" || (!force && !autoEnabled()) || !hasStore(*m_parts.database)) {
        done(std::nullopt, nullptr);
        return;
    }
    // After a backup at 10:00, a call at 09:59 the next day finds 86,340,000 ms and stops, while
    // one at 10:00 goes on. No stored time, as after a restore, counts as due.
    const std::optional<QDateTime> last = m_lastAutoAt->get();
    // One reading serves the interval test, the backup's time and the stored time, so they cannot
    // drift apart while the file is written.
    const QDateTime now = m_parts.now();
    // A clock set back before the last backup waits until it passes that time by a day.
    if (!force && last && now.toMSecsSinceEpoch() - last->toMSecsSinceEpoch() < kAutoIntervalMs) {
        done(std::nullopt, nullptr);
        return;
    }
    std::weak_ptr<bool> alive = m_alive;
    request(true, true, mode,
        [this, alive, now, busy = std::move(busy), done = std::move(done)](
            std::shared_ptr<const BackupRequest> request) {
            if (alive.expired())
                return;
            // Asked just before the writing, because the wait for the version may have let work
            // begin. Nothing is stored, so the next call tries again.
            if (busy && busy()) {
                done(std::nullopt, nullptr);
                return;
            }
            m_parts.files->writeAutoBackup(*m_parts.database, std::move(request), now,
                [this, alive, now, done](DeviceBackup backup, std::exception_ptr error) {
                    if (alive.expired())
                        return;
                    if (error) {
                        done(std::nullopt, error);
                        return;
                    }
                    // The time is stored only once the file is written: after a failed backup the
                    // next call is still due.
                    try {
                        m_lastAutoAt->set(now);
                    } catch (...) {
                        done(std::nullopt, std::current_exception());
                        return;
                    }
                    // Outside the try, so an exception from a caller's callback is not taken for a
                    // failure to store the time.
                    done(std::move(backup), nullptr);
                });
        });
}

const state::Provider<std::shared_ptr<BackupService>> backupServiceProvider(
    [](state::Ref& ref) {
        BackupService::Parts parts;
        parts.database = ref.watch(appDatabaseProvider);
        parts.kv = ref.watch(kvRepositoryProvider);
        parts.files = ref.watch(backupFilesProvider);
        // The version the application was built with, with its build number when it has one.
        parts.appVersion = [](std::function<void(QString)> done) { done(QCoreApplication::applicationVersion()); };
        return std::make_shared<BackupService>(std::move(parts));
    },
    { .name = "backupServiceProvider" });

const state::StreamProvider<std::optional<QDateTime>> lastExportAtProvider(
    [](state::Ref& ref, state::StreamSink<std::optional<QDateTime>> sink) {
        std::shared_ptr<BackupService> service = ref.watch(backupServiceProvider);
        keepWatch(ref, service->lastExportAt().watch(streamListener(sink)), service);
    },
    { .name = "lastExportAtProvider", .autoDispose = true });

const state::StreamProvider<bool> autoBackupEnabledProvider(
    [](state::Ref& ref, state::StreamSink<bool> sink) {
        std::shared_ptr<BackupService> service = ref.watch(backupServiceProvider);
        // The listener ignores the raw value it is given, since an absent one stands for the
        // mode's default, and asks autoEnabled() instead. The weak pointer keeps the listener
        // itself from prolonging the service's life.
        std::weak_ptr<BackupService> weak = service;
        keepWatch(ref,
            service->kv().watch(QString::fromLatin1(kAutoEnabledKey),
                streamHandler<std::optional<QString>>(sink,
                    [sink, weak](const std::optional<QString>&) {
                        if (const std::shared_ptr<BackupService> alive = weak.lock())
                            sink.add(alive->autoEnabled());
                    })),
            service);
    },
    { .name = "autoBackupEnabledProvider", .autoDispose = true });

const state::FutureProvider<std::vector<DeviceBackup>> deviceBackupsProvider(
    [](state::Ref& ref, state::Completer<std::vector<DeviceBackup>> done) {
        std::shared_ptr<BackupFiles> files = ref.watch(backupFilesProvider);
        // The list follows the folder, whatever put a file there or took it away: the automatic
        // backups of the service, "Back up now", a copy by hand.
        const QString folder = QCoreApplication::instance() ? files->autoBackupFolder() : QString();
        // Without an application object there is no folder to watch; the list is still read once
        // below.
        if (!folder.isEmpty()) {
            auto* watcher = new QFileSystemWatcher(QStringList { folder });
            // Invalidating runs this whole function again, with a new watcher and a new list. The
            // handler holds `ref` by reference, so it must be disconnected when the provider is
            // disposed of.
            QObject::connect(watcher, &QFileSystemWatcher::directoryChanged, watcher,
                [&ref](const QString&) { ref.invalidateSelf(); });
            ref.onDispose([watcher] {
                // Disposal may run inside the watcher's own signal: it goes once that is over.
                QObject::disconnect(watcher, nullptr, nullptr, nullptr);
                watcher->deleteLater();
            });
        }
        // Listed after the watcher is in place, so a file arriving between the two steps is
        // signalled and not missed.
        try {
            done.complete(files->listAutoBackups());
        } catch (...) {
            done.fail(std::current_exception());
        }
    },
    { .name = "deviceBackupsProvider", .autoDispose = true });

} // namespace tarlex::backup
