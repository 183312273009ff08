/*
 * Passes a unit switch to the ports and turns standard exceptions into an outcome the caller can
 * show.
 */
#include "features/settings/flow/units/units_flow.h"

#include "data/repositories/store_unit_repository.h"

#include <QtGlobal>

#include <exception>
#include <utility>

namespace tarlex::store_settings {

UnitsFlow::UnitsFlow(SettingsPorts ports)
    : m_ports(std::move(ports))
{
}

UnitSwitch UnitsFlow::setActive(const QString& keyOrId, bool active) const
{
    try {
        m_ports.setUnitActive(keyOrId, active);
        return {};
    } catch (const StoreUnitException& error) {
        // Handlers are tried in order, so this one stands before the general one to keep the
        // refusal's code.
        return { .outcome = UnitSwitch::Outcome::refused, .code = error.code() };
    } catch (const std::exception& error) {
        qWarning("units: %s", error.what());
        return { .outcome = UnitSwitch::Outcome::failed, .code = QString() };
    }
}

} // namespace tarlex::store_settings
