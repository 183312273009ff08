/*
 * Empties the device in a fixed order: sync is stopped first in cloud mode, then the database is
 * wiped, then the files beside it are deleted and the welcome screen is shown. The steps that end
 * later continue in callbacks carrying their own copy of the ports. An error before or during the
 * wipe ends the chain and reaches `done`, while errors in the later file deletion are only logged.
 * The code also decides who may reset and orders the rejected records for display.
 */
#include "features/settings/flow/device/device_reset.h"

#include "app_state/session/app_session.h"
#include "data/repositories/device_wipe.h"
#include "data/repositories/onboarding_repository.h"
#include "data/sync/generated/sync_kinds.g.h"

#include <QLoggingCategory>

#include <algorithm>
#include <memory>

namespace tarlex::settings_device {

using store_settings::SettingsPorts;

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

void wipeDevice(const SettingsPorts& ports, std::function<void(std::exception_ptr)> done)
{
    DeviceWipe wipe { defaultWipeKeep() };
    // Read before the wipe, which would take the number with it. A failed read ends the reset with
    // nothing deleted, and a device without a stored number writes none back.
    try {
        if (const std::optional<QString> seq = ports.invoiceSequence())
            wipe.writeBack.emplace(QStringLiteral("invoiceSeq"), *seq);
    } catch (...) {
        done(std::current_exception());
        return;
    }
    // The wipe ends later: the ports go with it.
    ports.wipeOnWorker(std::move(wipe), [ports, done = std::move(done)](std::exception_ptr error) {
        if (error) {
            done(error);
            return;
        }
        // Only reached once the wipe succeeded: a failed one keeps the backup files too.
        deleteDeviceCopies(ports);
        swallow("start at login could not be switched off:", [&] { ports.stopStartAtLogin(); });
        ports.backToWelcome();
        done(nullptr);
    });
}

} // namespace

void deleteDeviceCopies(const SettingsPorts& ports)
{
    swallow("the backup files could not all be deleted:", [&] { ports.deleteBackupFiles(); });
    swallow("the copies made before updates could not all be deleted:", [&] { ports.deleteUpdateCopies(); });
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
    const SettingsPorts& ports, std::function<void(std::optional<DeviceResetResult>, std::exception_ptr)> done)
{
    std::optional<QString> mode;
    try {
        mode = ports.appMode();
        if (mode == QStringLiteral("demo")) {
            ports.resetDemo();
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
    // The wipe waits until sync has stopped, so a running cycle cannot write pulled rows into the
    // emptied database.
    if (mode == QStringLiteral("cloud")) {
        ports.stopSync([ports, finish] { wipeDevice(ports, finish); });
        return;
    }
    wipeDevice(ports, finish);
}

void wipeDeviceAfterAccountDeletion(const SettingsPorts& ports, std::function<void(std::exception_ptr)> done)
{
    ports.stopSync([ports, done] {
        wipeDevice(ports, [ports, done](std::exception_ptr error) {
            // The wipe has already gone back to the welcome screen when this runs, so the message
            // follows that change.
            if (!error)
                ports.sayAccountDeleted();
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
    // Stability keeps each group's order: a void, order A, an unknown kind and order B have ranks
    // 2, 0, 3, 0 and come out as A, B, void, unknown.
    std::stable_sort(
        issues.begin(), issues.end(), [&](const SyncIssue& a, const SyncIssue& b) { return rank(a) < rank(b); });
    return issues;
}

} // namespace tarlex::settings_device
