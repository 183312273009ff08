/*
 * Carries out the changes and test prints of the printer settings page. Each named change only
 * builds a function from settings to settings and hands it to update, which runs it against the
 * key-value store in the ports. Test prints go to the print service or the station printer and
 * answer through a callback. The two free functions at the top use no port: one reads a finished
 * result, the other builds the job that printStationTest takes.
 */
#include "features/printer_settings/flow/printer_settings_flow.h"

#include "platform/printing/printer_settings_store.h"
#include "services/print_service/print_service_providers.h"

namespace tarlex::printer_settings {

using printing::PrinterConnection;
using printing::PrinterKind;
using printing::PrinterSettings;
using printing::PrinterType;
using printing::SavedPrinter;

TestFollowUp testFollowUp(const PrintResult& result, const SavedPrinter& receiptPrinter)
{
    // Decided before the outcome is looked at: an IPP printer whose job used the dialog answers
    // dialogFallback even when the user then cancelled that dialog.
    if (receiptPrinter.kind == PrinterKind::ipp && result.usedDialogFallback) {
        return TestFollowUp::dialogFallback;
    }
    // All four conditions must hold. The same ESC/POS printer on USB, or a network one whose type
    // is A4, answers none.
    if (result.outcome == PrintOutcome::printed && receiptPrinter.kind == PrinterKind::escPos
        && receiptPrinter.type != PrinterType::a4 && receiptPrinter.connection == PrinterConnection::network) {
        return TestFollowUp::askCameOut;
    }
    return TestFollowUp::none;
}

StationPrintJob stationTestJob(const PrintStation& station, const QString& title, const QString& itemName,
    const QString& languageCode, const QDateTime& now, const QString& timeZone)
{
    StationPrintJob job;
    job.stationId = station.id;
    job.data.stationName = title;
    // The item name is stored under the one language given, so languageCode has to be the language
    // itemName is written in.
    job.data.lines.push_back({ LocalizedText { { languageCode, itemName } }, 1000, 1, std::nullopt, std::nullopt });
    job.data.sentAt = now;
    job.data.timeZone = timeZone.isEmpty() ? QStringLiteral("Asia/Baghdad") : timeZone;
    return job;
}

PrinterSettingsFlow::PrinterSettingsFlow(PrinterSettingsPorts ports)
    : m_ports(std::move(ports))
{
}

PrinterSettings PrinterSettingsFlow::update(const SettingsChange& change) const
{
    return printing::updatePrinterSettings(*m_ports.kv, change);
}

PrinterSettings PrinterSettingsFlow::savePrinter(const SavedPrinter& printer) const
{
    // The change works on the settings that the update passes in, not on a copy the page read
    // earlier, so it must not carry whole settings in its capture. The same holds for the changes
    // below.
    return update([printer](const PrinterSettings& settings) { return settings.upsert(printer); });
}

PrinterSettings PrinterSettingsFlow::removePrinter(const QString& id) const
{
    return update([id](const PrinterSettings& settings) { return settings.remove(id); });
}

PrinterSettings PrinterSettingsFlow::assign(printing::PrinterRole role, const QString& id) const
{
    return update([role, id](const PrinterSettings& settings) { return settings.assign(role, id); });
}

PrinterSettings PrinterSettingsFlow::stopKitchen() const
{
    return update([](const PrinterSettings& settings) { return settings.unassign(); });
}

PrinterSettings PrinterSettingsFlow::assignStation(const QString& stationId, const QString& target) const
{
    return update(
        [stationId, target](const PrinterSettings& settings) { return settings.assignStation(stationId, target); });
}

PrinterSettings PrinterSettingsFlow::addStationPrinter(const SavedPrinter& printer, const QString& stationId) const
{
    // Saving the printer and giving it to the station is one change; as two updates, a failure
    // between them would leave a saved printer without its station.
    return update([printer, stationId](
                      const PrinterSettings& settings) { return settings.upsertForStation(printer, stationId); });
}

std::optional<SavedPrinter> PrinterSettingsFlow::switchToA4(const SavedPrinter& printer) const
{
    // The conversion is tried before any update, so a printer that has no A4 network form leaves
    // the store untouched.
    const std::optional<SavedPrinter> a4 = printer.asA4Network();
    if (!a4) {
        return std::nullopt;
    }
    // The old id is captured apart from the new printer because replace finds the entry by it. If
    // the update throws, the new printer is not returned either.
    update([old = printer.id, a4 = *a4](const PrinterSettings& settings) { return settings.replace(old, a4); });
    return a4;
}

void PrinterSettingsFlow::printTestPage(PrintResultDone done) const
{
    m_ports.print->printTestPage(std::move(done));
}

void PrinterSettingsFlow::printStationTest(const StationPrintJob& job, const std::optional<QString>& defaultStationId,
    std::function<void(std::optional<PrintResult>)> done) const
{
    // Copied out of the job because the callback needs it to find its result, and the job is only
    // a reference that may be gone by the time the tickets finish.
    const QString stationId = job.stationId;
    m_ports.stations->printStationTickets(
        { job }, false, defaultStationId, [stationId, done = std::move(done)](const StationResults& results) {
            // The results are keyed by station id. A station with no entry answers none, which the
            // caller must tell apart from a failed print.
            const auto found = results.find(stationId);
            if (done) {
                done(found == results.end() ? std::nullopt : found->second);
            }
        });
}

} // namespace tarlex::printer_settings
