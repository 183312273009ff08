#pragma once

// The label settings' writes: a change from the settings screen, and the printer chosen on
// the printer sheet. The screens show the stored settings again with the next state, so a
// change that the store refuses leaves them as they were.

#include "features/labels/state/label_ports.h"
#include "platform/printing/printer_settings.h"

namespace tarlex::labels {

class LabelSettingsFlow final {
public:
    explicit LabelSettingsFlow(LabelPorts ports);

    // The stored settings as the given printer would print them; nothing is stored.
    LabelSettings withPrinter(const printing::SavedPrinter& printer) const;
    // Stores the printer as the label printer; a failure of the store propagates.
    LabelSettings usePrinter(const printing::SavedPrinter& printer);
    // Applies `change` to the stored settings; false when the store refused it.
    bool change(const LabelChange& change);

private:
    LabelPorts m_ports;
};

} // namespace tarlex::labels
