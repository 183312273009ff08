#include "platform/printing/android_printers.h"
#include "support/event_loop.h"
#include "support/fake_printer_channel.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QVariantList>

#include <stdexcept>

namespace tarlex::printing {
namespace android_printers_test {
namespace {

using test::FakePrinterChannel;

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

QVariantMap bonded(const char* address, const char* name, const char* type, QVariant majorClass = {})
{
    QVariantMap map { { s("address"), s(address) }, { s("name"), s(name) }, { s("type"), s(type) } };
    if (majorClass.isValid()) {
        map.insert(s("majorClass"), majorClass);
    }
    return map;
}

QVariantMap usb(int deviceId, int vendor, int product, bool permission, const char* name = "")
{
    return { { s("deviceId"), deviceId }, { s("vendorId"), vendor }, { s("productId"), product },
        { s("hasPermission"), permission }, { s("name"), s(name) } };
}

QVariantMap state(bool supported, bool enabled, const char* permission, bool usbHost)
{
    return { { s("supported"), supported }, { s("enabled"), enabled }, { s("permission"), s(permission) },
        { s("usbHost"), usbHost } };
}

struct AndroidRig {
    std::shared_ptr<FakePrinterChannel> native = std::make_shared<FakePrinterChannel>();
    AndroidChannelPtr channel = std::make_shared<const AndroidPrinterChannel>(native);
    std::shared_ptr<AndroidScanShare> share = std::make_shared<AndroidScanShare>(AndroidPrinterDiscovery(channel));
    AndroidUsbSource usbSource { share };
    AndroidBluetoothSource btSource { share };
    QObject context;
};

struct Listing {
    std::optional<TransportList> found;
    std::exception_ptr error;
};

Listing discoverWith(PrinterRestorer& source, QObject* context)
{
    Listing listing;
    source.discover(
        [&listing](TransportList list, std::exception_ptr error) {
            listing.found = std::move(list);
            listing.error = error;
        },
        context);
    test::processEventsUntil([&] { return listing.found.has_value(); }, 2000);
    return listing;
}

std::exception_ptr printWith(const TransportPtr& transport, const QByteArray& bytes, QObject* context)
{
    std::optional<std::exception_ptr> result;
    transport->write(
        bytes, [&](std::exception_ptr error) { result = error; }, context);
    EXPECT_TRUE(test::processEventsUntil([&] { return result.has_value(); }, 2000));
    return result.value_or(nullptr);
}

QStringList describe(const TransportList& transports)
{
    QStringList lines;
    for (const TransportPtr& t : transports) {
        lines.push_back(t->id() + QLatin1Char('|') + t->label());
    }
    return lines;
}

TEST(AndroidChannelReading, AnswersAreReadStrictly)
{
    EXPECT_EQ(parseBluetoothState(QVariant()), AndroidBluetoothState {});
    EXPECT_EQ(
        parseBluetoothState(state(true, true, "granted", true)), (AndroidBluetoothState { true, true, true, true }));
    const QVariantMap loose { { s("supported"), 1 }, { s("enabled"), s("true") }, { s("permission"), s("Granted") },
        { s("usbHost"), true } };
    EXPECT_EQ(parseBluetoothState(loose), (AndroidBluetoothState { false, false, false, true }))
        << "a flag is true only when it is exactly true";

    EXPECT_EQ(parseBluetoothPermission(s("granted")), BluetoothPermissionResult::granted);
    EXPECT_EQ(parseBluetoothPermission(s("blocked")), BluetoothPermissionResult::blocked);
    EXPECT_EQ(parseBluetoothPermission(s("later")), BluetoothPermissionResult::denied);
    EXPECT_EQ(parseBluetoothPermission(QVariant()), BluetoothPermissionResult::denied);

    const QVariantList devices { bonded(" aa:bb:cc:dd:ee:ff ", "  ", "classic", 1536.9), s("not a map"),
        bonded("", "No address", "dual"), bonded("11:22:33:44:55:66", " Inner ", "le"),
        bonded("01:02:03:04:05:06", "Odd", "weird", s("0x600")) };
    EXPECT_EQ(parseBondedPrinters(devices),
        (std::vector<BondedBluetoothDevice> {
            { s("AA:BB:CC:DD:EE:FF"), s("AA:BB:CC:DD:EE:FF"), BluetoothDeviceKind::classic, 1536 },
            { s("11:22:33:44:55:66"), s("Inner"), BluetoothDeviceKind::le, std::nullopt },
            { s("01:02:03:04:05:06"), s("Odd"), BluetoothDeviceKind::unknown, std::nullopt } }));
    EXPECT_TRUE(parseBondedPrinters(QVariant()).empty());

    const QVariantList printers { usb(3, 0x04B8, 0x0E15, true, " TM-T20 "),
        QVariantMap { { s("vendorId"), 0x1fc9 }, { s("productId"), 2016.0 }, { s("hasPermission"), s("true") } } };
    EXPECT_EQ(parseUsbPrinters(printers),
        (std::vector<UsbPrinterDevice> {
            { 3, 0x04B8, 0x0E15, s("TM-T20"), true }, { -1, 0x1FC9, 2016, s("USB 1FC9:07E0"), false } }));
    EXPECT_EQ(usbIdHex(0x4b8), s("04B8"));
    EXPECT_EQ(usbIdHex(0), s("0000"));
}

TEST(AndroidChannelErrors, NativeCodesBecomeFailureKinds)
{
    struct Case {
        const char* code;
        AndroidPrinterError error;
        PrinterFailureKind kind;
    };
    const std::vector<Case> cases { { "no_permission", AndroidPrinterError::noPermission,
                                        PrinterFailureKind::permissionDenied },
        { "not_paired", AndroidPrinterError::notPaired, PrinterFailureKind::notFound },
        { "not_found", AndroidPrinterError::notFound, PrinterFailureKind::notFound },
        { "io_error", AndroidPrinterError::ioError, PrinterFailureKind::notFound },
        { "timeout", AndroidPrinterError::timeout, PrinterFailureKind::timeout },
        { "bluetooth_off", AndroidPrinterError::bluetoothOff, PrinterFailureKind::adapterOff },
        { "unsupported", AndroidPrinterError::unsupported, PrinterFailureKind::unsupported },
        { "something_new", AndroidPrinterError::ioError, PrinterFailureKind::notFound } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        AndroidRig rig;
        rig.native->fail(s("printBluetooth"), s(c.code), s("socket closed"));
        const std::exception_ptr error = printWith(
            androidPrinterTransportFromId(s("android-bt:AA:BB:CC:DD:EE:FF"), s("P"), rig.channel), "x", &rig.context);
        try {
            std::rethrow_exception(error);
        } catch (const AndroidPrinterException& e) {
            EXPECT_EQ(e.error(), c.error);
            EXPECT_EQ(e.message(),
                s("AndroidPrinterException(") + androidPrinterErrorWireCode(c.error) + s(": socket closed)"));
        } catch (...) {
            ADD_FAILURE() << "not an AndroidPrinterException";
        }
        // What the print service records for the job.
        EXPECT_EQ(printerFailureOf(error), c.kind);
        EXPECT_EQ(failureKindOf(error), c.kind);
    }

    AndroidRig missing;
    const std::exception_ptr noHandler = printWith(
        androidPrinterTransportFromId(s("android-usb:0001:0002"), s("P"), missing.channel), "x", &missing.context);
    EXPECT_EQ(printerFailureOf(noHandler), PrinterFailureKind::unsupported) << "a build without the native code";

    AndroidRig odd;
    odd.native->failWith(s("printBluetooth"), std::make_exception_ptr(std::runtime_error("codec broke")));
    const std::exception_ptr passed = printWith(
        androidPrinterTransportFromId(s("android-bt:AA:BB:CC:DD:EE:FF"), s("P"), odd.channel), "x", &odd.context);
    EXPECT_EQ(errorText(passed), s("codec broke")) << "other errors pass unchanged";
}

TEST(AndroidPrinterIds, RestoreFromSavedIds)
{
    AndroidRig rig;
    struct Case {
        const char* id;
        QString restoredId;
        std::optional<PrinterConnection> connection;
    };
    const std::vector<Case> cases {
        { "android-bt:aa:bb:cc:dd:ee:0f", s("android-bt:AA:BB:CC:DD:EE:0F"), PrinterConnection::bluetooth },
        { "android-bt:AA:BB:CC:DD:EE", QString(), std::nullopt },
        { "android-bt:AA:BB:CC:DD:EE:FG", QString(), std::nullopt },
        { "android-bt:AA-BB-CC-DD-EE-FF", QString(), std::nullopt },
        { "android-usb:04b8:e15", s("android-usb:04B8:0E15"), PrinterConnection::usb },
        { "android-usb:04B8", QString(), std::nullopt },
        { "android-usb:04B8:10000", QString(), std::nullopt },
        { "android-usb:04B8:0E15:1", QString(), std::nullopt },
        { "android-usb:-1:2", QString(), std::nullopt },
        { "android-usb:0x4:2", QString(), std::nullopt },
        { "android-usb::2", QString(), std::nullopt },
        { "cups:x", QString(), std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const TransportPtr direct = androidPrinterTransportFromId(s(c.id), s("Saved"), rig.channel);
        EXPECT_EQ(direct ? direct->id() : QString(), c.restoredId);
        if (direct) {
            EXPECT_EQ(direct->label(), s("Saved"));
            EXPECT_EQ(direct->connection(), *c.connection);
        }
        // Each source answers its own kind only.
        const TransportPtr viaUsb = rig.usbSource.restore(s(c.id), s("Saved"));
        const TransportPtr viaBt = rig.btSource.restore(s(c.id), s("Saved"));
        EXPECT_EQ(bool(viaUsb), direct && c.connection == PrinterConnection::usb);
        EXPECT_EQ(bool(viaBt), direct && c.connection == PrinterConnection::bluetooth);
    }
}

TEST(AndroidBondedPrinters, ListingRules)
{
    const std::vector<BondedBluetoothDevice> devices {
        { s("01"), s("Galaxy S21"), BluetoothDeviceKind::classic, 0x0200 }, // a phone
        { s("02"), s("POS Phone"), BluetoothDeviceKind::classic, 0x0200 }, // a phone named like a printer
        { s("03"), s("Zebra"), BluetoothDeviceKind::dual, 0x0600 }, // imaging class
        { s("04"), s("Buds"), BluetoothDeviceKind::classic, 0x0400 }, // audio
        { s("05"), s("InnerPrinter"), BluetoothDeviceKind::le, std::nullopt }, // LE only
        { s("06"), s("box"), BluetoothDeviceKind::unknown, std::nullopt }, // no class: stays
        { s("07"), s("alpha"), BluetoothDeviceKind::classic, 0x1F00 }, // uncategorized
        { s("08"), s("bixolon"), BluetoothDeviceKind::classic, std::nullopt },
    };
    QStringList order;
    for (const BondedBluetoothDevice& d : sortBondedPrinters(devices)) {
        order.push_back(d.address);
    }
    EXPECT_EQ(order, (QStringList { s("08"), s("02"), s("03"), s("07"), s("06") }));
}

TEST(AndroidSources, IssuesFailuresAndEmptyLists)
{
    struct Case {
        const char* name;
        std::function<void(FakePrinterChannel&)> script;
        QStringList bluetooth;
        std::optional<PrinterFailureKind> bluetoothFailure;
        std::optional<QString> bluetoothMessage;
        std::optional<AndroidBluetoothIssue> issue;
        QStringList usb;
        std::optional<PrinterFailureKind> usbFailure;
    };
    const QVariantList noUsb;
    const std::vector<Case> cases {
        { "Bluetooth off, no USB host",
            [&](FakePrinterChannel& c) {
                c.answer(s("bluetoothState"), state(true, false, "granted", false));
                c.answer(s("usbPrinters"), noUsb);
            },
            {}, PrinterFailureKind::adapterOff, std::nullopt, AndroidBluetoothIssue::off, {},
            PrinterFailureKind::unsupported },
        { "on, nothing paired, USB host without printers",
            [&](FakePrinterChannel& c) {
                c.answer(s("bluetoothState"), state(true, true, "granted", true));
                c.answer(s("usbPrinters"), noUsb);
                c.answer(s("bondedBluetoothPrinters"), QVariantList {});
            },
            {}, std::nullopt, std::nullopt, AndroidBluetoothIssue::noneBonded, {}, std::nullopt },
        { "permission asked and blocked for good",
            [&](FakePrinterChannel& c) {
                c.answer(s("bluetoothState"), state(true, true, "denied", false));
                c.answer(s("usbPrinters"), QVariantList { usb(4, 1, 2, true, "Usb one") });
                c.answer(s("requestBluetoothPermission"), s("blocked"));
            },
            {}, PrinterFailureKind::permissionDenied, s("permissionBlocked"), AndroidBluetoothIssue::permissionBlocked,
            { s("android-usb:0001:0002|Usb one") }, std::nullopt },
        { "the permission prompt fails natively",
            [&](FakePrinterChannel& c) {
                c.answer(s("bluetoothState"), state(true, true, "", false));
                c.answer(s("usbPrinters"), noUsb);
                c.fail(s("requestBluetoothPermission"), s("io_error"));
            },
            {}, PrinterFailureKind::permissionDenied, s("permissionDenied"), AndroidBluetoothIssue::permissionDenied,
            {}, PrinterFailureKind::unsupported },
        { "the paired list is refused",
            [&](FakePrinterChannel& c) {
                c.answer(s("bluetoothState"), state(true, true, "granted", true));
                c.answer(s("usbPrinters"), noUsb);
                c.fail(s("bondedBluetoothPrinters"), s("no_permission"));
            },
            {}, PrinterFailureKind::permissionDenied, s("permissionDenied"), AndroidBluetoothIssue::permissionDenied,
            {}, std::nullopt },
        { "no Bluetooth; the USB listing fails natively",
            [&](FakePrinterChannel& c) {
                c.answer(s("bluetoothState"), state(false, false, "granted", true));
                c.fail(s("usbPrinters"), s("io_error"));
            },
            {}, PrinterFailureKind::unsupported, std::nullopt, AndroidBluetoothIssue::unsupported, {}, std::nullopt },
        { "paired printers sorted, the state unreadable",
            [&](FakePrinterChannel& c) {
                c.fail(s("bluetoothState"), s("io_error"));
                c.answer(s("usbPrinters"), noUsb);
            },
            {}, PrinterFailureKind::unsupported, std::nullopt, AndroidBluetoothIssue::unsupported, {},
            PrinterFailureKind::unsupported },
        { "paired printers",
            [&](FakePrinterChannel& c) {
                c.answer(s("bluetoothState"), state(true, true, "granted", false));
                c.answer(s("usbPrinters"), noUsb);
                c.answer(s("bondedBluetoothPrinters"),
                    QVariantList { bonded("00:00:00:00:00:02", "Headset", "classic", 0x0400),
                        bonded("00:00:00:00:00:03", "zebra", "classic"),
                        bonded("00:00:00:00:00:01", "MPT-II", "dual") });
            },
            { s("android-bt:00:00:00:00:00:01|MPT-II"), s("android-bt:00:00:00:00:00:03|zebra") }, std::nullopt,
            std::nullopt, std::nullopt, {}, PrinterFailureKind::unsupported },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AndroidRig rig;
        c.script(*rig.native);
        EXPECT_FALSE(rig.btSource.issue().has_value());
        // Both sources at once, as the discovery controller starts them: one native scan.
        Listing bt;
        Listing usbListing;
        rig.btSource.discover(
            [&](TransportList list, std::exception_ptr error) {
                bt = { std::move(list), error };
            },
            &rig.context);
        rig.usbSource.discover(
            [&](TransportList list, std::exception_ptr error) {
                usbListing = { std::move(list), error };
            },
            &rig.context);
        ASSERT_TRUE(test::processEventsUntil([&] { return bt.found && usbListing.found; }, 2000));
        EXPECT_EQ(rig.native->methods().count(s("bluetoothState")), 1);

        EXPECT_EQ(describe(*bt.found), c.bluetooth);
        EXPECT_EQ(rig.btSource.issue(), c.issue);
        if (c.bluetoothFailure) {
            ASSERT_TRUE(bt.error);
            try {
                std::rethrow_exception(bt.error);
            } catch (const PrinterException& e) {
                EXPECT_EQ(e.kind(), *c.bluetoothFailure);
                EXPECT_EQ(e.detail(), c.bluetoothMessage);
            }
        } else {
            EXPECT_FALSE(bt.error);
        }
        EXPECT_EQ(describe(*usbListing.found), c.usb);
        EXPECT_EQ(usbListing.error ? std::optional(printerFailureOf(usbListing.error)) : std::nullopt, c.usbFailure);
        if (c.usbFailure) {
            EXPECT_EQ(errorText(usbListing.error), s("PrinterException(unsupported: kein OTG)"));
        }
    }

    // Only native failures are turned into issues: anything else reaches the caller.
    AndroidRig broken;
    broken.native->failWith(s("bluetoothState"), std::make_exception_ptr(std::runtime_error("channel torn")));
    const Listing failed = discoverWith(broken.btSource, &broken.context);
    EXPECT_EQ(errorText(failed.error), s("channel torn"));

    // A later discovery asks the host again.
    AndroidRig again;
    again.native->answer(s("bluetoothState"), state(true, true, "granted", true));
    again.native->answer(s("usbPrinters"), QVariantList {});
    again.native->answer(s("bondedBluetoothPrinters"), QVariantList {});
    discoverWith(again.usbSource, &again.context);
    discoverWith(again.usbSource, &again.context);
    EXPECT_EQ(again.native->methods().count(s("bluetoothState")), 2);

    // The settings buttons ignore native failures.
    again.native->fail(s("openAppSettings"), s("unsupported"));
    again.btSource.openAppSettings(&again.context);
    again.btSource.openBluetoothSettings(&again.context);
    test::drainEvents();
    EXPECT_EQ(again.native->methods().mid(again.native->methods().size() - 2),
        (QStringList { s("openAppSettings"), s("openBluetoothSettings") }));
}

TEST(AndroidUsbPrinting, ModelIdsPrintToTheLastDeviceAndAskForAccess)
{
    AndroidRig rig;
    const QVariantList two { usb(11, 0x4B8, 0xE15, true, "A"), usb(12, 0x4B8, 0xE15, true, "B"),
        usb(13, 0x1, 0x2, true, "Other") };
    rig.native->answer(s("usbPrinters"), two);
    rig.native->answer(s("printUsb"), QVariant());
    rig.native->answer(s("requestUsbPermission"), false);

    const TransportPtr restored = rig.usbSource.restore(s("android-usb:04B8:0E15"), s("Till"));
    ASSERT_TRUE(restored);
    EXPECT_FALSE(printWith(restored, "job", &rig.context));
    EXPECT_EQ(rig.native->calls.back().arguments.value(s("deviceId")).toInt(), 11) << "the first listed";
    EXPECT_EQ(rig.native->calls.back().arguments.value(s("bytes")).toByteArray(), QByteArray("job"));

    const auto found = std::make_shared<const AndroidUsbPrinterTransport>(0x4B8, 0xE15, 12, s("B"), rig.channel);
    EXPECT_FALSE(printWith(found, "job", &rig.context));
    EXPECT_EQ(rig.native->calls.back().arguments.value(s("deviceId")).toInt(), 12) << "the one printed to last";

    struct Case {
        const char* name;
        QVariantList devices;
        QVariant permissionAnswer;
        QString failure; // empty: printed
    };
    const std::vector<Case> cases {
        { "not plugged in", { usb(13, 0x1, 0x2, true) }, false,
            s("AndroidPrinterException(not_found: USB-Drucker android-usb:04B8:0E15 nicht eingesteckt)") },
        { "access refused", { usb(14, 0x4B8, 0xE15, false) }, false,
            s("AndroidPrinterException(no_permission: USB-Zugriff abgelehnt)") },
        { "access answered with nothing", { usb(14, 0x4B8, 0xE15, false) }, QVariant(),
            s("AndroidPrinterException(no_permission: USB-Zugriff abgelehnt)") },
        { "access granted", { usb(14, 0x4B8, 0xE15, false) }, true, QString() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AndroidRig one;
        one.native->answer(s("usbPrinters"), c.devices);
        one.native->answer(s("requestUsbPermission"), c.permissionAnswer);
        one.native->answer(s("printUsb"), QVariant());
        const std::exception_ptr error
            = printWith(one.usbSource.restore(s("android-usb:04B8:0E15"), s("Till")), "job", &one.context);
        EXPECT_EQ(errorText(error), c.failure);
        EXPECT_EQ(one.native->methods().contains(s("printUsb")), c.failure.isEmpty());
    }
}

TEST(AndroidBluetoothPrinting, APermissionRefusalIsAskedOnceAndSentAgain)
{
    struct Case {
        const char* name;
        std::function<void(FakePrinterChannel&)> script;
        int prints;
        QString failure;
    };
    const std::vector<Case> cases {
        { "printed at once", [](FakePrinterChannel& c) { c.answer(s("printBluetooth"), QVariant()); }, 1, QString() },
        { "refused, granted, sent again",
            [](FakePrinterChannel& c) {
                c.fail(s("printBluetooth"), s("no_permission"), s("first"));
                c.answer(s("printBluetooth"), QVariant());
                c.answer(s("requestBluetoothPermission"), s("granted"));
            },
            2, QString() },
        { "refused, granted, the second send fails: its error stands",
            [](FakePrinterChannel& c) {
                c.fail(s("printBluetooth"), s("no_permission"), s("first"));
                c.fail(s("printBluetooth"), s("io_error"), s("second"));
                c.answer(s("requestBluetoothPermission"), s("granted"));
            },
            2, s("AndroidPrinterException(io_error: second)") },
        { "refused and refused again: the first error",
            [](FakePrinterChannel& c) {
                c.fail(s("printBluetooth"), s("no_permission"), s("first"));
                c.answer(s("requestBluetoothPermission"), s("denied"));
            },
            1, s("AndroidPrinterException(no_permission: first)") },
        { "another failure is not retried",
            [](FakePrinterChannel& c) { c.fail(s("printBluetooth"), s("not_paired"), s("gone")); }, 1,
            s("AndroidPrinterException(not_paired: gone)") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AndroidRig rig;
        c.script(*rig.native);
        const TransportPtr printer = rig.btSource.restore(s("android-bt:aa:bb:cc:dd:ee:ff"), s("Bar"));
        ASSERT_TRUE(printer);
        EXPECT_EQ(errorText(printWith(printer, "job", &rig.context)), c.failure);
        EXPECT_EQ(rig.native->methods().count(s("printBluetooth")), c.prints);
        EXPECT_EQ(rig.native->calls.front().arguments.value(s("address")).toString(), s("AA:BB:CC:DD:EE:FF"));
    }
}

} // namespace
} // namespace android_printers_test
} // namespace tarlex::printing
