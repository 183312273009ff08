#pragma once

// The ways out of demo mode that ask first: ending the demo, or giving up the sample shop for
// a real account. Both the demo's own screens and the bar over the other screens offer them.

#include "features/onboarding/flow/demo_mode.h"

class QWidget;

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::onboarding {

// Asks "End the demo?" with the option to delete the details at the service too; a yes
// resets the demo and goes to the welcome screen. Nothing when cancelled or when `context`
// is gone before the answer.
void confirmLeaveDemo(QWidget* context, state::ProviderContainer& container, DemoGo go = {});

// Asks whether to give up the sample data for a real account; a yes closes what is open,
// resets the demo (the contact stays for the sign-up) and opens the cloud sign-up.
void createAccountFromDemo(QWidget* context, state::ProviderContainer& container, DemoGo go = {});

} // namespace tarlex::onboarding
