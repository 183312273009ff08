#pragma once

namespace tarlex::app {
class ScreenRegistry;
}

namespace tarlex::pos {

// Registers the till for the route "/pos"; its query parameter "table" names the table
// whose bill the till opens.
void registerPosScreen(app::ScreenRegistry& registry);

} // namespace tarlex::pos
