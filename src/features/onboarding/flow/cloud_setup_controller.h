#pragma once

// The steps that take a new device to a shop of a cloud account: sign in (or create an
// account with its first shop), pick one of several shops, register, wait for the first pull,
// make sure the signed-in person is a member here, offer a PIN, and only then store the app
// mode and open the session. A device closed before the end holds a registration but no app
// mode and starts again at the welcome screen. The controller lives as long as the set-up
// screen; its results arriving after it is gone are dropped. It never keeps a password beyond
// the request it hands on, which the forms refill only while it lives.

#include "app_state/session/app_session.h"
#include "data/cloud/registration.h"
#include "data/cloud/registration_client.h"
#include "data/db/generated/store_tables.g.h"
#include "features/onboarding/state/onboarding_ports.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarlex::onboarding {

enum class CloudPhase { form, chooseStore, syncing, syncFailed, pin, done };

struct CloudSetupState {
    CloudPhase phase = CloudPhase::form;
    bool busy = false;
    std::optional<RegisterFailed> error {};
    std::vector<StoreChoice> stores {};
    std::optional<QString> pickingStoreId {};
    std::optional<Registration> registration {};
    std::optional<QDateTime> retryUntil {};
    bool openGuide = false;
};

class CloudSetupController final : public std::enable_shared_from_this<CloudSetupController> {
public:
    using Listener = std::function<void(const CloudSetupState&)>;

    explicit CloudSetupController(OnboardingPorts ports);
    ~CloudSetupController();

    const CloudSetupState& state() const { return m_state; }
    // Hears every change of the state (one listener: the screen).
    void setListener(Listener listener) { m_listener = std::move(listener); }

    void submit(const RegisterRequest& request);
    void createAccount(const AccountRegisterRequest& request);
    void chooseStore(const QString& storeId);
    void runFirstSync();
    void continueWithoutData();
    void setPin(const QString& pin);
    void continueWithoutPin();
    void backToForm();
    void switchEntry(CloudEntry entry, const std::optional<QString>& email = std::nullopt);

    // What the forms refill from when they open, always without the password: a password
    // stays in its field, and the controller holds it only for the request under way and the
    // shop choice that repeats it.
    std::optional<RegisterRequest> lastSignIn() const;
    std::optional<AccountRegisterRequest> lastSignup() const;
    const std::optional<QString>& prefillEmail() const { return m_prefillEmail; }

private:
    void call(bool signUp);
    void outcome(const RegisterOutcome& outcome);
    void accepted(const Registration& registration);
    void waitForMembers(std::function<void(bool)> done);
    std::optional<MemberRow> ensureOwnMember();
    void afterData();
    void finish(const MemberRow& member);
    void set(CloudSetupState next);
    void forgetPasswords();

    OnboardingPorts m_ports;
    CloudSetupState m_state;
    Listener m_listener;
    std::optional<RegisterRequest> m_lastSignIn;
    std::optional<AccountRegisterRequest> m_lastSignup;
    std::optional<QString> m_prefillEmail;
    bool m_signingUp = false;
    bool m_accountCreated = false;
    // Stops of the running first-sync wait (its time limit and member watch).
    std::function<void()> m_stopWait;
    int m_waitRun = 0;
};

} // namespace tarlex::onboarding
