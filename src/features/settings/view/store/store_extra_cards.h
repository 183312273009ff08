#pragma once

// The cards the store form shows above its own sections: the shop logo and the shop type.

#include <QWidget>

#include <vector>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::store_settings {

std::vector<QWidget*> storeFormTopCards(state::ProviderContainer& container, QWidget& parent);

} // namespace tarlex::store_settings
