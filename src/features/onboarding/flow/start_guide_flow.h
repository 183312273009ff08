#pragma once

// The start guide's writes: the switches chosen on its cards in one update of the store
// settings when the last card is left, and the mark that the guide is done.

#include "features/onboarding/state/onboarding_ports.h"
#include "features/onboarding/state/start_guide_logic.h"

#include <map>

namespace tarlex::onboarding {

class StartGuideFlow final {
public:
    explicit StartGuideFlow(OnboardingPorts ports);

    // Writes the changes (nothing without any). A cloud shop's other devices should see the new
    // features without waiting for the next cycle, so a write that changed a setting there asks
    // the sync to run. Raises what the write raised.
    void save(const std::map<GuideField, bool>& changes);
    // The guide is no longer due; a failure is logged, never raised.
    void finish();

private:
    OnboardingPorts m_ports;
};

} // namespace tarlex::onboarding
