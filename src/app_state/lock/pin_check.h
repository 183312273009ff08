#pragma once

// Who may sign in and how, and the PIN check itself: the hash runs on a worker thread, and
// the outcome is recorded in the PIN attempts by the check, not by the screen that asked, so
// a wrong PIN counts even when its sheet was closed before the answer came.

#include "core/state/async_provider.h"
#include "core/state/provider.h"
#include "data/db/generated/store_tables.g.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::app_state {

// Verifies (PIN, stored hash); `done` runs on the UI thread.
using PinVerifier = std::function<void(const QString& pin, const QString& hash, std::function<void(bool)> done)>;
void verifyPinInBackground(const QString& pin, const QString& hash, std::function<void(bool)> done);
extern const state::Provider<PinVerifier> pinVerifierProvider;

// Hashes a new PIN with Argon2id on a worker thread; `done` runs on the UI thread with the
// hash, or none when hashing failed. The worker overwrites its copy of the PIN once hashed.
using PinHasher = std::function<void(const QString& pin, std::function<void(std::optional<QString> hash)> done)>;
void hashPinInBackground(const QString& pin, std::function<void(std::optional<QString> hash)> done);

// A PIN hash that is well formed.
bool memberHasPin(const MemberRow& member);
// Signs in by tapping the name: without-PIN set and no usable PIN.
bool memberWithoutPin(const MemberRow& member);

// The PINs of the built-in demo members; shown and accepted only in demo mode.
const std::vector<QString>& demoPins();
bool isDemoPin(const QString& pin);

enum class PinCheckOutcome {
    correct,
    wrong,
    // A pause runs: nothing was checked or counted.
    paused,
};

// Checks the PIN against the member's stored hash on a worker thread and records nothing:
// digits of any script count as ASCII, and outside demo mode a demo PIN is wrong without
// being checked. `done` runs on the UI thread.
void verifyMemberPin(
    state::ProviderContainer& container, const MemberRow& member, const QString& pin, std::function<void(bool)> done);

// Checks the member's PIN and records the outcome (a wrong PIN for that member, or a success
// that clears their count). Outside demo mode a demo PIN is wrong without being checked.
// `done` runs only while `receiver` lives.
void checkMemberPin(state::ProviderContainer& container, const MemberRow& member, const QString& pin,
    const QObject* receiver, std::function<void(PinCheckOutcome)> done);

// The active members who may sign in, in rank order, after every change of the members.
extern const state::StreamProvider<std::vector<MemberRow>> lockMembersProvider;

} // namespace tarlex::app_state
