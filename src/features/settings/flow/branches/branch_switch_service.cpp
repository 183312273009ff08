#include "features/settings/flow/branches/branch_switch_service.h"

#include "data/cloud/device_api.h"
#include "data/cloud/device_api_exception.h"
#include "data/cloud/device_registration_store.h"
#include "data/db/app_database.h"
#include "data/repositories/device_identity.h"
#include "data/repositories/kv_repository.h"
#include "features/settings/flow/device/device_reset.h"
#include "services/sync/cloud_sync_core.h"

#include <QLoggingCategory>

namespace tarlex::settings_branches {

namespace {

Q_LOGGING_CATEGORY(branchLog, "tarlex.settings.branches")

bool g_running = false;

BranchSwitchFailure failure(const char* code)
{
    return BranchSwitchFailure { QString::fromLatin1(code) };
}

// An error that is no refusal of the server: logged for the developers, the user sees only
// that nothing was changed.
BranchSwitchFailure reported(const char* what, std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        qCWarning(branchLog) << what << e.what();
    } catch (...) {
        qCWarning(branchLog) << what;
    }
    return failure(kSwitchFailed);
}

bool any(AppDatabase& database, const QString& sql, const std::vector<SqlValue>& args = {})
{
    return !database.db().select(sql, args).empty();
}

} // namespace

const QSet<QString>& branchSwitchKeepKv()
{
    static const QSet<QString> keep { QStringLiteral("locale"), QStringLiteral("themeMode"),
        QStringLiteral("installId"), QStringLiteral("serverUrl"), QStringLiteral("invoiceSeq"),
        QStringLiteral("appMode"), QStringLiteral("printerSettings"), QStringLiteral("autoLockMinutes"),
        QStringLiteral("scannerSettings"), QStringLiteral("scannerBroadcast"), QStringLiteral("device.customerDisplay"),
        QStringLiteral("device.posDesign"), QStringLiteral("device.fullScreen"), QStringLiteral("backup.autoEnabled"),
        QStringLiteral("orders.stepUpThrottle") };
    return keep;
}

BranchSwitchFailure branchFailureOf(const DeviceApiException& error)
{
    if (error.kind() == DeviceApiErrorKind::network || error.kind() == DeviceApiErrorKind::timeout)
        return failure(kSwitchOffline);
    if (!error.key() || error.key()->isEmpty())
        return failure(kSwitchFailed);
    return BranchSwitchFailure { *error.key(), error.minutes() };
}

BranchSwitchService::BranchSwitchService(store_settings::SettingsPorts ports)
    : m_ports(std::move(ports))
{
}

bool BranchSwitchService::running()
{
    return g_running;
}

bool openItemsIn(AppDatabase& database, KvRepository& kv)
{
    if (kv.read(QStringLiteral("pos.openCart")).has_value())
        return true;
    if (any(database, QStringLiteral("SELECT 1 FROM held_carts LIMIT 1")))
        return true;
    const std::optional<QString> terminal = kv.identity().terminalId().get();
    if (terminal && !terminal->isEmpty()) {
        if (any(database,
                QStringLiteral("SELECT 1 FROM cashier_shifts WHERE status_key = 'open' "
                               "AND (terminal_id IS NULL OR terminal_id = ?) LIMIT 1"),
                { SqlValue(*terminal) }))
            return true;
    } else if (any(database, QStringLiteral("SELECT 1 FROM cashier_shifts WHERE status_key = 'open' LIMIT 1"))) {
        return true;
    }
    return any(database,
        QStringLiteral("SELECT 1 FROM orders WHERE payment_status_key = 'open' AND table_id IS NOT NULL LIMIT 1"));
}

bool BranchSwitchService::openItems(bool cartOpen) const
{
    if (cartOpen)
        return true;
    if (m_ports.cartHoldsSale && m_ports.cartHoldsSale())
        return true;
    return m_ports.openWorkStored();
}

void BranchSwitchService::blocker(std::function<void(std::optional<BranchSwitchBlock>)> done) const
{
    if (openItems()) {
        done(BranchSwitchBlock::openItems);
        return;
    }
    m_ports.cloudReachable([done = std::move(done)](bool reachable) {
        done(reachable ? std::nullopt : std::optional<BranchSwitchBlock>(BranchSwitchBlock::offline));
    });
}

void BranchSwitchService::fetchBranches(const QString& secret, const QString& userId, TicketDone done) const
{
    m_ports.fetchBranchTicket(secret, userId, [done = std::move(done)](const DeviceApiAnswer<BranchTicket>& answer) {
        if (const auto* ticket = std::get_if<BranchTicket>(&answer))
            done(*ticket);
        else
            done(branchFailureOf(std::get<DeviceApiException>(answer)));
    });
}

int BranchSwitchService::rejectedCount() const
{
    return static_cast<int>(m_ports.rejectedUploads());
}

void BranchSwitchService::run(int rejectedBefore, const QString& storeId, const QString& ticket, RunDone done)
{
    if (g_running) {
        done(failure(kSwitchFailed));
        return;
    }
    g_running = true;
    // Every path below ends in `finish`, which clears the flag before it answers.
    RunDone finish = [done = std::move(done)](const std::variant<BranchSwitchDone, BranchSwitchFailure>& result) {
        g_running = false;
        done(result);
    };
    std::weak_ptr<BranchSwitchService> self = weak_from_this();
    blocker([self, rejectedBefore, storeId, ticket, finish](std::optional<BranchSwitchBlock> block) {
        const std::shared_ptr<BranchSwitchService> service = self.lock();
        if (!service) {
            finish(failure(kSwitchFailed));
            return;
        }
        if (block == BranchSwitchBlock::offline) {
            finish(failure(kSwitchOffline));
            return;
        }
        if (block == BranchSwitchBlock::openItems) {
            finish(failure(kSwitchOpenItems));
            return;
        }
        service->m_ports.pushAndHalt([self, rejectedBefore, storeId, ticket, finish](BranchSwitchPush push) {
            const std::shared_ptr<BranchSwitchService> again = self.lock();
            if (!again) {
                finish(failure(kSwitchFailed));
                return;
            }
            if (push == BranchSwitchPush::offline) {
                finish(failure(kSwitchOffline));
                return;
            }
            if (push != BranchSwitchPush::done) {
                finish(failure(kSwitchUploadFailed));
                return;
            }
            again->afterPush(rejectedBefore, storeId, ticket, finish);
        });
    });
}

void BranchSwitchService::afterPush(int rejectedBefore, QString storeId, QString ticket, RunDone done)
{
    std::weak_ptr<BranchSwitchService> self = weak_from_this();
    m_ports.stopSync([self, rejectedBefore, storeId, ticket, done] {
        const std::shared_ptr<BranchSwitchService> service = self.lock();
        if (!service) {
            done(failure(kSwitchFailed));
            return;
        }
        service->commit(rejectedBefore, storeId, ticket, done);
    });
}

void BranchSwitchService::commit(int rejectedBefore, QString storeId, QString ticket, RunDone done)
{
    // From here on sync is stopped: every failure starts it again before it is reported.
    const std::function<void()> restart = m_ports.restartSync;
    RunDone fail = [restart, done](const std::variant<BranchSwitchDone, BranchSwitchFailure>& result) {
        try {
            if (restart)
                restart();
        } catch (const std::exception& e) {
            qCWarning(branchLog) << "sync could not be started again:" << e.what();
        }
        done(result);
    };
    try {
        if (m_ports.pendingUploads() > 0) {
            fail(failure(kSwitchUploadFailed));
            return;
        }
        if (rejectedCount() > rejectedBefore) {
            fail(failure(kSwitchNewRejected));
            return;
        }
    } catch (...) {
        fail(reported("the outbox could not be read:", std::current_exception()));
        return;
    }
    std::weak_ptr<BranchSwitchService> self = weak_from_this();
    m_ports.deviceFingerprint([self, storeId, ticket, fail, done](const QString& fingerprint) {
        const std::shared_ptr<BranchSwitchService> service = self.lock();
        if (!service) {
            fail(failure(kSwitchFailed));
            return;
        }
        service->m_ports.switchStoreOnServer(
            fingerprint, storeId, ticket, [self, storeId, fail, done](const DeviceApiAnswer<Registration>& answer) {
                const std::shared_ptr<BranchSwitchService> again = self.lock();
                if (!again) {
                    fail(failure(kSwitchFailed));
                    return;
                }
                if (const auto* error = std::get_if<DeviceApiException>(&answer)) {
                    fail(branchFailureOf(*error));
                    return;
                }
                const Registration& registration = std::get<Registration>(answer);
                if (registration.storeId != storeId) {
                    fail(failure(kSwitchFailed));
                    return;
                }
                auto replaced = [self, registration, fail, done](std::exception_ptr error) {
                    if (error) {
                        try {
                            std::rethrow_exception(error);
                        } catch (const SwitchStoreOpenItems&) {
                            fail(failure(kSwitchOpenItems));
                        } catch (...) {
                            fail(reported("the branch's data could not replace this one's:", error));
                        }
                        return;
                    }
                    // The copies beside the database belong to the old branch; each failure is logged.
                    if (const std::shared_ptr<BranchSwitchService> last = self.lock())
                        settings_device::deleteDeviceCopies(last->m_ports);
                    // Sync stays stopped until the screen has left and `finish` runs.
                    done(BranchSwitchDone { registration });
                };
                // The till's cart lives on this thread: asked here, then again inside the transaction.
                const bool cartOpen = again->m_ports.cartHoldsSale && again->m_ports.cartHoldsSale();
                again->m_ports.replaceStoreData(registration, cartOpen, std::move(replaced));
            });
    });
}

void BranchSwitchService::finish(const BranchSwitchDone& done) const
{
    if (m_ports.branchSwitched)
        m_ports.branchSwitched(done.registration);
}

} // namespace tarlex::settings_branches
