/*
 * Creates or renames a custom unit through the ports and turns a StoreUnitException into a code in
 * the result.
 */
#include "features/settings/flow/units/unit_save_flow.h"

#include "data/repositories/store_unit_repository.h"

#include <utility>

namespace tarlex::store_settings {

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
        // The row handed back is the caller's copy with the new name, not one read again, so its
        // other fields are as old as `existing`.
        StoreUnitRow stored = *existing;
        stored.name = name;
        return { .row = stored, .refusal = QString() };
    } catch (const StoreUnitException& error) {
        return { .row = std::nullopt, .refusal = error.code() };
    }
}

} // namespace tarlex::store_settings
