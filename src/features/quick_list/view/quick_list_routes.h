#pragma once

// The quick list's page of the location table, "/products/quick", and its exit check.

namespace tarlex::app_state {
class Router;
class ScreenRegistry;
}

namespace tarlex::quick_list {

void registerQuickListScreen(app_state::ScreenRegistry& registry);
// The route is left only when the open quick list agrees (it asks about unsaved changes).
void guardQuickListExit(app_state::Router& router);

} // namespace tarlex::quick_list
