#pragma once

// The way other screens open label printing with products chosen in advance: "/labels" on
// the router, the chosen ids handed over with the page. Without a router nothing opens.

#include <QString>

#include <vector>

namespace tarlex::app_state {
class Router;
}

namespace tarlex::labels {

void openLabelPrint(app_state::Router* router, const std::vector<QString>& productIds = {});

} // namespace tarlex::labels
