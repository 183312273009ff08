#pragma once

// Demo mode: starting the sample shop, its contact, and wiping it again. Leaving the
// demo or turning it into a real account deletes every sample row in one transaction; the
// device's own settings and the demo's registration keys survive, so a contact given in
// the demo can prefill the sign-up and a pending forget request still goes out.

#include "data/cloud/demo_contact.h"
#include "features/onboarding/state/demo_state.h"
#include "features/onboarding/state/onboarding_ports.h"

#include <QString>

#include <functional>
#include <optional>

namespace tarlex::onboarding {

// Replaces the location; none leaves it to the router, which sends a device without a
// store to the welcome screen anyway.
using DemoGo = std::function<void(const QString& location)>;

// Starts demo mode: wipes what an earlier set-up left (only while no app mode is stored,
// keeping the demo keys), seeds, writes the demo keys and then the app mode, and configures
// the session. `done` gets the store's id, or none when the start failed; nothing of the app
// mode is written then, so a retry wipes again.
void startDemoWith(const OnboardingPorts& ports, const QString& businessType, const DemoContactDraft& contact,
    std::function<void(std::optional<QString> storeId)> done);

// The contact was given (or skipped): stored, the step marked answered, a registration due
// and started in the background. Database errors are raised.
void saveDemoContactWith(const OnboardingPorts& ports, const DemoContactDraft& contact);

// Only in demo mode: wipes the sample shop keeping the demo keys, with `forgetContact` also
// drops the demo's identity and contact and asks the server to forget them, resets the
// session and opens the welcome screen on its start choices. False, with nothing changed,
// outside demo mode. Database errors are raised.
bool resetDemoWith(const OnboardingPorts& ports, bool forgetContact = false);

} // namespace tarlex::onboarding
