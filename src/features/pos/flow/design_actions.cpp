/*
 * Each write reads the present settings from the ports, derives what to save and stores it, with
 * any std::exception on the way turned into false.
 */
#include "features/pos/flow/design_actions.h"

#include <exception>
#include <utility>

namespace tarlex::pos {

namespace {

// The reads belong to the write passed in, so one that throws also counts as refused. Anything not
// derived from std::exception passes through.
template <class F> bool stored(F write)
{
    try {
        write();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

PosDesignActions::PosDesignActions(PosPorts ports)
    : m_ports(std::move(ports))
{
}

bool PosDesignActions::change(const PosDesignChange& change)
{
    return stored([&] { m_ports.saveDesign(m_ports.design().copyWith(change)); });
}

bool PosDesignActions::choosePreset(PosPreset preset)
{
    return stored([&] { m_ports.saveDesign(m_ports.design().withPreset(preset)); });
}

bool PosDesignActions::reset()
{
    return stored([&] { m_ports.resetDesign(m_ports.design(), m_ports.defaultDesign()); });
}

bool PosDesignActions::chooseDisplayMode(DisplayMode mode)
{
    return stored([&] { m_ports.saveDisplaySettings(m_ports.displaySettings().copyWith(mode)); });
}

} // namespace tarlex::pos
