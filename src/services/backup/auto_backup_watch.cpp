/*
 * Starts automatic backups on three occasions: some time after the watch is built, when the app
 * comes back to the front, and when a cashier shift is closed. All three go through one closure,
 * which gives way to a busy till or a running restore and hands the backup service a check to ask
 * again later. The closures hold the shared watch state only weakly, and disposing the provider
 * marks it as gone and takes the triggers down.
 */
#include "services/backup/auto_backup_watch.h"

#include "app_state/session/app_session.h"
#include "app_state/timer/app_timer.h"
#include "core/errors.h"
#include "data/backup/backup_service.h"
#include "data/db/app_database.h"
#include "data/db/watched_query.h"
#include "data/providers/data_providers.h"

#include <QDebug>
#include <QGuiApplication>
#include <QObject>

#include <chrono>

namespace tarlex::backup {

// The closed shifts as the watch compares them: how many, and which was closed last.
struct ClosedShifts {
    int64_t count = 0;
    // None while no shift is closed.
    std::optional<QString> newest;
    bool operator==(const ClosedShifts&) const = default;
};

namespace {

// The wait before the attempt made by the timer; a resume or a closed shift can start one sooner.
constexpr std::chrono::milliseconds kStartDelay { 30000 };

class QtResumeSource final : public AppResumeSource {
public:
    Subscription onResume(std::function<void()> listener) override
    {
        auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        // Without a GUI application there is no state to follow, and the listener is simply not
        // called.
        if (!application)
            return {};
        // The connection lasts as long as this object, which from here on is owned by the
        // subscription's cancel function.
        auto context = std::make_shared<QObject>();
        QObject::connect(application, &QGuiApplication::applicationStateChanged, context.get(),
            [listener = std::move(listener)](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    listener();
            });
        return Subscription([context]() mutable { context.reset(); });
    }
};

// COUNT(*) yields one row even for an empty table, so at(0) holds there. The second query may
// yield none, which leaves newest unset. It picks the closed shift with the highest rowid, not by
// a closing time.
ClosedShifts closedShifts(Database& db)
{
    ClosedShifts closed;
    closed.count = std::get<int64_t>(
        db.select(QStringLiteral("SELECT COUNT(*) AS n FROM cashier_shifts WHERE status_key = 'closed'"))
            .at(0)
            .values()
            .at(0));
    const std::vector<ResultRow> newest = db.select(
        QStringLiteral("SELECT id FROM cashier_shifts WHERE status_key = 'closed' ORDER BY rowid DESC LIMIT 1"));
    if (!newest.empty())
        closed.newest = std::get<QString>(newest.front().values().at(0));
    return closed;
}

// A shift was closed since `previous`: the count rose, or, when shifts were also removed in
// between (a restore, a watch that outlived a reset of the session), another one is now the
// last closed while the count did not fall.
bool shiftClosedSince(const ClosedShifts& previous, const ClosedShifts& now)
{
    if (now.count > previous.count)
        return true;
    // From 4 to 5 closed shifts is a closing, and so is 4 to 4 with another newest id. From 5 to 3
    // is none, whatever the newest id: shifts were only seen to disappear.
    return now.count == previous.count && now.count > 0 && now.newest != previous.newest;
}

} // namespace

// What one instance of the watch holds; its lambdas outlive the anonymous namespace.
struct AutoBackupWatchState {
    // Needed besides the weak pointers: a closure that has just locked the state can keep it in
    // memory past the disposal, and this flag tells it to stop.
    bool alive = true;
    // None until the shift query has delivered its first result.
    std::optional<ClosedShifts> previousClosed;
    std::unique_ptr<app_state::AppTimer> timer;
    Subscription resume;
    std::unique_ptr<WatchedQuery<ClosedShifts>> shifts;
};

const state::Provider<std::shared_ptr<AppResumeSource>> appResumeSourceProvider(
    [](state::Ref&) -> std::shared_ptr<AppResumeSource> { return std::make_shared<QtResumeSource>(); },
    { .name = "appResumeSourceProvider" });

const state::Provider<AutoBackupSession> autoBackupSessionProvider(
    [](state::Ref& ref) {
        const app_state::AppSession& session = ref.watch(app_state::sessionProvider);
        // Only these two values are passed on, so a session change such as a new member name does
        // not tear down the watch and begin the delay anew.
        return AutoBackupSession { session.appMode, session.isConfigured() };
    },
    { .name = "autoBackupSessionProvider" });

const state::Provider<bool> autoBackupWatchProvider(
    [](state::Ref& ref) {
        const AutoBackupSession session = ref.watch(autoBackupSessionProvider);
        if (!session.configured || session.appMode == QStringLiteral("demo"))
            return false;
        // The closures run after this function has returned and read the current values through
        // the container, not through ref.
        state::ProviderContainer* container = &ref.container();
        std::shared_ptr<BackupService> service;
        std::shared_ptr<AppDatabase> database;
        try {
            service = ref.read(backupServiceProvider);
            database = ref.read(appDatabaseProvider);
        } catch (...) {
            // No database, no backups: the log says why, the app goes on.
            qWarning().noquote() << QStringLiteral("Automatische Sicherung nicht möglich: ")
                    + errorText(std::current_exception());
            return false;
        }
        auto watch = std::make_shared<AutoBackupWatchState>();
        // The timer, the subscription and the query belong to the watch and hold the closures
        // below. A strong pointer inside them would close a circle and keep the watch alive for
        // good.
        std::weak_ptr<AutoBackupWatchState> weak = watch;

        // Asked again right before the file is written: a watch that is gone counts as busy.
        auto busy = [weak, container] {
            const std::shared_ptr<AutoBackupWatchState> alive = weak.lock();
            return !alive || !alive->alive || container->read(app_state::posBusyProvider)
                || container->read(app_state::restoreRunningProvider);
        };
        // A busy moment skips the attempt; it is not queued, and the next trigger tries again. The
        // force flag is false for the timer and the resume, true after a closed shift.
        auto run = [weak, container, service, busy](bool force) {
            const std::shared_ptr<AutoBackupWatchState> alive = weak.lock();
            if (!alive || !alive->alive || container->read(app_state::posBusyProvider)
                || container->read(app_state::restoreRunningProvider))
                return;
            // An error can arrive through the callback or as a throw from the call itself. Both
            // are only logged, so a failed backup does not disturb the work at the till.
            try {
                service->runAutoBackup(force, busy, [](std::optional<DeviceBackup>, std::exception_ptr error) {
                    if (error)
                        qWarning().noquote()
                            << QStringLiteral("Automatische Sicherung fehlgeschlagen: ") + errorText(error);
                });
            } catch (...) {
                qWarning().noquote() << QStringLiteral("Automatische Sicherung fehlgeschlagen: ")
                        + errorText(std::current_exception());
            }
        };

        watch->timer = ref.read(app_state::timerFactoryProvider)->createTimer();
        watch->timer->start(kStartDelay, false, [run] { run(false); });
        if (const std::shared_ptr<AppResumeSource> source = ref.read(appResumeSourceProvider))
            watch->resume = source->onResume([run] { run(false); });
        // A plain pointer is enough because the dispose callback keeps the database until the
        // query using it is gone.
        Database* db = &database->db();
        try {
            watch->shifts = std::make_unique<WatchedQuery<ClosedShifts>>(
                *db, TableSet { QStringLiteral("cashier_shifts") }, [db] { return closedShifts(*db); },
                [weak, service, run](const ClosedShifts& closed) {
                    const std::shared_ptr<AutoBackupWatchState> alive = weak.lock();
                    if (!alive)
                        return;
                    const std::optional<ClosedShifts> previous = alive->previousClosed;
                    // Stored before any return, so each result is compared with the one directly
                    // before it. The first result only sets the starting point: shifts closed
                    // before the watch began cause no backup.
                    alive->previousClosed = closed;
                    if (!previous || !shiftClosedSince(*previous, closed))
                        return;
                    try {
                        if (service->autoEnabled())
                            run(true);
                    } catch (...) {
                        qWarning().noquote() << QStringLiteral("Automatische Sicherung fehlgeschlagen: ")
                                + errorText(std::current_exception());
                    }
                },
                WatchOptions { .onError = [](std::exception_ptr) {} });
        } catch (...) {
            // Errors of the shift count are ignored; the other triggers still run.
        }

        // The order matters: the flag falls first, so a callback during the teardown already finds
        // the watch gone, then the triggers stop, and the state is released last. The captured
        // database and service last at least until then.
        ref.onDispose([watch, database, service]() mutable {
            // A backup already running finishes; its busy check now answers true.
            watch->alive = false;
            if (watch->timer)
                watch->timer->stop();
            watch->resume.cancel();
            watch->shifts.reset();
            watch.reset();
        });
        return true;
    },
    { .name = "autoBackupWatchProvider" });

} // namespace tarlex::backup
