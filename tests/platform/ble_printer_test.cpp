/*
 * Runs the BLE printing code against a scripted radio and a fake clock, so pauses, timeouts and
 * scan durations are checked to the millisecond without waiting. The pure helpers (chunking, name
 * matching, choice of characteristic, merging, error mapping) are driven by tables of inputs and
 * results. The stateful parts go through a rig in which one scheduler serves the fake radio, the
 * central and the discovery. A test scripts the radio first, starts an operation, pumps events or
 * fake time, and then reads the radio's log, its writes and its open links. The last test puts the
 * Qt-backed radio in place of the fake one and skips itself on a machine that has an adapter.
 */
#include "platform/printing/ble_printer_transport.h"
#include "platform/printing/printer_failure.h"
#include "platform/printing/qt_ble_api.h"
#include "support/event_loop.h"
#include "support/fake_ble_api.h"
#include "support/fake_print_scheduler.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>

#include <stdexcept>

namespace tarlex::printing {
namespace ble_printer_test {
namespace {

using test::blePlatformError;
using test::FakeBleApi;
using test::FakePrintScheduler;

// The heuristics accept a device for this service alone, whatever its name; the other UUID below
// earns a device nothing. Both are lower case, which matters because scanned UUIDs are lowered
// before they are compared.
const QString kKnownService = QStringLiteral("49535343-fe7d-4ae5-8fa9-9fafd205e455");
const QString kOtherService = QStringLiteral("0000ffe0-0000-1000-8000-00805f9b34fb");

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// The outcome of one print: whether it reported, and with which failure.
struct PrintRun {
    // Stays false when the callback never came, so tests assert it before they read the error: a
    // null error alone would look like success.
    bool reported = false;
    // Null means the job was printed.
    std::exception_ptr error;

    PrinterFailureKind kind() const { return printerFailureOf(error); }
    QString text() const { return errorText(error); }
};

// A central and a printer over the fake radio.
struct BleRig {
    // Declared first because the members below hold its address: members are destroyed in reverse
    // order, so the scheduler outlives them.
    FakePrintScheduler scheduler;
    std::shared_ptr<FakeBleApi> api = std::make_shared<FakeBleApi>(&scheduler);
    // The deleter does nothing, since the rig owns the scheduler by value and a normal shared_ptr
    // would delete a member.
    std::shared_ptr<PrintScheduler> schedulerPtr { &scheduler, [](PrintScheduler*) {} };
    std::shared_ptr<PlatformBleCentral> central = std::make_shared<PlatformBleCentral>(api, schedulerPtr);
    BlePrinterDiscovery discovery { central, schedulerPtr };
    // Receiver for callbacks; as the last member it is destroyed before the objects that may still
    // hold work for it.
    QObject context;

    // Runs one job to its end and returns the outcome. The callback writes into a local, so the
    // settling has to happen before the return; a job that still has not reported by then leaves
    // reported false.
    PrintRun print(const QByteArray& bytes, const QString& deviceId = s("AA:BB"))
    {
        PrintRun run;
        const TransportPtr printer = discovery.transportFor(deviceId, s("Printer"), true);
        printer->write(
            bytes,
            [&run](std::exception_ptr error) {
                run.reported = true;
                run.error = error;
            },
            &context);
        // Runs the queued events and moves the fake clock through the waits they ask for, so a job
        // with pauses finishes within this call.
        test::settlePrinting(scheduler);
        return run;
    }

    // Sizes in the order the radio was asked to write. A refused write is in that record too, so
    // these are attempts and not deliveries.
    std::vector<qsizetype> chunkSizes() const
    {
        std::vector<qsizetype> sizes;
        for (const FakeBleApi::Write& w : api->writes) {
            sizes.push_back(w.bytes.size());
        }
        return sizes;
    }
};

// Builds a service with a single characteristic. The two flags are easy to swap: with response
// comes first, without response second.
BleServiceInfo service(const QString& uuid, const QString& characteristic, bool withResponse, bool withoutResponse)
{
    return { uuid, { { characteristic, withResponse, withoutResponse } } };
}

TEST(BleChunks, SizeFollowsTheMtuAndTheLastSliceHoldsTheRest)
{
    // The size is the MTU less the 3 bytes of the ATT write header, held between 20 and 244. So
    // 185 gives 182 and 24 gives 21, while 512 would give 509 and is cut to 244. An MTU of 22, 0
    // or -5 is lifted to 20.
    const std::vector<std::pair<int, int>> sizes { { 23, 20 }, { 185, 182 }, { 512, 244 }, { 0, 20 }, { 22, 20 },
        { 24, 21 }, { 247, 244 }, { -5, 20 } };
    for (const auto& [mtu, size] : sizes) {
        EXPECT_EQ(bleChunkSize(mtu), size) << "MTU " << mtu;
    }
    struct Case {
        qsizetype bytes;
        int size;
        std::vector<qsizetype> expected;
    };
    // An exact multiple leaves no empty slice at the end (40 bytes at 20 give two), and an empty
    // job gives no slices at all rather than one empty one.
    const std::vector<Case> cases { { 45, 20, { 20, 20, 5 } }, { 40, 20, { 20, 20 } }, { 0, 20, {} },
        { 1, 244, { 1 } } };
    for (const Case& c : cases) {
        QByteArray bytes(c.bytes, '\0');
        // Each byte holds its own index, so slices that were swapped, repeated or shifted would
        // break the comparison of the joined bytes even when the sizes are right.
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<char>(i);
        }
        const std::vector<QByteArray> chunks = bleChunks(bytes, c.size);
        std::vector<qsizetype> got;
        QByteArray joined;
        for (const QByteArray& chunk : chunks) {
            got.push_back(chunk.size());
            joined += chunk;
        }
        EXPECT_EQ(got, c.expected) << c.bytes << " bytes";
        EXPECT_EQ(joined, bytes) << "the slices are the job in order";
    }
}

TEST(BlePrinterHeuristics, NamePatternServicesAndSorting)
{
    // Matching ignores case. "POS" counts when it stands alone or is followed by a digit or a
    // hyphen, but not when letters follow, which keeps out "posh" and "Positive". "expo" contains
    // the letters xp and still must not match, although "XP-58IIH" does.
    const std::vector<std::pair<const char*, bool>> names { { "Printer", true }, { "my PRINT box", true },
        { "POS-58", true }, { "pos5", true }, { "POS", true }, { "mtp-2", true }, { "MTP", true }, { "posh", false },
        { "Positive", false }, { "XP-58IIH", true }, { "PT210", true }, { "zjiang", true }, { "Thermal", true },
        { "80mm", true }, { "58 MM", true }, { "Hoin", true }, { "JBL Flip", false }, { "Galaxy Buds", false },
        { "", false }, { "expo", false } };
    for (const auto& [name, likely] : names) {
        EXPECT_EQ(looksLikePrinterName(s(name)), likely) << name;
    }
    EXPECT_TRUE(looksLikePrinter({ s("1"), s("Speaker"), { kKnownService } })) << "a known service is enough";
    EXPECT_FALSE(looksLikePrinter({ s("1"), s("Speaker"), { kOtherService } }));

    // Covers filtering and order together. Devices b and e have blank names and are dropped, b in
    // spite of its known service. Of the rest, c (by name) and f (by service) look like printers
    // and move to the front; a and d follow. Within both groups the order of the input is kept,
    // which gives c, f, a, d.
    const std::vector<BleSeen> seen { { s("a"), s("Speaker"), {} }, { s("b"), s(""), { kKnownService } },
        { s("c"), s("PT-210"), {} }, { s("d"), s("Watch"), {} }, { s("e"), s("  "), {} },
        { s("f"), s("Tag"), { kKnownService } } };
    QStringList order;
    for (const BleSeen& device : sortForPrinters(seen)) {
        order.push_back(device.id);
    }
    EXPECT_EQ(order, (QStringList { s("c"), s("f"), s("a"), s("d") }));
}

TEST(BlePrinterHeuristics, CharacteristicChoice)
{
    const QString rankFirst = QStringLiteral("000018f0-0000-1000-8000-00805f9b34fb");
    struct Case {
        const char* name;
        std::vector<BleWritable> writables;
        std::optional<QString> expected; // the characteristic
    };
    // The rank of the service decides first, then write without response is preferred, then the
    // device's own order. In the third row "second" could be written without response, yet "first"
    // wins because its service ranks higher. A characteristic with neither flag is never picked,
    // so a list of only such entries gives nullopt.
    const std::vector<Case> cases {
        { "known service with response beats an unknown one without",
            { { kOtherService, s("nr"), false, true }, { kKnownService, s("wr"), true, false } }, s("wr") },
        { "within a rank write without response first",
            { { kKnownService, s("wr"), true, false }, { kKnownService, s("nr"), true, true } }, s("nr") },
        { "the known services in their rank order",
            { { kKnownService, s("second"), false, true }, { rankFirst, s("first"), true, false } }, s("first") },
        { "equal rank and mode keep the device's order",
            { { kOtherService, s("one"), true, false }, { kOtherService, s("two"), true, false } }, s("one") },
        { "nothing writable", { { kKnownService, s("read"), false, false } }, std::nullopt },
        { "no characteristics", {}, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<BleWritable> picked = pickPrinterCharacteristic(c.writables);
        // The explicit optional is needed because QString and nullopt have no common type for the
        // conditional operator.
        EXPECT_EQ(picked ? std::optional<QString>(picked->characteristic) : std::nullopt, c.expected);
    }
}

TEST(BleScanMerge, NamesArriveLateAndServicesGrow)
{
    std::vector<BleSeen> devices;
    struct Step {
        BleSeen seen;
        bool changed;
    };
    // The rows run against one growing list, so their order matters. The result tells whether the
    // entry changed. An empty name never erases a known one, and services are added without
    // duplicates: after x, the row with y and x adds just y, which leaves x, y. The last row comes
    // after device b was added and still finds a, since entries are matched by id.
    const std::vector<Step> steps {
        { { s("a"), s(""), { s("x") } }, true }, // new id
        { { s("a"), s(""), { s("x") } }, false }, // nothing new
        { { s("a"), s("Printer"), {} }, true }, // the name arrives
        { { s("a"), s(""), { s("y"), s("x") } }, true }, // a new service, the name stays
        { { s("b"), s("Other"), {} }, true },
        { { s("a"), s("Printer"), { s("y") } }, false },
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(mergeBleSeen(devices, steps[i].seen), steps[i].changed) << "step " << i;
    }
    // Asserted, not just expected, because the next check indexes into the list.
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0], (BleSeen { s("a"), s("Printer"), { s("x"), s("y") } }));
    // A blank first name gives way to the second one, names are trimmed and service UUIDs are
    // lowered. Without that, the same service reported in capitals would not match the known ones.
    EXPECT_EQ(
        bleSeenOf({ s("id"), s("  "), s(" Second "), { s("ABC") } }), (BleSeen { s("id"), s("Second"), { s("abc") } }));
}

TEST(BleGuard, PlatformErrorsMapByCodeOthersByText)
{
    struct Case {
        std::exception_ptr error;
        PrinterFailureKind kind;
        std::optional<QString> message;
    };
    // A platform error maps by its code and its detail reads "code: text", where x is the text the
    // helper supplies by default. The code "other" says nothing, so there the text decides:
    // "Device is busy" becomes busy and "strange" stays unknown. A plain runtime_error is also
    // read by its text and gets no code prefix. A PrinterException passes through with its own
    // kind and detail.
    const std::vector<Case> cases {
        { blePlatformError(BleErrorCode::bluetoothNotAvailable, s("no radio")), PrinterFailureKind::unsupported,
            s("bluetoothNotAvailable: no radio") },
        { blePlatformError(BleErrorCode::notImplemented), PrinterFailureKind::unsupported, s("notImplemented: x") },
        { blePlatformError(BleErrorCode::webBluetoothDisabled), PrinterFailureKind::unsupported,
            s("webBluetoothDisabled: x") },
        { blePlatformError(BleErrorCode::bluetoothNotEnabled), PrinterFailureKind::adapterOff,
            s("bluetoothNotEnabled: x") },
        { blePlatformError(BleErrorCode::accessDenied), PrinterFailureKind::permissionDenied, s("accessDenied: x") },
        { blePlatformError(BleErrorCode::unauthorized), PrinterFailureKind::permissionDenied, s("unauthorized: x") },
        { blePlatformError(BleErrorCode::operationTimeout), PrinterFailureKind::timeout, s("operationTimeout: x") },
        { blePlatformError(BleErrorCode::connectionLimitExceeded), PrinterFailureKind::notFound,
            s("connectionLimitExceeded: x") },
        { blePlatformError(BleErrorCode::deviceDisconnected), PrinterFailureKind::notFound,
            s("deviceDisconnected: x") },
        { blePlatformError(BleErrorCode::writeRequestBusy), PrinterFailureKind::busy, s("writeRequestBusy: x") },
        { blePlatformError(BleErrorCode::writeModeUnsupported), PrinterFailureKind::rejected,
            s("writeModeUnsupported: x") },
        { blePlatformError(BleErrorCode::writeNotPermitted), PrinterFailureKind::rejected, s("writeNotPermitted: x") },
        { blePlatformError(BleErrorCode::other, s("Device is busy")), PrinterFailureKind::busy,
            s("other: Device is busy") },
        { blePlatformError(BleErrorCode::other, s("strange")), PrinterFailureKind::unknown, s("other: strange") },
        { std::make_exception_ptr(std::runtime_error("operation timed out")), PrinterFailureKind::timeout,
            s("operation timed out") },
        { std::make_exception_ptr(PrinterException(PrinterFailureKind::busy, s("own"))), PrinterFailureKind::busy,
            s("own") },
    };
    for (const Case& c : cases) {
        // The mapped failure is returned and not thrown, so kind and detail can be read without a
        // catch.
        const PrinterException mapped = bleFailure(c.error);
        EXPECT_EQ(mapped.kind(), c.kind) << errorText(c.error).toStdString();
        EXPECT_EQ(mapped.detail(), c.message);
    }
}

TEST(BleCentralReady, AdapterStatesPermissionsAndWaits)
{
    struct Case {
        const char* name;
        std::function<void(FakeBleApi&)> script;
        // A change of state the test makes after this much fake time; none for no change.
        std::optional<std::pair<int64_t, BleAdapterState>> change;
        // Empty for rows in which the radio becomes ready.
        std::optional<PrinterFailureKind> failure;
        std::optional<QString> message;
        // Fake time at which the callback must come; 0 means the answer needs no waiting.
        int64_t doneAtMs;
    };
    // Off, unauthorized and unsupported are final and fail at once. Unknown and resetting may
    // pass, so they are waited on for up to 4000 ms; after that unknown ends as a timeout and
    // resetting as adapterOff. The permission prompt has its own limit of 60000 ms. An
    // unimplemented prompt counts as granted here, although the same code elsewhere maps to
    // unsupported.
    const std::vector<Case> cases {
        { "powered on", [](FakeBleApi&) {}, std::nullopt, std::nullopt, std::nullopt, 0 },
        { "powered off", [](FakeBleApi& a) { a.state = BleAdapterState::poweredOff; }, std::nullopt,
            PrinterFailureKind::adapterOff, std::nullopt, 0 },
        { "unauthorized", [](FakeBleApi& a) { a.state = BleAdapterState::unauthorized; }, std::nullopt,
            PrinterFailureKind::permissionDenied, std::nullopt, 0 },
        { "no adapter", [](FakeBleApi& a) { a.state = BleAdapterState::unsupported; }, std::nullopt,
            PrinterFailureKind::unsupported, std::nullopt, 0 },
        { "unknown, then on", [](FakeBleApi& a) { a.state = BleAdapterState::unknown; },
            std::make_pair(int64_t { 1000 }, BleAdapterState::poweredOn), std::nullopt, std::nullopt, 1000 },
        { "unknown, then off", [](FakeBleApi& a) { a.state = BleAdapterState::unknown; },
            std::make_pair(int64_t { 500 }, BleAdapterState::poweredOff), PrinterFailureKind::adapterOff, std::nullopt,
            500 },
        { "stays unknown", [](FakeBleApi& a) { a.state = BleAdapterState::unknown; }, std::nullopt,
            PrinterFailureKind::timeout, s("adapter"), 4000 },
        { "stays resetting", [](FakeBleApi& a) { a.state = BleAdapterState::resetting; }, std::nullopt,
            PrinterFailureKind::adapterOff, s("reset"), 4000 },
        { "the permission is refused",
            [](FakeBleApi& a) { a.permissionError = blePlatformError(BleErrorCode::bluetoothNotAllowed); },
            std::nullopt, PrinterFailureKind::permissionDenied, s("bluetoothNotAllowed: x"), 0 },
        { "no permission prompt on this platform",
            [](FakeBleApi& a) { a.permissionError = blePlatformError(BleErrorCode::notImplemented); }, std::nullopt,
            std::nullopt, std::nullopt, 0 },
        { "the prompt never answers", [](FakeBleApi& a) { a.permissionNeverAnswers = true; }, std::nullopt,
            PrinterFailureKind::timeout, s("permission"), 60000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BleRig rig;
        c.script(*rig.api);
        // The outer optional tells "not called yet" from "called with a null error", which is the
        // success case.
        std::optional<std::exception_ptr> result;
        // No row expects -1, so a callback that never ran cannot pass as one that ran at time 0.
        int64_t doneAt = -1;
        rig.central->ensureReady(
            [&](std::exception_ptr error) {
                result = error;
                doneAt = rig.scheduler.nowMs();
            },
            &rig.context);
        if (c.change) {
            // Lets the request reach its wait while the clock still stands at 0. The clock then
            // moves by the row's delay before the state changes, so "unknown, then on" has to
            // finish at exactly 1000.
            test::drainEvents();
            rig.scheduler.advance(std::chrono::milliseconds(c.change->first));
            rig.api->changeState(c.change->second);
        }
        // Rows without a change of state rely on this to carry the clock as far as the limit, 4000
        // or 60000 ms.
        test::settlePrinting(rig.scheduler);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(doneAt, c.doneAtMs);
        if (!c.failure) {
            EXPECT_FALSE(*result) << errorText(*result).toStdString();
            continue;
        }
        ASSERT_TRUE(*result);
        // An exception_ptr can only be inspected by rethrowing it. Any type other than
        // PrinterException escapes this catch and fails the test.
        try {
            std::rethrow_exception(*result);
        } catch (const PrinterException& e) {
            EXPECT_EQ(e.kind(), *c.failure);
            EXPECT_EQ(e.detail(), c.message);
        }
    }
}

TEST(BlePrinterWrite, ChunksModesAndPauses)
{
    const QString known = kKnownService;
    struct Case {
        const char* name;
        std::vector<BleServiceInfo> services;
        std::optional<int> grantedMtu;
        std::optional<int> linkMtu;
        qsizetype bytes;
        std::vector<qsizetype> chunks;
        bool withoutResponse;
        QString characteristic;
    };
    // A granted MTU comes first, then the link's own, and with neither the chunks are 20 bytes.
    // Granted 185 gives 182, so 400 bytes go out as 182, 182 and 36. A link MTU of 100 gives 97,
    // so 200 bytes become 97, 97 and 6. A granted 10 is treated as 23, hence 20 and 10. The first
    // row also shows that a known service beats a faster unknown one.
    const std::vector<Case> cases {
        { "known service with response, no MTU request: 20-byte chunks, no pauses",
            { service(kOtherService, s("fast"), false, true), service(known, s("known"), true, false) }, std::nullopt,
            std::nullopt, 45, { 20, 20, 5 }, false, s("known") },
        { "without response at MTU 185", { service(known, s("known"), true, true) }, 185, std::nullopt, 400,
            { 182, 182, 36 }, true, s("known") },
        { "no MTU request: the link's own MTU", { service(known, s("known"), false, true) }, std::nullopt, 100, 200,
            { 97, 97, 6 }, true, s("known") },
        { "a negotiated MTU below the minimum counts as 23", { service(known, s("known"), true, false) }, 10,
            std::nullopt, 30, { 20, 10 }, false, s("known") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BleRig rig;
        rig.api->services = c.services;
        rig.api->grantedMtu = c.grantedMtu;
        rig.api->linkMtuValue = c.linkMtu;
        QByteArray job(c.bytes, 'j');
        const PrintRun run = rig.print(job);
        ASSERT_TRUE(run.reported);
        EXPECT_FALSE(run.error) << run.text().toStdString();
        EXPECT_EQ(rig.chunkSizes(), c.chunks);
        QByteArray sent;
        for (const FakeBleApi::Write& w : rig.api->writes) {
            EXPECT_EQ(w.withoutResponse, c.withoutResponse);
            EXPECT_EQ(w.characteristic, c.characteristic);
            sent += w.bytes;
        }
        EXPECT_EQ(sent, job);
        std::vector<int64_t> pauses;
        // The scheduler's record can hold delays other than pauses, such as timeouts, so just the
        // pause between chunks (8) and the settle pause (600) are picked out.
        for (int64_t delay : rig.scheduler.delaysAsked()) {
            if (delay == 8 || delay == 600) {
                pauses.push_back(delay);
            }
        }
        // Writes without response are paced: 8 ms after each chunk, the last one included, then
        // 600 ms before the report. Three chunks ask for 8, 8, 8, 600, which puts the report 608
        // ms after the last write. Writes with response ask for no such pauses.
        if (c.withoutResponse) {
            std::vector<int64_t> expected(c.chunks.size(), 8);
            expected.push_back(600);
            EXPECT_EQ(pauses, expected);
            for (std::size_t i = 1; i < rig.api->writes.size(); ++i) {
                EXPECT_EQ(rig.api->writes[i].atMs - rig.api->writes[i - 1].atMs, 8);
            }
            EXPECT_EQ(rig.scheduler.nowMs(), rig.api->writes.back().atMs + 608) << "reported after the settle pause";
        } else {
            EXPECT_TRUE(pauses.empty());
        }
        EXPECT_EQ(rig.api->openLinks(), 0);
        // The disconnect is the last entry, so nothing touches the radio once the link is given
        // up.
        EXPECT_EQ(rig.api->log.back(), s("disconnect AA:BB"));
        EXPECT_TRUE(rig.api->log.contains(s("connect AA:BB 12000")));
        // The larger MTU is requested in each row, including those where no value is granted.
        EXPECT_TRUE(rig.api->log.contains(s("mtu 512")));
    }
}

TEST(BlePrinterWrite, EveryWayOutDisconnectsAndCarriesItsOwnFailure)
{
    struct Case {
        const char* name;
        std::function<void(FakeBleApi&)> script;
        PrinterFailureKind kind;
        QString text;
        // Counts attempts, the refused one included: when the write with index 1 fails, two were
        // made.
        std::size_t chunksWritten;
        bool connected; // whether a link was ever asked for
    };
    // The text nests two layers, the printer failure outside and the platform's "code: text"
    // inside; adapterOff carries no detail and so has no colon. Connect errors are keyed by device
    // id, which has to be the id that the rig prints to by default.
    const std::vector<Case> cases {
        { "adapter off", [](FakeBleApi& a) { a.state = BleAdapterState::poweredOff; }, PrinterFailureKind::adapterOff,
            s("PrinterException(adapterOff)"), 0, false },
        { "connect fails",
            [](FakeBleApi& a) { a.connectErrors[s("AA:BB")] = blePlatformError(BleErrorCode::connectionTimeout); },
            PrinterFailureKind::timeout, s("PrinterException(timeout: connectionTimeout: x)"), 0, true },
        { "service discovery fails",
            [](FakeBleApi& a) { a.discoverError = blePlatformError(BleErrorCode::deviceDisconnected, s("gone")); },
            PrinterFailureKind::notFound, s("PrinterException(notFound: deviceDisconnected: gone)"), 0, true },
        { "no writable characteristic",
            [](FakeBleApi& a) { a.services = { service(kKnownService, s("read"), false, false) }; },
            PrinterFailureKind::rejected, s("PrinterException(rejected: keine beschreibbare Eigenschaft)"), 0, true },
        { "the second chunk is refused",
            [](FakeBleApi& a) {
                a.failingWrite = 1;
                a.writeError = blePlatformError(BleErrorCode::writeFailed, s("GATT 3"));
            },
            PrinterFailureKind::rejected, s("PrinterException(rejected: writeFailed: GATT 3)"), 2, true },
        { "a write fails with an unknown error",
            [](FakeBleApi& a) {
                a.failingWrite = 0;
                a.writeError = std::make_exception_ptr(std::runtime_error("weird"));
            },
            PrinterFailureKind::unknown, s("PrinterException(unknown: weird)"), 1, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BleRig rig;
        // Set before the script runs, because one row replaces the services with an unwritable
        // one.
        rig.api->services = { service(kKnownService, s("w"), false, true) };
        c.script(*rig.api);
        const PrintRun run = rig.print(QByteArray(60, 'x'));
        ASSERT_TRUE(run.reported);
        ASSERT_TRUE(run.error) << "a job with a failure is never reported as printed";
        EXPECT_EQ(run.kind(), c.kind);
        EXPECT_EQ(run.text(), c.text);
        EXPECT_EQ(rig.api->writes.size(), c.chunksWritten) << "no chunk goes out after a failure";
        EXPECT_EQ(rig.api->openLinks(), 0);
        // Even a connect that failed is followed by a disconnect, while a job stopped by the
        // adapter check never asks for a link and so logs none.
        EXPECT_EQ(rig.api->log.contains(s("disconnect AA:BB")), c.connected);
    }

    // Two jobs whose failures differ keep their own kinds.
    BleRig rig;
    rig.api->services = { service(kKnownService, s("w"), true, false) };
    // The error is tied to one device id, so the job for "ok" on the same radio is not affected.
    rig.api->connectErrors[s("dead")] = blePlatformError(BleErrorCode::deviceNotFound);
    PrintRun first;
    PrintRun second;
    // The returned transport pointer is dropped at the end of this statement, long before the job
    // is done, so a job must not depend on its caller holding on to the transport.
    rig.discovery.transportFor(s("dead"), s("A"), true)
        ->write(
            QByteArray(5, 'a'),
            [&](std::exception_ptr e) {
                first = { true, e };
            },
            &rig.context);
    rig.discovery.transportFor(s("ok"), s("B"), true)
        ->write(
            QByteArray(5, 'b'),
            [&](std::exception_ptr e) {
                second = { true, e };
            },
            &rig.context);
    // Both jobs are started before this single settle, so each failure has to stay with its own
    // job and not in state the two share.
    test::settlePrinting(rig.scheduler);
    ASSERT_TRUE(first.reported && second.reported);
    EXPECT_EQ(first.kind(), PrinterFailureKind::notFound);
    EXPECT_FALSE(second.error);
}

TEST(BlePrinterWrite, ACallerThatGoesMidJobLeavesNoLinkOpen)
{
    // The caller goes right after the platform was asked for each step.
    for (const char* step : { "connect", "mtu", "discover", "write" }) {
        SCOPED_TRACE(step);
        BleRig rig;
        rig.api->services = { service(kKnownService, s("w"), false, true) };
        // Held by pointer so that it can be destroyed in the middle of the job, which stands for a
        // caller that goes away.
        auto context = std::make_unique<QObject>();
        bool reported = false;
        rig.discovery.transportFor(s("AA"), s("P"), true)
            ->write(
                QByteArray(100, 'x'), [&](std::exception_ptr) { reported = true; }, context.get());
        // Matches the start of a log line, so "connect" is not satisfied by a "disconnect" entry.
        const auto asked = [&] {
            return std::any_of(rig.api->log.begin(), rig.api->log.end(),
                [&](const QString& line) { return line.startsWith(s(step)); });
        };
        // Pumps posted events by hand and leaves the fake clock alone, stopping as soon as the
        // step shows in the log. Settling here would run the whole job and leave nothing to
        // interrupt. The limit of 50 rounds turns a step that never comes into a failed assertion
        // instead of a hang.
        for (int i = 0; i < 50 && !asked(); ++i) {
            QCoreApplication::sendPostedEvents();
        }
        ASSERT_TRUE(asked());
        // Holds for the "connect" step too: a link counts as open from the moment it is asked for,
        // so a caller that leaves then still needs a disconnect.
        EXPECT_EQ(rig.api->openLinks(), 1);
        const std::size_t written = rig.api->writes.size();
        context.reset();
        // The cleanup runs through events as well, so the link is checked after this and not
        // straight after the context is gone.
        test::settlePrinting(rig.scheduler);
        EXPECT_FALSE(reported);
        EXPECT_EQ(rig.api->openLinks(), 0);
        EXPECT_EQ(rig.api->writes.size(), written) << "nothing is written for a caller that went";
    }
}

TEST(BleScan, SystemDevicesThenScanResultsUntilTheDuration)
{
    BleRig rig;
    // The first device must come out trimmed and with its UUID lowered. The second has neither
    // name nor service and must not appear in the first list.
    rig.api->systemDevices
        = { { s("sys"), s("POS-80 "), s(""), { kKnownService.toUpper() } }, { s("nameless"), s(""), s(""), {} } };
    std::vector<std::vector<BleSeen>> lists;
    std::vector<std::exception_ptr> errors;
    bool ended = false;
    // The returned handle keeps the scan alive, so it has to be stored even though it is not used
    // again.
    auto scan = rig.central->scan(
        std::chrono::milliseconds(8000), [&](const std::vector<BleSeen>& seen) { lists.push_back(seen); },
        [&](std::exception_ptr error) { errors.push_back(error); }, [&] { ended = true; });
    // Starts the scan without moving the fake clock, so the 8000 ms are counted from 0.
    test::drainEvents();
    ASSERT_EQ(lists.size(), 1u) << "the system's connected printers first";
    EXPECT_EQ(lists[0], (std::vector<BleSeen> { { s("sys"), s("POS-80"), { kKnownService } } }));
    ASSERT_TRUE(rig.api->scanning);
    // The system's devices are asked for before the radio starts scanning.
    EXPECT_EQ(rig.api->log.first(), s("connected 3"));

    // A nameless advertisement is reported, unlike the nameless system device, and its name
    // follows in a later one. Of these three calls the first and the third change something, so
    // with the system's list there are three lists in all.
    rig.api->advertise({ s("x"), s(""), s(""), {} });
    rig.api->advertise({ s("x"), s(""), s(""), {} }); // nothing new: no event
    rig.api->advertise({ s("x"), s("MTP-II"), s(""), {} });
    rig.api->failScan(blePlatformError(BleErrorCode::operationInProgress));
    ASSERT_EQ(lists.size(), 3u);
    EXPECT_EQ(lists[2].back(), (BleSeen { s("x"), s("MTP-II"), {} }));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(printerFailureOf(errors[0]), PrinterFailureKind::busy) << "scan errors are mapped as in the guard";
    EXPECT_FALSE(ended) << "an error does not end the scan";

    // Stops one millisecond short and then adds it, which pins the end to exactly 8000 ms; the
    // advertisements and the error in between must not move it.
    rig.scheduler.advance(std::chrono::milliseconds(7999));
    EXPECT_FALSE(ended);
    rig.scheduler.advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(ended);
    EXPECT_FALSE(rig.api->scanning);
    EXPECT_EQ(rig.api->log.back(), s("stopScan"));
}

TEST(BleScan, FailuresAtTheEdgesStillStopTheRadio)
{
    {
        SCOPED_TRACE("the system's devices cannot be listed: the scan goes on");
        BleRig rig;
        rig.api->systemDevicesError = blePlatformError(BleErrorCode::notImplemented);
        int lists = 0;
        // The callbacks for error and end are null here, so the scan has to check them before
        // calling.
        auto scan = rig.central->scan(
            std::chrono::milliseconds(8000), [&](const std::vector<BleSeen>&) { ++lists; }, nullptr, nullptr);
        test::drainEvents();
        EXPECT_TRUE(rig.api->scanning);
        EXPECT_EQ(lists, 0);
        // Dropping the handle is how a listener cancels, and the radio must stop at once, without
        // another round of events.
        scan.reset();
        EXPECT_FALSE(rig.api->scanning) << "a listener that cancels stops the scan";
    }
    {
        SCOPED_TRACE("the scan cannot start");
        BleRig rig;
        // The failure comes from the start itself. It is reported once and the end follows
        // directly: only events are drained, so the end cannot be waiting for the 8000 ms.
        rig.api->startScanThrows = blePlatformError(BleErrorCode::bluetoothNotEnabled);
        std::vector<std::exception_ptr> errors;
        bool ended = false;
        auto scan = rig.central->scan(
            std::chrono::milliseconds(8000), nullptr, [&](std::exception_ptr e) { errors.push_back(e); },
            [&] { ended = true; });
        test::drainEvents();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(printerFailureOf(errors[0]), PrinterFailureKind::adapterOff);
        EXPECT_TRUE(ended);
        EXPECT_FALSE(rig.api->log.contains(s("stopScan"))) << "nothing started, nothing to stop";
    }
    {
        SCOPED_TRACE("stopping fails: the end still comes");
        BleRig rig;
        rig.api->stopScanThrows = blePlatformError(BleErrorCode::other, s("stuck"));
        bool ended = false;
        // A short duration that the settling runs past, so the end is reached through the failing
        // stop.
        auto scan = rig.central->scan(std::chrono::milliseconds(10), nullptr, nullptr, [&] { ended = true; });
        test::settlePrinting(rig.scheduler);
        EXPECT_TRUE(ended);
    }
}

TEST(BlePrinterDiscoveryTest, WatchSortsDiscoverReturnsTheLastListRestoreBuildsWithoutIo)
{
    BleRig rig;
    // Filled when the callback comes, so an empty list can be told from no answer.
    std::optional<TransportList> found;
    std::exception_ptr failure;
    rig.discovery.discover(
        [&](TransportList list, std::exception_ptr error) {
            found = std::move(list);
            failure = error;
        },
        &rig.context);
    // The scan must be running before the radio can advertise anything to it.
    test::drainEvents();
    rig.api->advertise({ s("1"), s("Speaker"), s(""), {} });
    // Device 2 is first seen without a name and gets it in the last advertisement, which carries
    // no services. It keeps the service and its place from the first sighting, so it is listed
    // before 3.
    rig.api->advertise({ s("2"), s(""), s(""), { kKnownService } });
    rig.api->advertise({ s("3"), s("Kitchen"), s(""), { kKnownService } });
    rig.api->advertise({ s("2"), s("RPP02N"), s(""), {} });
    test::settlePrinting(rig.scheduler);
    ASSERT_TRUE(found.has_value());
    EXPECT_FALSE(failure);
    QStringList listed;
    for (const TransportPtr& t : *found) {
        listed.push_back(t->id() + QLatin1Char('|') + t->label() + (isLikelyBlePrinter(*t) ? "|likely" : ""));
        EXPECT_EQ(t->connection(), PrinterConnection::ble);
    }
    // 2 and 3 lead as likely printers in the order they were seen, 3 through its service alone,
    // and the speaker comes last although it was seen first. Ids carry the "ble:" prefix that
    // restore expects.
    EXPECT_EQ(listed, (QStringList { s("ble:2|RPP02N|likely"), s("ble:3|Kitchen|likely"), s("ble:1|Speaker") }));
    // The answer comes when the scan's full time is over, not at the first printer found.
    EXPECT_EQ(rig.scheduler.nowMs(), 8000);

    // A fresh rig, because the first one's log already holds a scan.
    BleRig off;
    off.api->state = BleAdapterState::poweredOff;
    std::optional<std::exception_ptr> offFailure;
    off.discovery.discover([&](TransportList, std::exception_ptr error) { offFailure = error; }, &off.context);
    test::settlePrinting(off.scheduler);
    ASSERT_TRUE(offFailure.has_value());
    EXPECT_EQ(printerFailureOf(*offFailure), PrinterFailureKind::adapterOff);
    EXPECT_FALSE(off.api->log.contains(s("startScan"))) << "no scan without a ready radio";

    // Restoring answers at once, with no events pumped. Everything after the "ble:" prefix is the
    // device id, which may contain colons itself.
    const TransportPtr restored = rig.discovery.restore(s("ble:C0:01"), s("Bar"));
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->id(), s("ble:C0:01"));
    EXPECT_EQ(restored->label(), s("Bar"));
    EXPECT_FALSE(isLikelyBlePrinter(*restored)) << "the flag follows the saved label";
    EXPECT_TRUE(isLikelyBlePrinter(*rig.discovery.restore(s("ble:C0:01"), s("Thermal"))));
    // An empty device id, or an id with another prefix, gives a null pointer, so callers have to
    // check the result.
    EXPECT_FALSE(rig.discovery.restore(s("ble:"), s("x")));
    EXPECT_FALSE(rig.discovery.restore(s("network:1.2.3.4:9100"), s("x")));
    // The check works on other kinds of transport too; here the label of a system printer is
    // enough.
    EXPECT_TRUE(isLikelyBlePrinter(*PdfPrinterChoice::systemPrinter(s("u"), s("Receipt printer"))));

    // A restored printer that does not look like one still prints.
    rig.api->services = { service(kOtherService, s("w"), true, false) };
    // Becomes true only if the callback comes and brings no error, so a silent job fails the test
    // as well.
    bool printed = false;
    restored->write(
        QByteArray(3, 'z'), [&](std::exception_ptr e) { printed = !e; }, &rig.context);
    test::settlePrinting(rig.scheduler);
    EXPECT_TRUE(printed);
}

TEST(QtBleApiTest, AMachineWithoutAnAdapterReadsAsUnsupported)
{
    FakePrintScheduler scheduler;
    // Same non-owning pointer as in the rig, which cannot be used here because it always builds
    // the fake radio.
    std::shared_ptr<PrintScheduler> schedulerPtr { &scheduler, [](PrintScheduler*) {} };
    auto api = std::make_shared<QtBleApi>(schedulerPtr);
    // With an adapter present, the calls below would reach real hardware and the outcome would
    // depend on the machine.
    if (api->adapterState() != BleAdapterState::unsupported) {
        GTEST_SKIP() << "this machine has a Bluetooth adapter";
    }
    auto central = std::make_shared<PlatformBleCentral>(api, schedulerPtr);
    BlePrinterDiscovery discovery(central, schedulerPtr);
    QObject context;
    std::optional<std::exception_ptr> failure;
    discovery.discover([&](TransportList, std::exception_ptr error) { failure = error; }, &context);
    test::settlePrinting(scheduler);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(printerFailureOf(*failure), PrinterFailureKind::unsupported);

    // Printing has to end with the same failure as the search did, so a job for a known address
    // does not get past the missing adapter either.
    std::optional<std::exception_ptr> printFailure;
    discovery.transportFor(s("00:11:22:33:44:55"), s("P"), true)
        ->write(
            QByteArray(4, 'x'), [&](std::exception_ptr error) { printFailure = error; }, &context);
    test::settlePrinting(scheduler);
    ASSERT_TRUE(printFailure.has_value());
    EXPECT_EQ(printerFailureOf(*printFailure), PrinterFailureKind::unsupported);
}

} // namespace
} // namespace ble_printer_test
} // namespace tarlex::printing
