#pragma once

// The steps of the local set-up and the creation at its end, apart from the screen that
// shows them: store form, owner name, PIN (or none), then one creation of the shop, the
// start-guide marker and the owner signed in. The PIN itself is never held here: only its
// hash, made on a worker.

#include "features/onboarding/state/onboarding_ports.h"
#include "features/onboarding/state/store_form_values.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace tarlex::onboarding {

enum class SetupStep { store, owner, pin, creating, failed, exists };

class SetupStoreFlow final {
public:
    struct Hooks {
        // After every change of the step (or of what it shows).
        std::function<void()> changed {};
        // The shop was made and the owner signed in.
        std::function<void()> created {};
        // The interface language now ("ar") and the terminal's name in it, read at creation.
        std::function<std::pair<QString, QString>()> language {};
    };

    SetupStoreFlow(OnboardingPorts ports, Hooks hooks);
    ~SetupStoreFlow();
    SetupStoreFlow(const SetupStoreFlow&) = delete;
    SetupStoreFlow& operator=(const SetupStoreFlow&) = delete;

    SetupStep step() const { return m_step; }
    const StoreFormValues& values() const { return m_values; }
    const QString& ownerName() const { return m_ownerName; }
    QString trimmedOwnerName() const { return m_ownerName.trimmed(); }
    bool hasPinHash() const { return m_pinHash.has_value(); }
    bool withoutPin() const { return m_withoutPin; }

    // The store form was submitted: on to the owner.
    void submitStore(const StoreFormValues& values);
    void setOwnerName(const QString& name) { m_ownerName = name; }
    // False (and no step change) for a blank name.
    bool submitOwner();
    // Store <- owner <- pin, and failed -> pin.
    void back();

    // Hashes the PIN on a worker, then creates; `done` gets false when hashing failed.
    void createWithPin(const QString& pin, std::function<void(bool)> done = {});
    void createWithoutPin();
    // Again, with the hash or the skip already held.
    void retry();

private:
    void setStep(SetupStep step);
    void create();

    OnboardingPorts m_ports;
    Hooks m_hooks;
    SetupStep m_step = SetupStep::store;
    StoreFormValues m_values = StoreFormValues::initial();
    QString m_ownerName;
    std::optional<QString> m_pinHash;
    bool m_withoutPin = false;
    bool m_running = false;
    // Shared with the hashing callback, which may come back after the flow is gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tarlex::onboarding
