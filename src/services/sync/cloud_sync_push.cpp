#include "services/sync/cloud_sync_push.h"

#include "data/repositories/device_identity.h"
#include "data/sync/cost_wipe.h"
#include "services/sync/cloud_sync_head.h"
#include "services/sync/cloud_sync_schedule.h"

namespace tarlex {

namespace {

constexpr int kBranchSwitchPasses = 20;

} // namespace

CloudSyncPush::CloudSyncPush(
    CloudSyncCore& core, CloudSyncCycles& cycles, CloudSyncSchedule& schedule, CloudSyncHead& head)
    : m_core(core)
    , m_cycles(cycles)
    , m_schedule(schedule)
    , m_head(head)
{
}

void CloudSyncPush::setDeviceProfile(
    const QString& actorUserId, bool costsOnDevice, std::function<void(DeviceProfileChange)> done)
{
    auto answer = [done](DeviceProfileChange change) {
        if (done)
            done(change);
    };
    if (!m_core.run().running) {
        answer(DeviceProfileChange::failed);
        return;
    }
    if (m_core.revoked()) {
        answer(DeviceProfileChange::offline);
        return;
    }
    m_cycles.exclusive([hold = m_core.hold(), this, actorUserId, costsOnDevice, answer](
                           CloudSyncCycles::Done finished) {
        if (!hold.lock()) {
            answer(DeviceProfileChange::failed);
            finished();
            return;
        }
        End end = [hold, this, answer, finished](DeviceProfileChange change, bool freshPull) {
            answer(change);
            finished();
            const auto alive = hold.lock();
            if (alive && change == DeviceProfileChange::done && freshPull) {
                m_head.forget();
                m_cycles.requestCycle(PullPolicy::always);
            }
        };
        if (costsOnDevice) {
            sendProfile(actorUserId, costsOnDevice, end);
            return;
        }
        m_core.parts().engine->pushAll(actorUserId, [hold, this, actorUserId, costsOnDevice, end](const SyncReport&) {
            if (!hold.lock()) {
                end(DeviceProfileChange::failed, false);
                return;
            }
            try {
                if (hasUnsentPayroll(*m_core.parts().database)) {
                    end(DeviceProfileChange::failed, false);
                    return;
                }
            } catch (const std::exception& error) {
                m_core.report(error);
                end(DeviceProfileChange::failed, false);
                return;
            }
            sendProfile(actorUserId, costsOnDevice, end);
        });
    });
}

void CloudSyncPush::sendProfile(const QString& actorUserId, bool costsOnDevice, End end)
{
    const QString profile = costsOnDevice ? QStringLiteral("owner") : QStringLiteral("terminal");
    m_core.parts().api->setProfile(
        actorUserId, profile, [hold = m_core.hold(), this, end](const DeviceApiAnswer<DeviceProfileAnswer>& result) {
            if (const auto alive = hold.lock())
                profileAnswered(result, end);
            else
                end(DeviceProfileChange::failed, false);
        });
}

void CloudSyncPush::profileAnswered(const DeviceApiAnswer<DeviceProfileAnswer>& result, const End& end)
{
    if (const auto* failure = std::get_if<DeviceApiException>(&result)) {
        switch (failure->kind()) {
        case DeviceApiErrorKind::revoked: {
            SyncReport report;
            report.failure = *failure;
            m_cycles.apply(report);
            end(DeviceProfileChange::offline, false);
            return;
        }
        case DeviceApiErrorKind::network:
        case DeviceApiErrorKind::timeout:
            m_schedule.unreachable();
            end(DeviceProfileChange::offline, false);
            return;
        case DeviceApiErrorKind::forbidden:
            end(DeviceProfileChange::notAllowed, false);
            return;
        default:
            end(DeviceProfileChange::failed, false);
            return;
        }
    }
    const DeviceProfileAnswer& profileAnswer = std::get<DeviceProfileAnswer>(result);
    const CloudSyncParts& parts = m_core.parts();
    bool freshPull = false;
    try {
        if (profileAnswer.owner) {
            parts.kv->identity().deviceProfile().set(QStringLiteral("owner"));
            parts.kv->write(QString::fromLatin1(kPayrollWipePendingKey), std::nullopt);
            if (profileAnswer.repull) {
                resetPullCursor(*parts.database);
                freshPull = true;
            }
        } else {
            // The wipe keeps payroll that still waits in the outbox, judged inside its own
            // transaction: an entry written while the request travelled is never lost. The
            // rest goes once those changes went out.
            const bool payrollGone = wipeLocalCosts(*parts.database, QStringLiteral("terminal"));
            parts.kv->write(QString::fromLatin1(kPayrollWipePendingKey),
                payrollGone ? std::nullopt : std::optional<QString>(QStringLiteral("1")));
        }
    } catch (const std::exception& error) {
        m_core.report(error);
        end(DeviceProfileChange::failed, false);
        return;
    }
    end(DeviceProfileChange::done, freshPull);
}

void CloudSyncPush::pushAndHaltForBranchSwitch(std::function<void(BranchSwitchPush)> done)
{
    auto answer = [done](BranchSwitchPush push) {
        if (done)
            done(push);
    };
    try {
        if (!m_core.parts().kv->identity().deviceSecret().get()) {
            answer(BranchSwitchPush::failed);
            return;
        }
    } catch (const std::exception& error) {
        m_core.report(error);
        answer(BranchSwitchPush::failed);
        return;
    }
    m_cycles.exclusive([hold = m_core.hold(), this, answer](CloudSyncCycles::Done finished) {
        auto end = [answer, finished](BranchSwitchPush push) {
            answer(push);
            finished();
        };
        if (!hold.lock()) {
            end(BranchSwitchPush::failed);
            return;
        }
        branchPass(0, end);
    });
}

void CloudSyncPush::branchPass(int number, std::function<void(BranchSwitchPush)> end)
{
    if (number >= kBranchSwitchPasses) {
        end(BranchSwitchPush::pending);
        return;
    }
    const CloudSyncParts& parts = m_core.parts();
    const std::optional<QString> actor = parts.actor ? parts.actor() : std::nullopt;
    parts.engine->pushAll(actor, [hold = m_core.hold(), this, end, number](const SyncReport& report) {
        const auto alive = hold.lock();
        if (!alive) {
            end(BranchSwitchPush::failed);
            return;
        }
        if (report.failure) {
            const DeviceApiErrorKind kind = report.failure->kind();
            if (kind == DeviceApiErrorKind::revoked)
                m_cycles.apply(report);
            end(syncServerUnreachable(kind) ? BranchSwitchPush::offline : BranchSwitchPush::failed);
            return;
        }
        int64_t pending = 0;
        try {
            pending = m_core.parts().outbox->countPending();
        } catch (const std::exception& error) {
            m_core.report(error);
            end(BranchSwitchPush::failed);
            return;
        }
        if (pending == 0) {
            m_cycles.stop();
            end(BranchSwitchPush::done);
            return;
        }
        if (report.pushed == 0) {
            end(BranchSwitchPush::pending);
            return;
        }
        branchPass(number + 1, end);
    });
}

// A terminal that kept payroll data because payroll changes still waited to be pushed
// wipes it once they went out.
void CloudSyncPush::afterCleanCycle()
{
    const CloudSyncParts& parts = m_core.parts();
    try {
        if (parts.kv->read(QString::fromLatin1(kPayrollWipePendingKey)) != QStringLiteral("1"))
            return;
        if (parts.kv->identity().deviceProfile().get() != QStringLiteral("terminal")) {
            parts.kv->write(QString::fromLatin1(kPayrollWipePendingKey), std::nullopt);
            return;
        }
        if (wipeLocalCosts(*parts.database, QStringLiteral("terminal")))
            parts.kv->write(QString::fromLatin1(kPayrollWipePendingKey), std::nullopt);
    } catch (const std::exception& error) {
        m_core.report(error);
    }
}

} // namespace tarlex
