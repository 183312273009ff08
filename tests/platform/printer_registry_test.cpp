/*
 * Checks which choices system printing offers, and how the registry of each platform orders its
 * sources, groups them and turns stored ids back into transports. Discovery answers through a
 * callback, so those tests run the event loop until the captured result is filled in, while
 * resolve() hands its result back directly. An id that a platform does not handle resolves to
 * null, and the expectations are built on that.
 */
#include "platform/printing/printer_registry.h"
#include "support/event_loop.h"
#include "support/fake_ble_api.h"
#include "support/fake_printer_channel.h"
#include "support/fake_win32_print_api.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QVariantList>

namespace tarlex::printing {
namespace printer_registry_test {
namespace {

// A backend whose printer list is scripted; nothing else is used here.
class ListingBackend final : public PrintBackend {
public:
    // With throws set, the exception leaves the call itself and done is never called, so the
    // caller has to catch it to produce any result. Otherwise done runs before this method
    // returns.
    void listPrinters(PrintersDone done, QObject*) override
    {
        if (throws) {
            throw std::runtime_error("no spooler");
        }
        done(printers);
    }
    // This and the overrides below answer at once with a negative result, so a caller is not left
    // waiting for its callback.
    void pickPrinter(QWidget*, PickDone done) override { done(std::nullopt); }
    void layoutPdf(const QByteArray&, const PdfPageFormat&, const QString&, DialogDone done, QObject*) override
    {
        done(false, nullptr, QString());
    }
    void directPrintPdf(
        const QByteArray&, const PdfPageFormat&, const QString&, const SystemPrinter&, PdfDone done, QObject*) override
    {
        done(false, nullptr);
    }
    void sharePdf(const QByteArray&, const QString&, PdfDone done, QObject*) override { done(false, nullptr); }

    std::vector<SystemPrinter> printers;
    bool throws = false;
};

// Joins id and label with a bar so that one list comparison covers order, ids and labels. An empty
// label leaves the bar at the end, as in "pdf:dialog|".
QStringList idsOf(const TransportList& transports)
{
    QStringList ids;
    for (const TransportPtr& t : transports) {
        ids.push_back(t->id() + QLatin1Char('|') + t->label());
    }
    return ids;
}

TEST(SystemPrintChoices, DialogThenPrintersThenShare)
{
    auto backend = std::make_shared<ListingBackend>();
    backend->printers = { { QStringLiteral("Office_A4"), QStringLiteral("Office A4") } };
    struct Case {
        const char* name;
        bool list;
        bool share;
        bool throws;
        QStringList expected;
    };
    // The dialog comes first in each case, and the two flags add the printers or the share entry
    // after it. When listing throws, only the printers are lost: the dialog is still offered.
    const std::vector<Case> cases {
        { "desktop", true, false, false,
            { QStringLiteral("pdf:dialog|"), QStringLiteral("pdf:printer:Office_A4|Office A4") } },
        { "mobile", false, true, false, { QStringLiteral("pdf:dialog|"), QStringLiteral("pdf:share|") } },
        { "listing fails", true, false, true, { QStringLiteral("pdf:dialog|") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The backend is shared by the cases, so the flag is set anew for each one.
        backend->throws = c.throws;
        SystemPrintDiscovery discovery(backend, c.list, c.share);
        QObject context;
        // The optional tells "no answer yet" apart from an answer with an empty list.
        std::optional<TransportList> found;
        discovery.discover([&](TransportList list, std::exception_ptr) { found = std::move(list); }, &context);
        ASSERT_TRUE(test::processEventsUntil([&] { return found.has_value(); }));
        EXPECT_EQ(idsOf(*found), c.expected);
    }
}

TEST(PrinterRegistryTest, ResolvesRememberedTransportsFirstThenBySource)
{
    const auto registry
        = PrinterRegistry::forPlatform(PrinterPlatform::linux, std::make_shared<PlatformPrintBackend>());
    std::vector<PrinterSourceKind> kinds;
    for (const PrinterSource& source : registry->sources()) {
        kinds.push_back(source.kind);
    }
    // The order of the sources is part of the contract, so the whole list is compared and not just
    // its members.
    EXPECT_EQ(kinds,
        (std::vector<PrinterSourceKind> {
            PrinterSourceKind::cups, PrinterSourceKind::ble, PrinterSourceKind::network, PrinterSourceKind::system }));
    // No source kind here is called usb: that group stands for the cups source, as on macOS below,
    // while iOS has neither.
    EXPECT_EQ(registry->groups(),
        (std::vector<PrinterGroup> {
            PrinterGroup::usb, PrinterGroup::ble, PrinterGroup::network, PrinterGroup::system }));
    ASSERT_TRUE(registry->network());

    struct Case {
        const char* id;
        QString expectedId;
    };
    // An id needs a source of this platform and usable content. Port 0 is refused although the
    // network source exists, and the Android and Windows ids find no source on Linux. The part
    // after "pdf:ipp:" may hold a colon of its own and comes back unchanged.
    const std::vector<Case> cases {
        { "cups:Kitchen", QStringLiteral("cups:Kitchen") },
        { "network:10.0.0.5:9100", QStringLiteral("network:10.0.0.5:9100") },
        { "pdf:ipp:office:631", QStringLiteral("pdf:ipp:office:631") },
        { "pdf:dialog", QStringLiteral("pdf:dialog") },
        { "network:10.0.0.5:0", QString() },
        { "ble:AA", QStringLiteral("ble:AA") },
        { "android-bt:AA:BB:CC:DD:EE:FF", QString() },
        { "win-com:COM1", QString() },
        { "", QString() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const TransportPtr transport = registry->resolve(QString::fromUtf8(c.id), QStringLiteral("L"), std::nullopt);
        // A null transport is turned into an empty string, so an empty expectedId means that
        // nothing was resolved.
        EXPECT_EQ(transport ? transport->id() : QString(), c.expectedId);
    }

    const TransportPtr found = PdfPrinterChoice::systemPrinter(QStringLiteral("q"), QStringLiteral("As found"));
    registry->remember({ found });
    // The remembered object itself comes back: the pointers are equal even though another label
    // and a connection are passed in. Building a new transport from the id would fail here.
    EXPECT_EQ(
        registry->resolve(QStringLiteral("pdf:printer:q"), QStringLiteral("Other"), PrinterConnection::usb), found);
    EXPECT_NE(registry->resolve(QStringLiteral("cups:Kitchen"), {}, std::nullopt),
        registry->resolve(QStringLiteral("cups:Kitchen"), {}, std::nullopt))
        << "restored transports are not cached";

    // The web registry has the system group only, and asking it for the network source gives
    // nothing.
    const auto web = PrinterRegistry::forPlatform(PrinterPlatform::web, std::make_shared<PlatformPrintBackend>());
    EXPECT_EQ(web->groups(), (std::vector<PrinterGroup> { PrinterGroup::system }));
    EXPECT_FALSE(web->network());
}

} // namespace
} // namespace printer_registry_test
} // namespace tarlex::printing

namespace tarlex::printing {
namespace printer_registry_test {
namespace {

// Each platform's branch, its sources reaching the system through fakes only.
TEST(PrinterRegistryPlatforms, SourcesGroupsAndRestoredIdsPerPlatform)
{
    using Kind = PrinterSourceKind;
    struct Case {
        PrinterPlatform platform;
        std::vector<Kind> kinds;
        std::vector<PrinterGroup> groups;
        QStringList restored; // of the ids below, those this platform restores
    };
    // The cases below refer to these by index, so a new id belongs at the end; inserting one
    // earlier would shift the expectations. The results are collected in this same order.
    const QStringList ids { QStringLiteral("android-usb:04B8:0E15"), QStringLiteral("android-bt:AA:BB:CC:DD:EE:FF"),
        QStringLiteral("win-spool:Bar"), QStringLiteral("win-com:COM3"), QStringLiteral("cups:Bar"),
        QStringLiteral("ble:AA"), QStringLiteral("network:10.0.0.2:9100"), QStringLiteral("pdf:share") };
    // Linux is covered by the test above. "pdf:share" (ids[7]) is restored on every platform
    // listed here, while the cups, spooler, serial and Android ids are restored only where their
    // source exists.
    const std::vector<Case> cases {
        { PrinterPlatform::android,
            { Kind::androidUsb, Kind::androidBluetooth, Kind::ble, Kind::network, Kind::system },
            { PrinterGroup::usb, PrinterGroup::bluetooth, PrinterGroup::ble, PrinterGroup::network,
                PrinterGroup::system },
            { ids[0], ids[1], ids[5], ids[6], ids[7] } },
        { PrinterPlatform::windows,
            { Kind::windowsSpooler, Kind::windowsSerial, Kind::ble, Kind::network, Kind::system },
            { PrinterGroup::usb, PrinterGroup::bluetooth, PrinterGroup::ble, PrinterGroup::network,
                PrinterGroup::system },
            { ids[2], ids[3], ids[5], ids[6], ids[7] } },
        { PrinterPlatform::macos, { Kind::cups, Kind::ble, Kind::network, Kind::system },
            { PrinterGroup::usb, PrinterGroup::ble, PrinterGroup::network, PrinterGroup::system },
            { ids[4], ids[5], ids[6], ids[7] } },
        { PrinterPlatform::ios, { Kind::ble, Kind::network, Kind::system },
            { PrinterGroup::ble, PrinterGroup::network, PrinterGroup::system }, { ids[5], ids[6], ids[7] } },
        { PrinterPlatform::web, { Kind::system }, { PrinterGroup::system }, { ids[7] } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.platform));
        // The fakes are built anew for each case, so nothing recorded for one platform can reach
        // the next.
        PrinterPlatformParts parts;
        parts.ble = std::make_shared<test::FakeBleApi>();
        parts.androidChannel = std::make_shared<test::FakePrinterChannel>();
        parts.win32 = std::make_shared<test::FakeWin32PrintApi>();
        parts.workRunner = std::make_shared<test::InlinePrintRunner>();
        const auto registry = PrinterRegistry::forPlatform(
            c.platform, std::make_shared<PlatformPrintBackend>(), std::make_shared<ProcessCommandRunner>(), parts);
        std::vector<Kind> kinds;
        for (const PrinterSource& source : registry->sources()) {
            kinds.push_back(source.kind);
        }
        EXPECT_EQ(kinds, c.kinds);
        EXPECT_EQ(registry->groups(), c.groups);
        QStringList restored;
        for (const QString& id : ids) {
            // A null result means that this platform does not restore the id, which is then left
            // out of the list.
            if (const TransportPtr t = registry->resolve(id, QStringLiteral("Saved"), std::nullopt)) {
                // The id has to survive the round trip unchanged, because it is what saved
                // settings use to find the printer.
                EXPECT_EQ(t->id(), id);
                restored.push_back(id);
            }
        }
        EXPECT_EQ(restored, c.restored);
    }
}

TEST(PrinterRegistryPlatforms, AndroidSourcesShareOneScanOverTheChannel)
{
    PrinterPlatformParts parts;
    // A pointer of the fake's own type is kept, so its recorded calls can be counted after the
    // registry has been given the channel.
    auto channel = std::make_shared<test::FakePrinterChannel>();
    channel->answer(QStringLiteral("bluetoothState"),
        QVariantMap { { QStringLiteral("supported"), true }, { QStringLiteral("enabled"), true },
            { QStringLiteral("permission"), QStringLiteral("granted") }, { QStringLiteral("usbHost"), true } });
    channel->answer(QStringLiteral("usbPrinters"), QVariantList {});
    // The address is scripted in lower case, while the transport id expected below has it in upper
    // case.
    channel->answer(QStringLiteral("bondedBluetoothPrinters"),
        QVariantList { QVariantMap { { QStringLiteral("address"), QStringLiteral("aa:bb:cc:dd:ee:ff") },
            { QStringLiteral("name"), QStringLiteral("Printer") },
            { QStringLiteral("type"), QStringLiteral("classic") } } });
    parts.androidChannel = channel;
    const auto registry = PrinterRegistry::forPlatform(PrinterPlatform::android,
        std::make_shared<PlatformPrintBackend>(), std::make_shared<ProcessCommandRunner>(), parts);
    QObject context;
    std::optional<TransportList> usb;
    std::optional<TransportList> bluetooth;
    // Both discoveries are started before the event loop is run, so the second begins without
    // waiting for the first one's result to be seen.
    registry->sourceOf(PrinterSourceKind::androidUsb)
        ->discover([&](TransportList list, std::exception_ptr) { usb = std::move(list); }, &context);
    registry->sourceOf(PrinterSourceKind::androidBluetooth)
        ->discover([&](TransportList list, std::exception_ptr) { bluetooth = std::move(list); }, &context);
    // Both results are dereferenced below, so the test has to stop here if either does not arrive.
    ASSERT_TRUE(test::processEventsUntil([&] { return usb && bluetooth; }));
    EXPECT_TRUE(usb->empty());
    ASSERT_EQ(bluetooth->size(), 1u);
    EXPECT_EQ(bluetooth->front()->id(), QStringLiteral("android-bt:AA:BB:CC:DD:EE:FF"));
    // Two sources were asked but the state was queried once, which shows that they share a scan. A
    // count of 2 would mean that each ran its own.
    EXPECT_EQ(channel->methods().count(QStringLiteral("bluetoothState")), 1);
    // A kind that the platform does not have gives a null source, so callers must check before
    // using it.
    EXPECT_FALSE(registry->sourceOf(PrinterSourceKind::cups));
}

} // namespace
} // namespace printer_registry_test
} // namespace tarlex::printing
