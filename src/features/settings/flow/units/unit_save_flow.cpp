#include "features/settings/flow/units/unit_save_flow.h"

#include "core/state/provider_container.h"
#include "data/providers/store_unit_repository_provider.h"
#include "data/repositories/store_unit_repository.h"

#include <utility>

namespace tarlex::store_settings {

UnitSavePorts unitSavePorts(state::ProviderContainer& container)
{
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

UnitSaveFlow::UnitSaveFlow(UnitSavePorts ports)
    : m_ports(std::move(ports))
{
}

UnitSaved UnitSaveFlow::save(const std::optional<StoreUnitRow>& existing, bool allowsDecimal, const QString& name,
    const std::vector<QString>& builtinNames) const
{
    try {
        if (!existing)
            return { .row = m_ports.createCustomUnit(allowsDecimal, name, builtinNames), .refusal = QString() };
        m_ports.renameCustomUnit(existing->id, name, builtinNames);
        StoreUnitRow stored = *existing;
        stored.name = name;
        return { .row = stored, .refusal = QString() };
    } catch (const StoreUnitException& error) {
        return { .row = std::nullopt, .refusal = error.code() };
    }
}

} // namespace tarlex::store_settings
