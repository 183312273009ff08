#pragma once

// Where each kitchen station prints on this device, as the station card shows it: the
// resolved target, the choice the picker marks and whether the "no printer" note applies.

#include "core/kitchen/print_stations.h"
#include "l10n/gen/app_localizations.h"
#include "platform/printing/printer_settings.h"
#include "ui/settings/choice_list.h"

#include <QString>

#include <vector>

namespace tarlex::printer_settings {

struct StationRow {
    PrintStation station;
    printing::StationTarget target;
    // What the picker marks: "off", "receipt" or the station's own printer's id.
    QString choice;
    // An automatic station whose printer is missing or needs a dialog or the share sheet.
    bool noPrinterNote = false;
};

// One row per station, in the store's order; the first is the default station.
std::vector<StationRow> stationRows(
    const std::vector<PrintStation>& stations, const printing::PrinterSettings& settings);
// The button text of a target.
QString stationTargetLabel(const AppLocalizations& l, const printing::StationTarget& target);
// The receipt printer, every saved printer in order, then "off".
std::vector<ui::ChoiceOption<QString>> stationChoices(
    const AppLocalizations& l, const printing::PrinterSettings& settings);

} // namespace tarlex::printer_settings
