#pragma once

// Unit texts and the units the product editor offers, over the store's unit rows, the unit
// keys that live products use and the store's business type. The repository itself is in
// store_unit_repository_provider.h.

#include "core/catalog/unit_text.h"
#include "core/state/async_provider.h"
#include "core/state/provider.h"

#include <QHash>
#include <QSet>

#include <memory>
#include <optional>
#include <vector>

namespace tarlex {

// The unit texts over the current store units (none while they load).
extern const state::Provider<UnitText> unitTextProvider;
extern const state::StreamProvider<QSet<QString>> usedUnitKeysProvider;
extern const state::StreamProvider<QHash<QString, int64_t>> unitUsageCountsProvider;
// The unit keys the editor offers a product whose unit is the key (none for a new product).
extern const state::ProviderFamily<std::vector<QString>, std::optional<QString>> offeredUnitsProvider;

} // namespace tarlex
