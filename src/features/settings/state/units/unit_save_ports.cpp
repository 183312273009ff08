/*
 * Wraps the unit repository's create and rename calls in two functions that look the repository up
 * at each call.
 */
#include "features/settings/state/units/unit_save_ports.h"

#include "core/state/provider_container.h"
#include "data/providers/store_unit_repository_provider.h"
#include "data/repositories/store_unit_repository.h"

namespace tarlex::store_settings {

UnitSavePorts unitSavePorts(state::ProviderContainer& container)
{
    // The functions capture this pointer, not the container itself, so the container must outlive
    // each copy of the ports.
    state::ProviderContainer* c = &container;
    UnitSavePorts ports;
    ports.createCustomUnit = [c](bool allowsDecimal, const QString& name, const std::vector<QString>& builtinNames) {
        return c->read(storeUnitRepositoryProvider)->createCustomUnit(allowsDecimal, name, builtinNames);
    };
    ports.renameCustomUnit = [c](const QString& unitId, const QString& name, const std::vector<QString>& builtinNames) {
        c->read(storeUnitRepositoryProvider)->renameCustomUnit(unitId, name, builtinNames);
    };
    return ports;
}

} // namespace tarlex::store_settings
