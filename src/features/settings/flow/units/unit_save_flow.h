#pragma once

// Saving a unit of the store's own from the unit sheet: a new one, whole or decimal, or a new
// name for one. The repository refuses with a code (a name missing, too long or taken, too
// many units, no right to write) that the sheet words next to the field or above the form.

#include "data/db/store_unit_store.h"

#include <QString>

#include <functional>
#include <optional>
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

// The stored row, or the repository's refusal code without one.
struct UnitSaved {
    std::optional<StoreUnitRow> row;
    QString refusal;
};

class UnitSaveFlow {
public:
    explicit UnitSaveFlow(UnitSavePorts ports);

    // Renames `existing` when given, else makes a new unit; failures other than a refusal
    // pass on.
    UnitSaved save(const std::optional<StoreUnitRow>& existing, bool allowsDecimal, const QString& name,
        const std::vector<QString>& builtinNames) const;

private:
    UnitSavePorts m_ports;
};

} // namespace tarlex::store_settings
