/*
 * Declares the single function that makes the expenses screen known to the registry.
 */
#pragma once

namespace tarlex::app_state {
class ScreenRegistry;
}

namespace tarlex::expenses {

// "/expenses".
void registerExpenseScreens(app_state::ScreenRegistry& registry);

} // namespace tarlex::expenses
