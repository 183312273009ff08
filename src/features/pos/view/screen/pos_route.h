#pragma once

namespace tarlex::app_state {
class ScreenRegistry;
}

namespace tarlex::pos {

// Registers the till for the route "/pos"; its query parameter "table" names the table
// whose bill the till opens.
void registerPosScreen(app_state::ScreenRegistry& registry);

} // namespace tarlex::pos
