#include "features/settings/flow/device/device_reset.h"

#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "data/backup/backup_files.h"
#include "data/backup/database_backup.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/repositories/device_wipe.h"
#include "data/repositories/kv_repository.h"
#include "data/repositories/onboarding_repository.h"
#include "data/sync/generated/sync_kinds.g.h"
#include "features/onboarding/flow/demo_mode.h"
#include "features/onboarding/state/onboarding_state.h"
#include "platform/autostart/autostart.h"
#include "services/sync/cloud_sync_service.h"
#include "services/sync/sync_wiring.h"
#include "services/update/update_service_wiring.h"

#include <QLoggingCategory>

#include <algorithm>
#include <memory>

namespace tarlex::settings_device {

namespace {

Q_LOGGING_CATEGORY(resetLog, "tarlex.settings.reset")

// Deleting what lies beside the database never stops a reset.
template <class F> void swallow(const char* what, F&& work)
{
    try {
        work();
    } catch (const std::exception& e) {
        qCWarning(resetLog) << what << e.what();
    } catch (...) {
        qCWarning(resetLog) << what;
    }
}

// Stops sync; a cloud service is also settled (running work has ended) before `next`.
void stopSync(state::ProviderContainer& container, std::function<void()> next)
{
    const std::shared_ptr<CloudSyncService> cloud = container.read(cloudSyncServiceProvider);
    if (!cloud) {
        next();
        return;
    }
    cloud->stopAndSettle(std::move(next));
}

void wipeDevice(state::ProviderContainer& container, std::function<void(std::exception_ptr)> done)
{
    std::shared_ptr<KvRepository> kv;
    DeviceWipe wipe { defaultWipeKeep() };
    AppDatabase* database = nullptr;
    try {
        kv = container.read(kvRepositoryProvider);
        if (const std::optional<QString> seq = kv->read(QStringLiteral("invoiceSeq")))
            wipe.writeBack.emplace(QStringLiteral("invoiceSeq"), *seq);
        database = container.read(appDatabaseProvider).get();
    } catch (...) {
        done(std::current_exception());
        return;
    }
    state::ProviderContainer* owner = &container;
    runDeviceWipeOnWorker(*database, std::move(wipe), [owner, done = std::move(done)](std::exception_ptr error) {
        if (error) {
            done(error);
            return;
        }
        state::ProviderContainer& c = *owner;
        deleteDeviceCopies(c);
        swallow("start at login could not be switched off:", [&] {
            if (const std::shared_ptr<autostart::Autostart> entry = c.read(autostart::autostartProvider))
                entry->setEnabled(false, [](const autostart::AutostartStatus&) {});
        });
        c.notifier(app_state::sessionProvider).reset();
        c.notifier(onboarding::welcomeStepProvider).set(onboarding::WelcomeStep::mode);
        done(nullptr);
    });
}

} // namespace

void deleteDeviceCopies(state::ProviderContainer& container)
{
    swallow("the backup files could not all be deleted:",
        [&] { container.read(backup::backupFilesProvider)->deleteAll(); });
    swallow("the copies made before updates could not all be deleted:",
        [&] { backup::deleteUpdateBackups(container.read(updateBackupsDirectoryProvider)); });
}

bool canResetDevice(const app_state::AppSession& session)
{
    if (session.appMode == QStringLiteral("demo"))
        return session.user.has_value();
    if (session.appMode == QStringLiteral("cloud"))
        return session.can(QStringLiteral("device.manage"));
    return session.can(QStringLiteral("store.settings.write"));
}

void resetDevice(
    state::ProviderContainer& container, std::function<void(std::optional<DeviceResetResult>, std::exception_ptr)> done)
{
    std::optional<QString> mode;
    try {
        mode = container.read(kvRepositoryProvider)->identity().appMode().get();
        if (mode == QStringLiteral("demo")) {
            onboarding::resetDemoWith(onboarding::localStartPorts(container));
            done(DeviceResetResult::done, nullptr);
            return;
        }
    } catch (...) {
        done(std::nullopt, std::current_exception());
        return;
    }
    auto finish = [done](std::exception_ptr error) {
        if (error)
            done(std::nullopt, error);
        else
            done(DeviceResetResult::done, nullptr);
    };
    state::ProviderContainer* owner = &container;
    if (mode == QStringLiteral("cloud")) {
        stopSync(container, [owner, finish] { wipeDevice(*owner, finish); });
        return;
    }
    wipeDevice(container, finish);
}

void wipeDeviceAfterAccountDeletion(state::ProviderContainer& container, std::function<void(std::exception_ptr)> done)
{
    state::ProviderContainer* owner = &container;
    stopSync(container, [owner, done] {
        wipeDevice(*owner, [owner, done](std::exception_ptr error) {
            if (!error)
                owner->notifier(onboarding::welcomeNoticeProvider).set(onboarding::WelcomeNotice::accountDeleted);
            if (done)
                done(error);
        });
    });
}

std::vector<SyncIssue> resetRejectedOrder(std::vector<SyncIssue> issues)
{
    const auto rank = [](const SyncIssue& issue) {
        if (issue.kind == wireName(SyncKind::orders))
            return 0;
        if (issue.kind == wireName(SyncKind::customerLedgerEntries))
            return 1;
        if (issue.kind == wireName(SyncKind::voids))
            return 2;
        return 3;
    };
    std::stable_sort(
        issues.begin(), issues.end(), [&](const SyncIssue& a, const SyncIssue& b) { return rank(a) < rank(b); });
    return issues;
}

} // namespace tarlex::settings_device
