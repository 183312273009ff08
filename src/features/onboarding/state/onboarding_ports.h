#pragma once

// What the first-start flows work with: the program's parts come from the make functions
// below, tests hand in their own.

#include "app_state/session/app_session.h"
#include "data/cloud/registration.h"
#include "data/cloud/registration_client.h"
#include "data/db/generated/store_tables.g.h"
#include "data/repositories/offline_store.h"
#include "features/onboarding/state/demo_state.h"
#include "features/onboarding/state/onboarding_state.h"
#include "features/onboarding/state/start_guide_logic.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::onboarding {

// What the cloud set-up's controller works with.
struct CloudSetupPorts {
    std::function<void(const RegisterRequest&, RegisterCallback)> registerDevice {};
    std::function<void(const AccountRegisterRequest&, RegisterCallback)> createAccount {};
    // Whether the device holds data of a shop other than `storeId`.
    std::function<bool(const QString& storeId)> holdsOtherStore {};
    // Whether an app mode is stored: the device runs a shop of its own.
    std::function<bool()> appModeStored {};
    std::function<void()> wipeLocalData {};
    std::function<void(const Registration&, const QDateTime& localNow)> saveRegistration {};
    std::function<void()> activateCloudMode {};
    std::function<void(const QString& key, const std::optional<QString>& value)> writeKv {};
    std::function<void()> markGuidePending {};
    // The sync service's start and a sync run, each telling when it is over (`ok` false when the
    // run failed for another reason than the time limit); and a nudge.
    std::function<void(std::function<void()> done)> startSync {};
    std::function<void(std::function<void(bool ok)> done)> syncNow {};
    std::function<void()> nudgeSync {};
    std::function<std::vector<MemberRow>()> activeMembers {};
    // Calls back with the active members after every change of them until the returned stop runs.
    std::function<std::function<void()>(std::function<void(const std::vector<MemberRow>&)>)> watchMembers {};
    std::function<std::optional<MemberRow>(const QString& userId)> member {};
    std::function<void(const MembersCompanion&)> upsertOwner {};
    std::function<void(const QString& userId, const QString& hash)> setMemberPin {};
    std::function<void(const QString& userId)> skipPin {};
    PinHasher hashPin {};
    std::function<void(const QString& storeId, const app_state::SessionUser& user)> openSession {};
    std::function<void(CloudEntry)> setEntry {};
    // Runs `fire` once after `delay`; the returned stop cancels it.
    std::function<std::function<void()>(std::chrono::milliseconds delay, std::function<void()> fire)> after {};
    std::function<QDateTime()> now {};
    // Runs `work` after the present call has returned (the next turn of the event loop): a
    // watch or timer is let go there, never inside its own callback. At once when not set.
    std::function<void(std::function<void()> work)> defer {};
    std::chrono::milliseconds firstSyncTimeout = std::chrono::seconds(90);
    std::function<void(const QString&)> debugLog {};
};

CloudSetupPorts makeCloudSetupPorts(state::ProviderContainer& container);

// What the start guide's flow works with.
struct StartGuidePorts {
    // Whether the shop runs in the cloud mode.
    std::function<bool()> cloudMode {};
    // Writes the changed switches in one update of the store settings; the names of the
    // settings that changed.
    std::function<QStringList(const std::map<GuideField, bool>& changes, bool cloud)> saveSettings {};
    // Asks the sync to run now, when the program has one.
    std::function<void()> syncNow {};
    // Marks the guide as no longer due.
    std::function<void()> finish {};
};

StartGuidePorts makeStartGuidePorts(state::ProviderContainer& container);

// What the two starts without an account work with: the local set-up of a shop of one's own,
// and the sample shop of the demo with its contact and its reset. Each function reads the
// program's parts when it runs.
struct LocalStartPorts {
    // Whether the database holds a store already.
    std::function<bool()> storeExists {};
    // Hashes a PIN off the interface thread; none when that failed.
    PinHasher hashPin {};
    // The whole shop of the local set-up in one transaction; raises StoreAlreadyExists before
    // any write, or the database's error after the rollback.
    std::function<OfflineStoreCreated(const OfflineStoreDraft& draft)> createOfflineStore {};
    // The start guide is due for a shop that began in `mode` ("offline", "demo").
    std::function<void(const QString& mode)> markGuidePending {};
    std::function<std::optional<MemberRow>(const QString& userId)> member {};
    // The member becomes the one signed in.
    std::function<void(const MemberRow& member)> signIn {};
    std::function<void(const QString& appMode, const QString& storeId)> configureSession {};
    // The session forgets its store and member; the welcome screen opens on its start choices.
    std::function<void()> resetSession {};
    std::function<void()> showStartChoices {};

    // The stored app mode; none before a set-up ended.
    std::function<std::optional<QString>()> appMode {};
    std::function<void(const QString& appMode)> setAppMode {};
    std::function<void(const QString& key, const std::optional<QString>& value)> writeKv {};
    // Deletes the shop's data but the device's settings and the demo's registration keys.
    std::function<void()> wipeKeepingDemoKeys {};
    DemoSeeder seedDemo {};
    // The demo's registration: run now in the background, or its identity and contact dropped
    // with a request to forget them left for the next run.
    std::function<void()> registerDemo {};
    std::function<void()> dropDemoIdentity {};
    // Runs `work` as one database transaction; a raised error rolls it back and passes on.
    std::function<void(const std::function<void()>& work)> inTransaction {};
};

LocalStartPorts localStartPorts(state::ProviderContainer& container);

} // namespace tarlex::onboarding
