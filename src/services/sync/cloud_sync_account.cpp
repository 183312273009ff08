// The two account operations that must not interleave with cycles, both on the service's
// exclusive chain: the change between an owner device (cost data kept) and a till (none), and
// the push that empties the outbox before the device changes branch.

#include "services/sync/cloud_sync_service.h"

#include "data/sync/cost_wipe.h"

namespace tarlex {

namespace {

// Bounds the passes of one branch switch, numbered 0 to 19. It ends a switch whose outbox is
// refilled as fast as it is emptied.
constexpr int kBranchSwitchPasses = 20;

} // namespace

// Becoming an owner device asks the server at once; becoming a till first pushes the outbox and
// goes on only if no payroll is left unsent. Local data changes only after the server has
// answered. Every path on the chain must end in exactly one finished(), or the chain stays blocked
// for the work behind it.
void CloudSyncService::setDeviceProfile(
    const QString& actorUserId, bool costsOnDevice, std::function<void(DeviceProfileChange)> done)
{
    auto answer = [done](DeviceProfileChange change) {
        if (done)
            done(change);
    };
    if (!m_running) {
        answer(DeviceProfileChange::failed);
        return;
    }
    if (revoked()) {
        answer(DeviceProfileChange::offline);
        return;
    }
    // The callbacks can outlast the service, so they hold it weakly and each stage locks it anew;
    // a failed lock still answers and releases the chain.
    std::weak_ptr<CloudSyncService> weak = weak_from_this();
    exclusive([weak, actorUserId, costsOnDevice, answer](Done finished) {
        const auto self = weak.lock();
        if (!self) {
            answer(DeviceProfileChange::failed);
            finished();
            return;
        }
        // The fresh cycle is requested only after finished() has released the chain. The service
        // is locked after `answer`, because the caller's callback may have dropped it.
        auto end = [weak, answer, finished](DeviceProfileChange change, bool freshPull) {
            answer(change);
            finished();
            const auto service = weak.lock();
            if (service && change == DeviceProfileChange::done && freshPull) {
                service->forgetHead();
                service->requestCycle(PullPolicy::always);
            }
        };
        auto sendProfile = [weak, actorUserId, costsOnDevice, end] {
            const auto service = weak.lock();
            if (!service) {
                end(DeviceProfileChange::failed, false);
                return;
            }
            const QString profile = costsOnDevice ? QStringLiteral("owner") : QStringLiteral("terminal");
            service->m_parts.api->setProfile(
                actorUserId, profile, [weak, end](const DeviceApiAnswer<DeviceProfileAnswer>& result) {
                    const auto again = weak.lock();
                    if (!again) {
                        end(DeviceProfileChange::failed, false);
                        return;
                    }
                    if (const auto* failure = std::get_if<DeviceApiException>(&result)) {
                        switch (failure->kind()) {
                        // Passed to apply() as a report, so a revocation found here is handled in
                        // the same place as one found by a push. The caller gets `offline`, the
                        // same answer as for a device already known to be revoked.
                        case DeviceApiErrorKind::revoked: {
                            SyncReport report;
                            report.failure = *failure;
                            again->apply(report);
                            end(DeviceProfileChange::offline, false);
                            return;
                        }
                        case DeviceApiErrorKind::network:
                        case DeviceApiErrorKind::timeout: {
                            // Works on a copy of the status, so only `online` changes, and
                            // schedules a probe with the first backoff step. The profile kept on
                            // the device stays as it was.
                            SyncStatus next = again->m_status;
                            next.online = false;
                            again->set(next);
                            again->schedule(ProbeThenRun { schedule::backoffFor(1) });
                            end(DeviceProfileChange::offline, false);
                            return;
                        }
                        case DeviceApiErrorKind::forbidden:
                            end(DeviceProfileChange::notAllowed, false);
                            return;
                        default:
                            end(DeviceProfileChange::failed, false);
                            return;
                        }
                    }
                    const DeviceProfileAnswer& profileAnswer = std::get<DeviceProfileAnswer>(result);
                    bool freshPull = false;
                    try {
                        // The server's answer decides, not the request: if costsOnDevice was true
                        // but the answer isn't owner, the till branch runs and the costs are
                        // wiped.
                        if (profileAnswer.owner) {
                            again->m_parts.kv->deviceProfile().set(QStringLiteral("owner"));
                            // Clears the marker left from a time as a till, so that no payroll
                            // wipe stays due on an owner device.
                            again->m_parts.kv->write(QString::fromLatin1(kPayrollWipePendingKey), std::nullopt);
                            if (profileAnswer.repull) {
                                // Resetting the cursor makes the next pull start over, and
                                // freshPull has `end` request that pull at once.
                                resetPullCursor(*again->m_parts.database);
                                freshPull = true;
                            }
                        } else {
                            // The wipe keeps payroll that still waits in the outbox, judged inside
                            // its own transaction: an entry written while the request travelled is
                            // never lost. The rest goes once those changes went out.
                            const bool payrollGone
                                = wipeLocalCosts(*again->m_parts.database, QStringLiteral("terminal"));
                            // "1" marks payroll that is still to be wiped; no value means the wipe
                            // is complete.
                            again->m_parts.kv->write(QString::fromLatin1(kPayrollWipePendingKey),
                                payrollGone ? std::nullopt : std::optional<QString>(QStringLiteral("1")));
                        }
                    } catch (const std::exception& error) {
                        again->report(QString::fromUtf8(error.what()));
                        end(DeviceProfileChange::failed, false);
                        return;
                    }
                    end(DeviceProfileChange::done, freshPull);
                });
        };
        if (costsOnDevice) {
            sendProfile();
            return;
        }
        // The push's own report is ignored. What counts is whether payroll is still unsent
        // afterwards, so other entries left in the outbox don't stop the change.
        self->m_parts.engine->pushAll(actorUserId, [weak, sendProfile, end](const SyncReport&) {
            const auto service = weak.lock();
            if (!service) {
                end(DeviceProfileChange::failed, false);
                return;
            }
            try {
                if (hasUnsentPayroll(*service->m_parts.database)) {
                    end(DeviceProfileChange::failed, false);
                    return;
                }
            } catch (const std::exception& error) {
                service->report(QString::fromUtf8(error.what()));
                end(DeviceProfileChange::failed, false);
                return;
            }
            sendProfile();
        });
    });
}

// Pushes in passes until the outbox is empty, and only then stops the service. Any other outcome
// leaves it unhalted by this function, with the unsent entries still in place.
void CloudSyncService::pushAndHaltForBranchSwitch(std::function<void(BranchSwitchPush)> done)
{
    auto answer = [done](BranchSwitchPush push) {
        if (done)
            done(push);
    };
    try {
        if (!m_parts.kv->deviceSecret().get()) {
            answer(BranchSwitchPush::failed);
            return;
        }
    } catch (const std::exception& error) {
        report(QString::fromUtf8(error.what()));
        answer(BranchSwitchPush::failed);
        return;
    }
    std::weak_ptr<CloudSyncService> weak = weak_from_this();
    exclusive([weak, answer](Done finished) {
        auto end = [answer, finished](BranchSwitchPush push) {
            answer(push);
            finished();
        };
        auto pass = std::make_shared<std::function<void(int)>>();
        // The pass in flight holds the next one; nothing holds it once the passes end.
        *pass = [weak, end, next = std::weak_ptr<std::function<void(int)>>(pass)](int number) {
            const auto self = weak.lock();
            if (!self) {
                end(BranchSwitchPush::failed);
                return;
            }
            if (number >= kBranchSwitchPasses) {
                end(BranchSwitchPush::pending);
                return;
            }
            const std::optional<QString> actor = self->m_parts.actor ? self->m_parts.actor() : std::nullopt;
            // The lock succeeds because whoever runs this pass still holds the function: the local
            // variable for pass 0, the previous pass's callback for later ones.
            self->m_parts.engine->pushAll(actor, [weak, end, pass = next.lock(), number](const SyncReport& report) {
                const auto service = weak.lock();
                if (!service) {
                    end(BranchSwitchPush::failed);
                    return;
                }
                // Any failure ends the switch without another pass. A revocation is applied to the
                // service but answered as `failed`; only network and timeout errors count as
                // `offline`.
                if (report.failure) {
                    const DeviceApiErrorKind kind = report.failure->kind();
                    if (kind == DeviceApiErrorKind::revoked)
                        service->apply(report);
                    const bool unreachable = kind == DeviceApiErrorKind::network || kind == DeviceApiErrorKind::timeout;
                    end(unreachable ? BranchSwitchPush::offline : BranchSwitchPush::failed);
                    return;
                }
                int64_t pending = 0;
                try {
                    // Counted anew after each pass, so entries written while the push was under
                    // way are included.
                    pending = service->m_parts.outbox->countPending();
                } catch (const std::exception& error) {
                    service->report(QString::fromUtf8(error.what()));
                    end(BranchSwitchPush::failed);
                    return;
                }
                if (pending == 0) {
                    // The service is stopped before `done` is reported, and still on the exclusive
                    // chain, so the caller can change branch knowing that the outbox was counted
                    // empty.
                    ++service->m_generation;
                    service->halt();
                    service->set(stoppedStatus());
                    end(BranchSwitchPush::done);
                    return;
                }
                // Another pass is worth it only after progress. With 120 entries, a pass that
                // sends 50 leaves 70 and goes on; one that sends none with 70 left ends as
                // `pending`.
                if (report.pushed == 0) {
                    end(BranchSwitchPush::pending);
                    return;
                }
                (*pass)(number + 1);
            });
        };
        (*pass)(0);
    });
}

} // namespace tarlex
