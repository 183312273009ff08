#pragma once

// What the staff flow works with: the store and key-value repositories, the member writes'
// database, outbox and clock, the PIN hasher, the sync nudge and the signed-in member. One
// struct, made from the provider container, that StaffActions is built from.

#include "app_state/lock/pin_check.h"
#include "core/state/provider.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tarlex {
class AppClock;
class AppDatabase;
class KvRepository;
class OutboxDao;
class SessionActor;
class StoreRepository;
} // namespace tarlex

namespace tarlex::state {
class Ref;
}

namespace tarlex::staff {

// Hashes a PIN into its stored text form; `done` runs on the UI thread with the hash, or
// with none when hashing failed.
using PinHasher = app_state::PinHasher;
// Hashes on a worker thread (`app_state::hashPinInBackground`); tests put a quick one in.
extern const state::Provider<PinHasher> staffPinHasherProvider;

// Asks the sync to run soon; without a running sync service it does nothing.
using SyncNudge = std::function<void()>;
extern const state::Provider<SyncNudge> staffSyncNudgeProvider;

// What StaffActions works with; all shared so that an instance outlives a screen that goes.
struct StaffCollaborators {
    std::shared_ptr<StoreRepository> store;
    std::shared_ptr<KvRepository> kv;
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<OutboxDao> outbox;
    std::shared_ptr<AppClock> clock;
    std::shared_ptr<SessionActor> sessionActor;
    PinHasher hasher;
    SyncNudge nudge;
    // The signed-in member's id, read at each call; none while locked.
    std::function<std::optional<QString>()> signedInUser;
    // Whether the device runs the demo, read at each call.
    std::function<bool()> demoMode;
};

// The collaborators over the program's providers, watched through `ref`: a change of any of
// them makes the one who watches anew.
StaffCollaborators staffCollaborators(state::Ref& ref);

} // namespace tarlex::staff
