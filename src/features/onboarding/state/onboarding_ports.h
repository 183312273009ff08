#pragma once

// The one ports struct of the first-start flows: the program's parts come from
// onboardingPorts(), tests hand in their own.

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

// What the first-start flows work with: the cloud set-up, the start guide, the local set-up
// of a shop of one's own, and the sample shop of the demo with its contact and its reset. Each
// function reads the program's parts when it runs, so making the ports costs nothing and opens
// no connection; a flow uses the few it needs.
struct OnboardingPorts {
    // The device's settings and members, shared by the starts.
    // The stored app mode; none before a set-up ended (a device that runs a shop has one).
    std::function<std::optional<QString>()> appMode {};
    std::function<void(const QString& key, const std::optional<QString>& value)> writeKv {};
    // The start guide is due for a shop that began in `mode` ("cloud", "offline", "demo").
    std::function<void(const QString& mode)> markGuidePending {};
    std::function<std::optional<MemberRow>(const QString& userId)> member {};
    // Hashes a PIN off the interface thread; none when that failed.
    PinHasher hashPin {};
    std::function<QDateTime()> now {};

    // The cloud set-up.
    std::function<void(const RegisterRequest&, RegisterCallback)> registerDevice {};
    std::function<void(const AccountRegisterRequest&, RegisterCallback)> createAccount {};
    // Whether the device holds data of a shop other than `storeId`.
    std::function<bool(const QString& storeId)> holdsOtherStore {};
    std::function<void()> wipeLocalData {};
    std::function<void(const Registration&, const QDateTime& localNow)> saveRegistration {};
    std::function<void()> activateCloudMode {};
    // The sync service's start and a sync run, each telling when it is over (`ok` false when the
    // run failed for another reason than the time limit); and a nudge.
    std::function<void(std::function<void()> done)> startSync {};
    std::function<void(std::function<void(bool ok)> done)> syncNowThen {};
    std::function<void()> nudgeSync {};
    std::function<std::vector<MemberRow>()> activeMembers {};
    // Calls back with the active members after every change of them until the returned stop runs.
    std::function<std::function<void()>(std::function<void(const std::vector<MemberRow>&)>)> watchMembers {};
    std::function<void(const MembersCompanion&)> upsertOwner {};
    std::function<void(const QString& userId, const QString& hash)> setMemberPin {};
    std::function<void(const QString& userId)> skipPin {};
    std::function<void(const QString& storeId, const app_state::SessionUser& user)> openSession {};
    std::function<void(CloudEntry)> setEntry {};
    // Runs `fire` once after `delay`; the returned stop cancels it.
    std::function<std::function<void()>(std::chrono::milliseconds delay, std::function<void()> fire)> after {};
    // Runs `work` after the present call has returned (the next turn of the event loop): a
    // watch or timer is let go there, never inside its own callback. At once when not set.
    std::function<void(std::function<void()> work)> defer {};
    std::chrono::milliseconds firstSyncTimeout = std::chrono::seconds(90);
    std::function<void(const QString&)> debugLog {};

    // The start guide.
    // Whether the shop runs in the cloud mode.
    std::function<bool()> cloudMode {};
    // Writes the changed switches in one update of the store settings; the names of the
    // settings that changed.
    std::function<QStringList(const std::map<GuideField, bool>& changes, bool cloud)> saveGuideSettings {};
    // Asks the sync to run now, when the program has one.
    std::function<void()> syncNow {};
    // Marks the guide as no longer due.
    std::function<void()> finishGuide {};

    // The local set-up.
    // Whether the database holds a store already.
    std::function<bool()> storeExists {};
    // The whole shop of the local set-up in one transaction; raises StoreAlreadyExists before
    // any write, or the database's error after the rollback.
    std::function<OfflineStoreCreated(const OfflineStoreDraft& draft)> createOfflineStore {};
    // The member becomes the one signed in.
    std::function<void(const MemberRow& member)> signIn {};
    std::function<void(const QString& appMode, const QString& storeId)> configureSession {};
    // The session forgets its store and member; the welcome screen opens on its start choices.
    std::function<void()> resetSession {};
    std::function<void()> showStartChoices {};

    // The demo.
    std::function<void(const QString& appMode)> setAppMode {};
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

OnboardingPorts onboardingPorts(state::ProviderContainer& container);

} // namespace tarlex::onboarding
