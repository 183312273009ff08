#pragma once

// The screens of the location table, put together from each family's own registrations, and
// the pieces one family lends another's screens (the stock sheet and dated stock block that
// the product overview shows). The frame (splash, not-found page, shell) comes on top of it
// in registerFrameScreens; tests that reach screens through a router use this table as the
// program has it.

namespace tarlex::app_state {
class ScreenRegistry;
}

namespace tarlex::host {

void registerFamilyScreens(app_state::ScreenRegistry& screens);

} // namespace tarlex::host
