/*
 * Checks how printers are presented: title, subtitle, icon, hints and failure texts for saved
 * printers, for transports found in a search and for whole connection groups. The functions under
 * test take a localization plus a printer, transport, group or platform and return text or an
 * icon, so tables of inputs and expected results cover them. The last test opens the bundled icon
 * font and its name map, to make sure that the icons the other tests compare can really be drawn.
 */
#include "features/printer_settings/state/printer_visuals.h"
#include "l10n/gen/app_localizations.h"
#include "platform/printing/print_labels.h"
#include "support/listed_transport.h"
#include "ui/printing/printer_icons.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRawFont>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace printer_visuals_test {

using namespace tarlex;
using namespace tarlex::printing;

namespace {

const AppLocalizations& en()
{
    // Static, because the reference handed out points into this object and is used long after the
    // function has returned.
    static const PrintLabels labels(QStringLiteral("en"));
    return labels.l10n();
}

// The id comes last and has a default because the title shows it just when the label is empty; a
// case with a label can ignore it.
SavedPrinter saved(PrinterKind kind, PrinterType type, QString label, PrinterConnection connection,
    std::optional<QString> detail, QString id = QStringLiteral("network:192.168.1.40:9100"))
{
    SavedPrinter printer;
    printer.id = std::move(id);
    printer.kind = kind;
    printer.type = type;
    printer.label = std::move(label);
    printer.connection = connection;
    printer.detail = std::move(detail);
    return printer;
}

TEST(PrinterVisuals, SavedPrintersAreTitledDescribedAndDrawnByKind)
{
    const AppLocalizations& l = en();
    struct Case {
        const char* name;
        SavedPrinter printer;
        QString title;
        QString subtitle;
        ui::TarlexIcon icon;
    };
    // An empty label is replaced by the id, as in the first case. A detail equal to the label is
    // left out, so "POS-80" reads "USB" and not "USB · POS-80". Dialog and share take their title
    // from the kind: the share printer is labelled "x", but the title is printingModeShare.
    const Case cases[] = {
        { "network without label", saved(PrinterKind::escPos, PrinterType::receipt, {}, PrinterConnection::network, {}),
            QStringLiteral("network:192.168.1.40:9100"), QStringLiteral("Network"), icons::network },
        { "bluetooth le with detail",
            saved(PrinterKind::escPos, PrinterType::receipt, QStringLiteral("MPT-II"), PrinterConnection::ble,
                QStringLiteral("AA:BB:CC")),
            QStringLiteral("MPT-II"), QStringLiteral("Bluetooth LE · AA:BB:CC"), icons::bluetoothLe },
        { "detail equal to label",
            saved(PrinterKind::escPos, PrinterType::receipt, QStringLiteral("POS-80"), PrinterConnection::usb,
                QStringLiteral("POS-80")),
            QStringLiteral("POS-80"), QStringLiteral("USB"), icons::usb },
        { "serial reads as USB with its own icon",
            saved(PrinterKind::escPos, PrinterType::receipt, QStringLiteral("COM3"), PrinterConnection::serial, {}),
            QStringLiteral("COM3"), QStringLiteral("USB"), icons::serial },
        { "a4 behind the system driver",
            saved(PrinterKind::systemPrinter, PrinterType::a4, QStringLiteral("Office"), PrinterConnection::system, {}),
            QStringLiteral("Office"), l.printingPaperA4() + QStringLiteral(" · ") + l.printingSystemPrinterHint(),
            icons::systemPrinter },
        { "ipp without the a4 prefix",
            saved(PrinterKind::ipp, PrinterType::a4, QStringLiteral("Laser"), PrinterConnection::network, {}),
            QStringLiteral("Laser"), l.printingIppHint(), icons::a4 },
        { "dialog", saved(PrinterKind::dialog, PrinterType::receipt, {}, PrinterConnection::system, {}),
            l.printingModeSystem(), l.printingDialogHint(), icons::printer },
        { "share", saved(PrinterKind::share, PrinterType::receipt, QStringLiteral("x"), PrinterConnection::system, {}),
            l.printingModeShare(), l.printingGroupSystem(), icons::share },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(savedPrinterTitle(l, c.printer), c.title);
        EXPECT_EQ(savedPrinterSubtitle(l, c.printer), c.subtitle);
        // Icons are compared by code point, the value that picks the glyph in the font; the glyph
        // test at the end ties code points to names.
        EXPECT_EQ(savedPrinterIcon(c.printer).codePoint, c.icon.codePoint);
    }
}

TEST(PrinterVisuals, TransportsHaveTitlesLinesAndIcons)
{
    const AppLocalizations& l = en();
    using tarlex::testing::ListedTransport;
    // Label and detail are both "MPT-II" here, which is where the list subtitle and the full
    // subtitle part ways.
    const ListedTransport ble(
        QStringLiteral("ble:AA"), PrinterConnection::ble, QStringLiteral("MPT-II"), QStringLiteral("MPT-II"));
    // With neither label nor detail, the id has to serve as title and the connection alone as
    // subtitle.
    const ListedTransport bare(QStringLiteral("network:10.0.0.9:9100"), PrinterConnection::network);
    const ListedTransport cups(
        QStringLiteral("cups:Office"), PrinterConnection::usb, QStringLiteral("Office"), QStringLiteral("HP LaserJet"));
    // A Bluetooth LE printer whose detail is its label: one line in a list, the detail in the subtitle.
    EXPECT_EQ(transportTitle(l, ble), QStringLiteral("MPT-II"));
    // nullopt means that the list draws no second line at all, which is different from an empty
    // one.
    EXPECT_EQ(entrySubtitle(l, ble, PrinterPlatform::linux), std::nullopt);
    EXPECT_EQ(transportSubtitle(l, ble, PrinterPlatform::linux), QStringLiteral("Bluetooth LE · MPT-II"));
    EXPECT_EQ(transportIcon(ble).codePoint, icons::bluetoothLe.codePoint);
    EXPECT_EQ(transportTitle(l, bare), QStringLiteral("network:10.0.0.9:9100"));
    EXPECT_EQ(transportSubtitle(l, bare, PrinterPlatform::linux), QStringLiteral("Network"));
    // Here the detail differs from the label, so it tells the user something new and becomes the
    // second line.
    EXPECT_EQ(entrySubtitle(l, cups, PrinterPlatform::linux), QStringLiteral("HP LaserJet"));

    struct Case {
        const char* name;
        // The factories return shared pointers, and the table keeps these choices alive while the
        // loop passes them on by reference.
        std::shared_ptr<const PdfPrinterChoice> choice;
        // The platform changes the dialog's hint: iOS has a text of its own, while Linux gets the
        // general one.
        PrinterPlatform platform;
        QString title;
        QString subtitle;
        ui::TarlexIcon icon;
    };
    const Case cases[] = {
        { "dialog", PdfPrinterChoice::dialog(), PrinterPlatform::linux, l.printingModeSystem(), l.printingDialogHint(),
            icons::printer },
        { "dialog on ios", PdfPrinterChoice::dialog(), PrinterPlatform::ios, l.printingModeSystem(),
            l.printingDialogHintIos(), icons::printer },
        { "share", PdfPrinterChoice::share(), PrinterPlatform::android, l.printingModeShare(),
            l.printingModeShareHint(), icons::share },
        { "ipp", PdfPrinterChoice::ipp(QStringLiteral("10.0.0.5"), 631, QStringLiteral("Laser")),
            PrinterPlatform::linux, QStringLiteral("Laser"), l.printingIppHint(), icons::a4 },
        { "system printer",
            PdfPrinterChoice::systemPrinter(QStringLiteral("ipp://localhost/printers/x"), QStringLiteral("Office")),
            PrinterPlatform::macos, QStringLiteral("Office"), l.printingSystemPrinterHint(), icons::systemPrinter },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(transportTitle(l, *c.choice), c.title);
        EXPECT_EQ(transportSubtitle(l, *c.choice, c.platform), c.subtitle);
        // For these choices the list shows the same subtitle as the full description, in contrast
        // to the Bluetooth LE transport above, whose list entry has none.
        EXPECT_EQ(entrySubtitle(l, *c.choice, c.platform), c.subtitle);
        EXPECT_EQ(transportIcon(*c.choice).codePoint, c.icon.codePoint);
    }
}

TEST(PrinterVisuals, FailuresReadOneTextPerKind)
{
    const AppLocalizations& l = en();
    struct Case {
        // nullopt stands for a failure whose kind is not known; it reads the same as the kind
        // unknown.
        std::optional<PrinterFailureKind> kind;
        QString text;
    };
    const Case cases[] = {
        { PrinterFailureKind::unsupported, l.printingFailUnsupported() },
        { PrinterFailureKind::permissionDenied, l.printingFailPermission() },
        { PrinterFailureKind::adapterOff, l.printingFailBluetoothOff() },
        { PrinterFailureKind::locationOff, l.printingFailLocationOff() },
        { PrinterFailureKind::notFound, l.printingFailNotFound() },
        { PrinterFailureKind::busy, l.printingFailBusy() },
        { PrinterFailureKind::timeout, l.printingFailTimeout() },
        { PrinterFailureKind::rejected, l.printingFailRejected() },
        { PrinterFailureKind::unknown, l.printingOutcomeFailed() },
        { std::nullopt, l.printingOutcomeFailed() },
    };
    for (const Case& c : cases) {
        // The kind is optional, so it is tested before its name is read for the trace.
        SCOPED_TRACE(c.kind ? printerFailureKindName(*c.kind).toStdString() : std::string("none"));
        EXPECT_EQ(failureText(l, c.kind), c.text);
        // A group normally passes the plain failure text through. The network group on Windows is
        // used because Windows has a special text for another group, which must not leak into this
        // one.
        EXPECT_EQ(groupFailureText(l, PrinterGroup::network, PrinterPlatform::windows, c.kind), c.text);
    }
    // The special text needs all three together: Bluetooth LE, Windows and the kind unsupported.
    // The next check changes just the platform to Android and gets the general text back.
    EXPECT_EQ(groupFailureText(l, PrinterGroup::ble, PrinterPlatform::windows, PrinterFailureKind::unsupported),
        l.printingFailBleWindows());
    EXPECT_EQ(groupFailureText(l, PrinterGroup::ble, PrinterPlatform::android, PrinterFailureKind::unsupported),
        l.printingFailUnsupported());
}

TEST(PrinterVisuals, GroupsAndPlatformsHaveTheirTexts)
{
    const AppLocalizations& l = en();
    // Serial printers are shown under USB, in line with the "COM3" case above, although their icon
    // differs.
    EXPECT_EQ(connectionLabel(l, PrinterConnection::serial), l.printingGroupUsb());
    EXPECT_EQ(connectionLabel(l, PrinterConnection::system), l.printingGroupSystem());
    struct Hint {
        PrinterGroup group;
        PrinterPlatform platform;
        QString text;
    };
    // USB has a hint for each of the four desktop and Android platforms listed. Elsewhere
    // platforms share texts: Bluetooth on macOS uses the Android hint, and Bluetooth LE on iOS
    // uses the general one.
    const Hint hints[] = {
        { PrinterGroup::usb, PrinterPlatform::windows, l.printingHintUsbWindows() },
        { PrinterGroup::usb, PrinterPlatform::android, l.printingHintUsbAndroid() },
        { PrinterGroup::usb, PrinterPlatform::linux, l.printingHintUsbLinux() },
        { PrinterGroup::usb, PrinterPlatform::macos, l.printingHintUsbMac() },
        { PrinterGroup::bluetooth, PrinterPlatform::windows, l.printingHintBluetoothWindows() },
        { PrinterGroup::bluetooth, PrinterPlatform::macos, l.printingHintBluetoothAndroid() },
        { PrinterGroup::ble, PrinterPlatform::windows, l.printingHintBleWindows() },
        { PrinterGroup::ble, PrinterPlatform::ios, l.printingHintBle() },
        { PrinterGroup::network, PrinterPlatform::web, l.printingHintNetwork() },
        { PrinterGroup::system, PrinterPlatform::android, l.printingHintSystem() },
    };
    for (const Hint& h : hints) {
        EXPECT_EQ(groupHint(l, h.group, h.platform), h.text);
    }
    // The system group has no empty text of its own and borrows the one for USB.
    EXPECT_EQ(groupEmpty(l, PrinterGroup::system), l.printingEmptyUsb());
    EXPECT_EQ(groupEmpty(l, PrinterGroup::usb), l.printingEmptyUsb());
    EXPECT_EQ(groupEmpty(l, PrinterGroup::ble), l.printingEmptyBle());
    EXPECT_EQ(platformNote(l, PrinterPlatform::linux), l.printingPlatformLinux());
    EXPECT_EQ(platformNote(l, PrinterPlatform::web), l.printingPlatformWeb());
    EXPECT_EQ(platformNote(l, PrinterPlatform::windows), l.printingPlatformWindows());
}

TEST(PrinterVisuals, GlyphsAreTheNamedGlyphsOfTheCommittedFont)
{
    QFile map(QStringLiteral(":/fonts/lucide/codepoints.json"));
    // Everything below depends on the map, so a missing resource stops the test here instead of
    // failing once per icon.
    ASSERT_TRUE(map.open(QIODevice::ReadOnly));
    const QJsonObject codePoints = QJsonDocument::fromJson(map.readAll()).object();
    // The size of 20 pixels has no bearing on the result, since the test asks which characters the
    // font has and draws nothing.
    const QRawFont font(QStringLiteral(":/fonts/lucide/lucide.ttf"), 20);
    for (const ui::TarlexIcon& icon : icons::all) {
        SCOPED_TRACE(icon.glyphName);
        // A name missing from the map yields -1, which no code point equals, so a misspelled glyph
        // name fails instead of passing as 0.
        EXPECT_EQ(codePoints.value(QString::fromLatin1(icon.glyphName)).toInt(-1), static_cast<int>(icon.codePoint));
        // The map and the font are separate files. This catches a code point that is listed in the
        // map but has no glyph in the font.
        EXPECT_TRUE(font.supportsCharacter(icon.codePoint));
    }
}

} // namespace

} // namespace printer_visuals_test
