#pragma once

// The way other screens open label printing with products chosen in advance, and the label
// family's screens for the router.

#include <QString>

#include <vector>

class QWidget;

namespace tarlex::app_state {
class Router;
class ScreenRegistry;
} // namespace tarlex::app_state

namespace tarlex::labels {

// The label print screen with the products chosen: pushed on the router as "/labels", or
// without a router as a page over the window of `context` in the same providers.
void openLabelPrint(QWidget* context, app_state::Router* router, const std::vector<QString>& productIds = {});

// The screens of "/labels" and "/settings/labels".
void registerLabelScreens(app_state::ScreenRegistry& registry);

} // namespace tarlex::labels
