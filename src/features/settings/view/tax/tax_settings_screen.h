#pragma once

// The tax settings at "/settings/tax": the form for a member who may change the store
// settings, a read-only summary for everybody else.

#include <QWidget>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::app_state {
class Router;
class ScreenRegistry;
} // namespace tarlex::app_state

namespace tarlex::store_settings {

class StoreSettingsFrame;

// The screen's frame; without a router nothing leads to the product list.
StoreSettingsFrame* makeTaxSettingsScreen(
    state::ProviderContainer& container, app_state::Router* router, QWidget* parent = nullptr);

} // namespace tarlex::store_settings
