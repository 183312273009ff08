/*
 * Passes printer choices and setting changes to the settings port.
 */
#include "features/labels/flow/label_settings_flow.h"

#include "platform/printing/labels/label_settings_rules.h"

#include <utility>

namespace tarlex::labels {

LabelSettingsFlow::LabelSettingsFlow(LabelPorts ports)
    : m_ports(std::move(ports))
{
}

LabelSettings LabelSettingsFlow::withPrinter(const printing::SavedPrinter& printer) const
{
    return labelWithPrinter(m_ports.loadSettings(), printer);
}

LabelSettings LabelSettingsFlow::usePrinter(const printing::SavedPrinter& printer)
{
    // The printer goes into the settings the port has just read, so other stored changes are not
    // overwritten with older values.
    return m_ports.updateSettings([printer](LabelSettings settings) { return labelWithPrinter(settings, printer); });
}

bool LabelSettingsFlow::change(const LabelChange& change)
{
    try {
        m_ports.updateSettings(change);
        return true;
    } catch (...) {
        // An exception thrown by `change` itself ends here too, not only one from the store.
        return false;
    }
}

} // namespace tarlex::labels
