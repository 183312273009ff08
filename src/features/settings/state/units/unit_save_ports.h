#pragma once

// What saving a unit of the store's own needs from the program: the repository's making and
// renaming of a custom unit, read when a function runs, so that the member signed in then is
// the one who writes.

#include "data/db/store_unit_store.h"

#include <QString>

#include <functional>
#include <vector>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::store_settings {

// `builtinNames` are the built-in units' shown names, which a custom name may not repeat.
struct UnitSavePorts {
    std::function<StoreUnitRow(bool allowsDecimal, const QString& name, const std::vector<QString>& builtinNames)>
        createCustomUnit;
    std::function<void(const QString& unitId, const QString& name, const std::vector<QString>& builtinNames)>
        renameCustomUnit;
};

UnitSavePorts unitSavePorts(state::ProviderContainer& container);

} // namespace tarlex::store_settings
