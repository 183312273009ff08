#pragma once

// Saving a unit of the store's own from the unit sheet: a new one, whole or decimal, or a new
// name for one. The repository refuses with a code (a name missing, too long or taken, too
// many units, no right to write) that the sheet words next to the field or above the form.

#include "data/db/store_unit_store.h"
#include "features/settings/state/units/unit_save_ports.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace tarlex::store_settings {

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
