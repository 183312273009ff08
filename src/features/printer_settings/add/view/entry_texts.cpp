/*
 * Maps printer groups, connections and transports to the translated texts and icon glyphs that
 * stand for them. Functions for a transport first test whether it is a PDF choice, which is
 * described by its output; other transports are described by their connection, label and detail.
 * The functions keep no state, and the caller passes in translations and platform where they are
 * needed.
 */
#include "features/printer_settings/add/view/entry_texts.h"

#include "features/printing/print_outcome_notice.h"
#include "l10n/gen/app_localizations.h"

namespace tarlex::printer_settings::entry_texts {

using namespace tarlex::printing;

namespace {

// Glyphs of the icon font, by role.
constexpr char32_t kPrinter = 0xE141;
constexpr char32_t kNetwork = 0xE125;
constexpr char32_t kUsb = 0xE356;
constexpr char32_t kBluetooth = 0xE05C;
constexpr char32_t kBluetoothLe = 0xE1B8;
constexpr char32_t kSerial = 0xE4E3;
constexpr char32_t kSystemPrinter = 0xE0CC;
constexpr char32_t kShare = 0xE156;
constexpr char32_t kA4 = 0xE0C0;
constexpr char32_t kReceipt = 0xE3D3;
constexpr char32_t kKeyboard = 0xE284;
constexpr char32_t kRefresh = 0xE145;

} // namespace

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new group here. The empty text after it covers a value outside the enum.
QString groupLabel(const AppLocalizations& l, PrinterGroup group)
{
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
        return l.printingGroupSystem();
    }
    return {};
}

// The platform tests end in a catch-all: for USB, whatever is neither Windows nor Android gets the
// Mac text, and for Bluetooth, whatever is not Windows gets the Android one. A new platform would
// silently take these hints.
QString groupHint(const AppLocalizations& l, PrinterGroup group, PrinterPlatform platform)
{
    switch (group) {
    case PrinterGroup::usb:
        if (platform == PrinterPlatform::windows) {
            return l.printingHintUsbWindows();
        }
        return platform == PrinterPlatform::android ? l.printingHintUsbAndroid() : l.printingHintUsbMac();
    case PrinterGroup::bluetooth:
        return platform == PrinterPlatform::windows ? l.printingHintBluetoothWindows()
                                                    : l.printingHintBluetoothAndroid();
    case PrinterGroup::ble:
        return platform == PrinterPlatform::windows ? l.printingHintBleWindows() : l.printingHintBle();
    case PrinterGroup::network:
        return l.printingHintNetwork();
    case PrinterGroup::system:
        return l.printingHintSystem();
    }
    return {};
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
    // System printers share the USB text for an empty list.
    case PrinterGroup::usb:
    case PrinterGroup::system:
        return l.printingEmptyUsb();
    }
    return {};
}

QString groupFailureText(
    const AppLocalizations& l, PrinterGroup group, PrinterPlatform platform, std::optional<PrinterFailureKind> kind)
{
    // One combination has its own wording: an unsupported failure for BLE on Windows. A missing
    // kind does not match the comparison and goes on to the general text.
    if (group == PrinterGroup::ble && platform == PrinterPlatform::windows && kind == PrinterFailureKind::unsupported) {
        return l.printingFailBleWindows();
    }
    return printFailureText(l, kind);
}

// The system connection and the fallback share the plain printer glyph; kSystemPrinter is used by
// transportIcon() alone, for a PDF choice that prints to a system printer.
char32_t connectionIcon(PrinterConnection connection)
{
    switch (connection) {
    case PrinterConnection::system:
        return kPrinter;
    case PrinterConnection::network:
        return kNetwork;
    case PrinterConnection::usb:
        return kUsb;
    case PrinterConnection::bluetooth:
        return kBluetooth;
    case PrinterConnection::ble:
        return kBluetoothLe;
    case PrinterConnection::serial:
        return kSerial;
    }
    return kPrinter;
}

char32_t groupIcon(PrinterGroup group)
{
    switch (group) {
    case PrinterGroup::usb:
        return kUsb;
    case PrinterGroup::bluetooth:
        return kBluetooth;
    case PrinterGroup::ble:
        return kBluetoothLe;
    case PrinterGroup::network:
        return kNetwork;
    case PrinterGroup::system:
        return kPrinter;
    }
    return kPrinter;
}

QString transportTitle(const AppLocalizations& l, const PrinterTransport& transport)
{
    // Dialog and share are ways of printing, so they get fixed translated names. The other outputs
    // fall through to the transport's own label, and an empty label gives way to the id.
    if (const auto* choice = dynamic_cast<const PdfPrinterChoice*>(&transport)) {
        if (choice->output() == PdfOutput::dialog) {
            return l.printingModeSystem();
        }
        if (choice->output() == PdfOutput::share) {
            return l.printingModeShare();
        }
    }
    const QString label = transport.label();
    return label.isEmpty() ? transport.id() : label;
}

namespace {

// The platform matters for the dialog alone, where iOS has its own hint.
QString choiceSubtitle(const AppLocalizations& l, const PdfPrinterChoice& choice, PrinterPlatform platform)
{
    switch (choice.output()) {
    case PdfOutput::dialog:
        return platform == PrinterPlatform::ios ? l.printingDialogHintIos() : l.printingDialogHint();
    case PdfOutput::share:
        return l.printingModeShareHint();
    case PdfOutput::ipp:
        return l.printingIppHint();
    case PdfOutput::systemPrinter:
        return l.printingSystemPrinterHint();
    }
    return {};
}

} // namespace

QString transportSubtitle(const AppLocalizations& l, const PrinterTransport& transport, PrinterPlatform platform)
{
    if (const auto* choice = dynamic_cast<const PdfPrinterChoice*>(&transport)) {
        return choiceSubtitle(l, *choice, platform);
    }
    QString text = groupLabel(l, printerGroupOf(transport.connection()));
    const std::optional<QString> detail = transport.detail();
    // A missing or empty detail leaves the group name without a trailing separator. With the group
    // "USB" and the detail "COM3" the text reads "USB · COM3".
    if (detail && !detail->isEmpty()) {
        text += QStringLiteral(" · ") + *detail;
    }
    return text;
}

// Unlike transportSubtitle(), this leaves the group name out, and it drops a detail equal to the
// label so that an entry does not say the same thing twice. No value means there is nothing to
// add; for a PDF choice the result is set.
std::optional<QString> entrySubtitle(
    const AppLocalizations& l, const PrinterTransport& transport, PrinterPlatform platform)
{
    if (const auto* choice = dynamic_cast<const PdfPrinterChoice*>(&transport)) {
        return choiceSubtitle(l, *choice, platform);
    }
    const std::optional<QString> detail = transport.detail();
    if (detail && !detail->isEmpty() && *detail != transport.label()) {
        return detail;
    }
    return std::nullopt;
}

char32_t transportIcon(const PrinterTransport& transport)
{
    // The output is looked at before the connection, since choices that differ in output need
    // different glyphs. An output the inner switch does not know falls through to the connection's
    // icon.
    if (const auto* choice = dynamic_cast<const PdfPrinterChoice*>(&transport)) {
        switch (choice->output()) {
        case PdfOutput::share:
            return kShare;
        case PdfOutput::systemPrinter:
            return kSystemPrinter;
        case PdfOutput::ipp:
            return kA4;
        case PdfOutput::dialog:
            return kPrinter;
        }
    }
    return connectionIcon(transport.connection());
}

// This and the three functions below give other files access to glyphs whose constants are local
// to this one. The A4 glyph is also the one transportIcon() uses for IPP.
char32_t a4Icon()
{
    return kA4;
}
char32_t receiptIcon()
{
    return kReceipt;
}
char32_t manualIcon()
{
    return kKeyboard;
}
char32_t refreshIcon()
{
    return kRefresh;
}

} // namespace tarlex::printer_settings::entry_texts
