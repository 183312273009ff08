#pragma once

// The restaurant screens of the location table: "/tables" and "/tables/reservations".

namespace tarlex::app_state {
class ScreenRegistry;
}

namespace tarlex::tables_screens {

void registerTableScreens(app_state::ScreenRegistry& registry);

} // namespace tarlex::tables_screens
