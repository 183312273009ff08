#pragma once

// The shift screens of the location table: "/shifts" and "/shifts/<id>".

namespace tarlex::app_state {
class ScreenRegistry;
}

namespace tarlex::shifts {

void registerShiftScreens(app_state::ScreenRegistry& registry);

} // namespace tarlex::shifts
