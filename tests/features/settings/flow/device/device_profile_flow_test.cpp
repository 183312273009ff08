/*
 * Checks what DeviceProfileFlow answers when the provider holds no sync service: a signed-in
 * member hears offline, and a locked session gets no answer at all.
 */
#include "features/settings/flow/device/device_profile_flow.h"
#include "features/settings/settings_store.h"
#include "services/sync/cloud_sync_core.h"
#include "services/sync/cloud_sync_service.h"
#include "services/sync/sync_wiring.h"

#include <gtest/gtest.h>

namespace tarlex::settings_device {
namespace device_profile_flow_test {
namespace {

using store_settings::settings_window::SettingsStore;

TEST(DeviceProfileFlow, WithoutASyncServiceTheAnswerIsOfflineAtOnceAndNobodyAsksNothing)
{
    for (const bool signedIn : { true, false }) {
        SCOPED_TRACE(signedIn ? "signed in" : "locked");
        std::vector<state::Override> noSync;
        // A null pointer takes the place of the service while the store itself stays in cloud
        // mode, so the answer cannot come from the app mode.
        noSync.push_back(cloudSyncServiceProvider.overrideWithValue(std::shared_ptr<CloudSyncService>()));
        SettingsStore s("OWNER", "cloud", {}, std::move(noSync));
        if (!signedIn)
            s.container->notifier(app_state::sessionProvider).lock();
        const DeviceProfileFlow flow(store_settings::settingsPorts(*s.container));
        EXPECT_EQ(flow.signedIn(), signedIn);
        // Answers are collected in a list, so a second one would show. They are compared right
        // after the call, with no event loop run, which proves that the answer is immediate.
        std::vector<DeviceProfileChange> answers;
        flow.setPurchasePrices(true, [&answers](DeviceProfileChange change) { answers.push_back(change); });
        EXPECT_EQ(answers,
            signedIn ? std::vector<DeviceProfileChange> { DeviceProfileChange::offline }
                     : std::vector<DeviceProfileChange> {});
    }
}

} // namespace
} // namespace device_profile_flow_test
} // namespace tarlex::settings_device
