#pragma once

// The add printer flow's lists name, describe and draw transports and groups with the shared
// printer visuals; the few icons of the flow's own tiles are here.

#include "features/printer_settings/state/printer_visuals.h"

namespace tarlex::printer_settings::entry_texts {

using printing::entrySubtitle;
using printing::groupEmpty;
using printing::groupFailureText;
using printing::groupHint;
using printing::groupLabel;
using printing::transportSubtitle;
using printing::transportTitle;

// The icon of a group: that of its connection.
char32_t groupIcon(printing::PrinterGroup group);
char32_t connectionIcon(printing::PrinterConnection connection);
char32_t transportIcon(const printing::PrinterTransport& transport);

// Icons of the flow's own tiles.
char32_t a4Icon();
char32_t receiptIcon();
char32_t manualIcon();
char32_t refreshIcon();

} // namespace tarlex::printer_settings::entry_texts
