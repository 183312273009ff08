#pragma once

// The operations that push the outbox outside the cycles, both on the service's exclusive
// chain so that they never interleave with one: the change between an owner device (cost data
// kept) and a till (none), and the push that empties the outbox before the device changes
// branch. A till whose payroll still waited to go out finishes its wipe after a clean cycle.

#include "services/sync/cloud_sync_core.h"

#include <functional>

namespace tarlex {

class CloudSyncHead;
class CloudSyncSchedule;

class CloudSyncPush final {
public:
    CloudSyncPush(CloudSyncCore& core, CloudSyncCycles& cycles, CloudSyncSchedule& schedule, CloudSyncHead& head);
    CloudSyncPush(const CloudSyncPush&) = delete;
    CloudSyncPush& operator=(const CloudSyncPush&) = delete;

    void setDeviceProfile(
        const QString& actorUserId, bool costsOnDevice, std::function<void(DeviceProfileChange)> done);
    // Pushes until the outbox is empty, then stops the service.
    void pushAndHaltForBranchSwitch(std::function<void(BranchSwitchPush)> done);
    void afterCleanCycle();

private:
    using End = std::function<void(DeviceProfileChange change, bool freshPull)>;

    void sendProfile(const QString& actorUserId, bool costsOnDevice, End end);
    void profileAnswered(const DeviceApiAnswer<DeviceProfileAnswer>& result, const End& end);
    void branchPass(int number, std::function<void(BranchSwitchPush)> end);

    CloudSyncCore& m_core;
    CloudSyncCycles& m_cycles;
    CloudSyncSchedule& m_schedule;
    CloudSyncHead& m_head;
};

} // namespace tarlex
