/*
 * Resolves each station's target once and derives the picker's mark and the note from it, while
 * separate functions give the button text and the picker's options. The rows and the options share
 * one set of ids ("receipt", "off" and the printers' own), so a change to one of these strings has
 * to be made in both.
 */
#include "features/printer_settings/state/station_targets.h"

#include "features/printer_settings/state/printer_visuals.h"

namespace tarlex::printer_settings {

using printing::PrinterKind;
using printing::SavedPrinter;

namespace {

// The kinds listed here are the ones that spare an automatic station the note in stationRows; a
// new kind counts as needing a dialog until it is added.
bool printsWithoutDialog(const SavedPrinter& printer)
{
    return printer.kind == PrinterKind::escPos || printer.kind == PrinterKind::systemPrinter
        || printer.kind == PrinterKind::ipp;
}

} // namespace

std::vector<StationRow> stationRows(
    const std::vector<PrintStation>& stations, const printing::PrinterSettings& settings)
{
    std::vector<StationRow> rows;
    for (std::size_t i = 0; i < stations.size(); ++i) {
        StationRow row { stations[i], settings.stationTarget(stations[i].id, i == 0), {}, false };
        if (row.target.off) {
            row.choice = QStringLiteral("off");
        } else if (row.target.dedicated && row.target.printer) {
            row.choice = row.target.printer->id;
        } else {
            row.choice = QStringLiteral("receipt");
        }
        // A station that follows the receipt printer is checked too, because the test looks at the
        // resolved printer and not at dedicated.
        row.noPrinterNote = row.station.autoPrint && !row.target.off
            && (!row.target.printer || !printsWithoutDialog(*row.target.printer));
        rows.push_back(std::move(row));
    }
    return rows;
}

QString stationTargetLabel(const AppLocalizations& l, const printing::StationTarget& target)
{
    if (target.off) {
        return l.kitchenPrinterOff();
    }
    if (target.dedicated && target.printer) {
        return printing::savedPrinterTitle(l, *target.printer);
    }
    return l.kitchenPrinterLikeReceipt();
}

std::vector<ui::ChoiceOption<QString>> stationChoices(
    const AppLocalizations& l, const printing::PrinterSettings& settings)
{
    std::vector<ui::ChoiceOption<QString>> options { { QStringLiteral("receipt"), l.kitchenPrinterLikeReceipt() } };
    for (const SavedPrinter& printer : settings.printers) {
        options.push_back({ printer.id, printing::savedPrinterTitle(l, printer) });
    }
    options.push_back({ QStringLiteral("off"), l.kitchenPrinterOff() });
    return options;
}

} // namespace tarlex::printer_settings
