#pragma once

// The work of the printer settings page without its widgets: every change goes through the
// one settings update, one at a time; test prints go through the print seams and answer what
// the page must do next.

#include "core/kitchen/print_stations.h"
#include "features/printer_settings/state/printer_settings_ports.h"
#include "platform/printing/printer_settings.h"
#include "services/print_service/print_service.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tarlex::printer_settings {

using SettingsChange = std::function<printing::PrinterSettings(printing::PrinterSettings)>;

// What follows a finished test page, beside its outcome notice.
enum class TestFollowUp {
    none,
    // An IPP sheet printer could not be reached and the job went to the print dialog.
    dialogFallback,
    // A network receipt printer printed: it may be an office printer that printed the raw
    // commands as text, so the page asks.
    askCameOut,
};
TestFollowUp testFollowUp(const PrintResult& result, const printing::SavedPrinter& receiptPrinter);

// The test ticket of a station: "Test — <name>" with one test item, at `now` in the zone.
StationPrintJob stationTestJob(const PrintStation& station, const QString& title, const QString& itemName,
    const QString& languageCode, const QDateTime& now, const QString& timeZone);

class PrinterSettingsFlow {
public:
    explicit PrinterSettingsFlow(PrinterSettingsPorts ports);

    // Applies the change to the stored settings; a failing write changes nothing and throws.
    printing::PrinterSettings update(const SettingsChange& change) const;
    printing::PrinterSettings savePrinter(const printing::SavedPrinter& printer) const;
    printing::PrinterSettings removePrinter(const QString& id) const;
    printing::PrinterSettings assign(printing::PrinterRole role, const QString& id) const;
    printing::PrinterSettings stopKitchen() const;
    printing::PrinterSettings assignStation(const QString& stationId, const QString& target) const;
    // A printer added for one kitchen station: saved and given to that station in one write,
    // the receipt and kitchen roles left as they were.
    printing::PrinterSettings addStationPrinter(const printing::SavedPrinter& printer, const QString& stationId) const;
    // Replaces the network receipt printer by the IPP sheet printer on its host, in its place
    // and with its roles and stations; none (and no write) for a printer that is not on the
    // network.
    std::optional<printing::SavedPrinter> switchToA4(const printing::SavedPrinter& printer) const;

    void printTestPage(PrintResultDone done) const;
    void printStationTest(const StationPrintJob& job, const std::optional<QString>& defaultStationId,
        std::function<void(std::optional<PrintResult>)> done) const;

private:
    PrinterSettingsPorts m_ports;
};

} // namespace tarlex::printer_settings
