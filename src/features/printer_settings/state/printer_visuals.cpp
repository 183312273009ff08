/*
 * Maps printers, transports, failures and print results to the words and icons the screens show.
 * Transports found in a search and saved printers have parallel functions for title, subtitle and
 * icon: the first branch on whether the transport is a PdfPrinterChoice and on its output, the
 * second on the saved kind. Both fall back on the connection for other printers. The functions
 * keep no state, and the texts come from the catalogue passed in or from the printer itself.
 */
#include "features/printer_settings/state/printer_visuals.h"

#include "core/catalog/stock_text.h"
#include "ui/printing/printer_icons.h"

#include <QDir>

namespace tarlex::printing {

namespace {

// Null for a transport of any other class, which is how the functions below choose between the
// output of a PDF choice and the connection of a printer. The pointer refers to the transport
// passed in and lives no longer than it.
const PdfPrinterChoice* pdfChoiceOf(const PrinterTransport& transport)
{
    return dynamic_cast<const PdfPrinterChoice*>(&transport);
}

// The detail of a transport that has one that is not empty.
std::optional<QString> shownDetail(const std::optional<QString>& detail)
{
    // An empty detail counts as none, so callers do not end a subtitle with a bare separator.
    if (detail && !detail->isEmpty()) {
        return detail;
    }
    return std::nullopt;
}

QString pdfChoiceSubtitle(const AppLocalizations& l, const PdfPrinterChoice& choice, PrinterPlatform platform)
{
    // The platform matters for the dialog alone; iOS has its own wording there.
    switch (choice.output()) {
    case PdfOutput::dialog:
        return platform == PrinterPlatform::ios ? l.printingDialogHintIos() : l.printingDialogHint();
    case PdfOutput::share:
        return l.printingModeShareHint();
    case PdfOutput::ipp:
        return l.printingIppHint();
    case PdfOutput::systemPrinter:
        break;
    }
    return l.printingSystemPrinterHint();
}

} // namespace

QString groupLabel(const AppLocalizations& l, PrinterGroup group)
{
    // The switches here list every value without a default, so a compiler that checks enum
    // switches can point out a value added later. One case breaks out to the final return, which
    // also gives the function an answer on every path.
    switch (group) {
    case PrinterGroup::usb:
        return l.printingGroupUsb();
    case PrinterGroup::bluetooth:
        return l.printingGroupBluetooth();
    case PrinterGroup::ble:
        return l.printingGroupBle();
    case PrinterGroup::network:
        return l.printingGroupNetwork();
    case PrinterGroup::system:
        break;
    }
    return l.printingGroupSystem();
}

QString connectionLabel(const AppLocalizations& l, PrinterConnection connection)
{
    // The label is that of the group, not of the connection itself. A serial connection has no
    // group of its own, so it shows the name of the group printerGroupOf puts it in.
    return groupLabel(l, printerGroupOf(connection));
}

QString groupHint(const AppLocalizations& l, PrinterGroup group, PrinterPlatform platform)
{
    const bool windows = platform == PrinterPlatform::windows;
    switch (group) {
    case PrinterGroup::usb:
        // Windows, Android and Linux have their own USB text; any other platform gets the Mac's.
        if (windows) {
            return l.printingHintUsbWindows();
        }
        if (platform == PrinterPlatform::android) {
            return l.printingHintUsbAndroid();
        }
        // Linux sets its queues up in CUPS, not under the Mac's "Printers & Scanners".
        return platform == PrinterPlatform::linux ? l.printingHintUsbLinux() : l.printingHintUsbMac();
    case PrinterGroup::bluetooth:
        // Anything but Windows gets the Android text here, while the BLE case below falls back to
        // a text without a platform.
        return windows ? l.printingHintBluetoothWindows() : l.printingHintBluetoothAndroid();
    case PrinterGroup::ble:
        return windows ? l.printingHintBleWindows() : l.printingHintBle();
    case PrinterGroup::network:
        return l.printingHintNetwork();
    case PrinterGroup::system:
        break;
    }
    return l.printingHintSystem();
}

QString groupEmpty(const AppLocalizations& l, PrinterGroup group)
{
    switch (group) {
    case PrinterGroup::bluetooth:
        return l.printingEmptyBluetooth();
    case PrinterGroup::ble:
        return l.printingEmptyBle();
    case PrinterGroup::network:
        return l.printingEmptyNetwork();
    // USB and system groups share one text for an empty list.
    case PrinterGroup::usb:
    case PrinterGroup::system:
        break;
    }
    return l.printingEmptyUsb();
}

QString failureText(const AppLocalizations& l, std::optional<PrinterFailureKind> kind)
{
    // No kind and the unknown kind read the same: the general text that the print failed, without
    // a reason.
    if (!kind) {
        return l.printingOutcomeFailed();
    }
    switch (*kind) {
    case PrinterFailureKind::unsupported:
        return l.printingFailUnsupported();
    case PrinterFailureKind::permissionDenied:
        return l.printingFailPermission();
    case PrinterFailureKind::adapterOff:
        return l.printingFailBluetoothOff();
    case PrinterFailureKind::locationOff:
        return l.printingFailLocationOff();
    case PrinterFailureKind::notFound:
        return l.printingFailNotFound();
    case PrinterFailureKind::busy:
        return l.printingFailBusy();
    case PrinterFailureKind::timeout:
        return l.printingFailTimeout();
    case PrinterFailureKind::rejected:
        return l.printingFailRejected();
    case PrinterFailureKind::unknown:
        break;
    }
    return l.printingOutcomeFailed();
}

QString groupFailureText(
    const AppLocalizations& l, PrinterGroup group, PrinterPlatform platform, std::optional<PrinterFailureKind> kind)
{
    // Only this combination has its own wording. The kind is optional, and a missing one does not
    // equal unsupported, so it goes on to failureText and gets the general text.
    if (group == PrinterGroup::ble && platform == PrinterPlatform::windows && kind == PrinterFailureKind::unsupported) {
        return l.printingFailBleWindows();
    }
    return failureText(l, kind);
}

QString platformNote(const AppLocalizations& l, PrinterPlatform platform)
{
    switch (platform) {
    case PrinterPlatform::android:
        return l.printingPlatformAndroid();
    case PrinterPlatform::ios:
        return l.printingPlatformIos();
    case PrinterPlatform::windows:
        return l.printingPlatformWindows();
    case PrinterPlatform::macos:
        return l.printingPlatformMac();
    case PrinterPlatform::linux:
        return l.printingPlatformLinux();
    case PrinterPlatform::web:
        break;
    }
    return l.printingPlatformWeb();
}

QString transportTitle(const AppLocalizations& l, const PrinterTransport& transport)
{
    // The dialog and sharing are ways to print rather than devices, so they have fixed, translated
    // titles. An IPP or system printer leaves this block and is titled by its label like any other
    // transport.
    if (const PdfPrinterChoice* choice = pdfChoiceOf(transport)) {
        if (choice->output() == PdfOutput::dialog) {
            return l.printingModeSystem();
        }
        if (choice->output() == PdfOutput::share) {
            return l.printingModeShare();
        }
    }
    const QString label = transport.label();
    // A device that reports no name is listed by its id, so that the row is not blank.
    return label.isEmpty() ? transport.id() : label;
}

QString transportSubtitle(const AppLocalizations& l, const PrinterTransport& transport, PrinterPlatform platform)
{
    if (const PdfPrinterChoice* choice = pdfChoiceOf(transport)) {
        return pdfChoiceSubtitle(l, *choice, platform);
    }
    // Starts from the connection's group label and appends the detail if there is one: a USB
    // transport with the detail "USB001" shows the USB label, the separator and "USB001". The
    // detail is not compared with the title, unlike in entrySubtitle.
    QString text = connectionLabel(l, transport.connection());
    if (const std::optional<QString> detail = shownDetail(transport.detail())) {
        text += kPartSeparator + *detail;
    }
    return text;
}

std::optional<QString> entrySubtitle(
    const AppLocalizations& l, const PrinterTransport& transport, PrinterPlatform platform)
{
    if (const PdfPrinterChoice* choice = pdfChoiceOf(transport)) {
        return pdfChoiceSubtitle(l, *choice, platform);
    }
    // Leaves the connection out and gives the detail alone. A detail that repeats the label is
    // dropped: label "Kitchen" with detail "Kitchen" gives none, and the row then has no second
    // line.
    const std::optional<QString> detail = shownDetail(transport.detail());
    if (detail && *detail != transport.label()) {
        return detail;
    }
    return std::nullopt;
}

ui::TarlexIcon connectionIcon(PrinterConnection connection)
{
    // Goes by the connection and not by its group, so serial keeps an icon of its own although its
    // label comes from a group.
    switch (connection) {
    case PrinterConnection::network:
        return icons::network;
    case PrinterConnection::usb:
        return icons::usb;
    case PrinterConnection::bluetooth:
        return icons::bluetooth;
    case PrinterConnection::ble:
        return icons::bluetoothLe;
    case PrinterConnection::serial:
        return icons::serial;
    case PrinterConnection::system:
        break;
    }
    return icons::printer;
}

ui::TarlexIcon transportIcon(const PrinterTransport& transport)
{
    if (const PdfPrinterChoice* choice = pdfChoiceOf(transport)) {
        // savedPrinterIcon gives the matching kinds the same icons; change both together, or a
        // printer changes its icon once it is saved.
        switch (choice->output()) {
        case PdfOutput::share:
            return icons::share;
        case PdfOutput::systemPrinter:
            return icons::systemPrinter;
        case PdfOutput::ipp:
            return icons::a4;
        case PdfOutput::dialog:
            break;
        }
        return icons::printer;
    }
    return connectionIcon(transport.connection());
}

QString savedPrinterTitle(const AppLocalizations& l, const SavedPrinter& printer)
{
    if (printer.kind == PrinterKind::dialog) {
        return l.printingModeSystem();
    }
    if (printer.kind == PrinterKind::share) {
        return l.printingModeShare();
    }
    // Same fallback as transportTitle: the label, or the id when the label is empty.
    return printer.label.isEmpty() ? printer.id : printer.label;
}

QString savedPrinterSubtitle(const AppLocalizations& l, const SavedPrinter& printer)
{
    // Built in three steps: the text of the kind, the A4 label in front, the detail behind. A
    // system printer of type A4 with a detail reads A4 label, system printer hint, detail, with
    // separators between them.
    QString text;
    switch (printer.kind) {
    case PrinterKind::escPos:
        text = connectionLabel(l, printer.connection);
        break;
    case PrinterKind::dialog:
        text = l.printingDialogHint();
        break;
    case PrinterKind::systemPrinter:
        text = l.printingSystemPrinterHint();
        break;
    case PrinterKind::share:
        text = l.printingGroupSystem();
        break;
    case PrinterKind::ipp:
        text = l.printingIppHint();
        break;
    }
    // An IPP printer is left out because its own hint already stands for a sheet printer; the
    // others would otherwise not show that they are set to A4.
    if (printer.type == PrinterType::a4 && printer.kind != PrinterKind::ipp) {
        text = l.printingPaperA4() + kPartSeparator + text;
    }
    // Here the detail is checked against the label, so a printer labelled by its detail does not
    // show it twice.
    if (const std::optional<QString> detail = shownDetail(printer.detail); detail && *detail != printer.label) {
        text += kPartSeparator + *detail;
    }
    return text;
}

ui::TarlexIcon savedPrinterIcon(const SavedPrinter& printer)
{
    switch (printer.kind) {
    case PrinterKind::escPos:
        return connectionIcon(printer.connection);
    case PrinterKind::systemPrinter:
        return icons::systemPrinter;
    case PrinterKind::share:
        return icons::share;
    case PrinterKind::ipp:
        return icons::a4;
    case PrinterKind::dialog:
        break;
    }
    return icons::printer;
}

} // namespace tarlex::printing

namespace tarlex {

QString printOutcomeMessage(const AppLocalizations& l, const PrintResult& result)
{
    // Each outcome reads only the field that belongs to it: the file counts for a printed result,
    // the failure kind for a failed one. The path is given native separators first, so
    // "C:/out/a.pdf" shows backslashes on Windows, and is then isolated so that a right-to-left
    // sentence does not reorder its parts.
    switch (result.outcome) {
    case PrintOutcome::printed:
        // A file chosen in the print dialog is named, so that it can be found again.
        if (!result.file.isEmpty())
            return l.printingOutcomeSavedTo(isolateLtr(QDir::toNativeSeparators(result.file)));
        return l.printingOutcomePrinted();
    case PrintOutcome::shared:
        return l.printingOutcomeShared();
    case PrintOutcome::cancelled:
        return l.printingOutcomeCancelled();
    case PrintOutcome::noPrinter:
        return l.printingOutcomeNoPrinter();
    case PrintOutcome::failed:
        break;
    }
    // A failed result without a kind still gets a message, since failureText accepts none.
    return printing::failureText(l, result.failure);
}

} // namespace tarlex
