#pragma once

// The store this device works for, its business profile and feature switches, as the screens
// and the router read them. Until the store row has loaded (or when there is none) the
// profile is the supermarket profile and the switches are the defaults.

#include "core/profiles/business_profile.h"
#include "core/rbac/store_features.h"
#include "core/state/async_provider.h"
#include "core/state/provider.h"
#include "data/db/generated/store_tables.g.h"

#include <optional>

namespace tarlex::app_state {

// The first store row, again after every change of the stores table.
extern const state::StreamProvider<std::optional<StoreRow>> currentStoreProvider;
// profileFor the row's business type; a pointer into the built-in profile table.
extern const state::Provider<const BusinessProfile*> storeProfileProvider;
extern const state::Provider<StoreFeatures> storeFeaturesProvider;

} // namespace tarlex::app_state
