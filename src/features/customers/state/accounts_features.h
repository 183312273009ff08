#pragma once

// The feature switches behind the accounts tabs, and the contact actions of the customer
// screens.

#include "core/rbac/store_features.h"
#include "core/state/provider.h"
#include "features/customers/face/customer_links.h"

#include <memory>

namespace tarlex::customers {

// The store's switches with payroll off where this member on this device cannot use it.
extern const state::Provider<StoreFeatures> accountsFeaturesProvider;

// Links open through the program's external actions; sharing copies to the clipboard.
extern const state::Provider<std::shared_ptr<ui::CustomerLinks>> customerLinksProvider;

} // namespace tarlex::customers
