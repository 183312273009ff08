/*
 * Checks how printing errors are sorted into failure kinds, how printer ids are read back into PDF
 * choices, and how connections and sources are grouped. An error travels as an exception_ptr:
 * printerFailureOf turns it into a kind, and asPrinterException wraps it, with a fallback kind for
 * errors it cannot place. The parsing and grouping calls answer at once, whereas
 * PdfPrinterChoice::write reports through the Qt event loop and has to be waited for.
 */
#include "platform/printing/printer_failure.h"
#include "platform/printing/printer_transport.h"
#include "platform/printing/raw_send.h"
#include "support/event_loop.h"

#include <gtest/gtest.h>

#include <QObject>

#include <stdexcept>

namespace tarlex::printing {
namespace printer_transport_test {
namespace {

// The type of an error counts before its words: a PrinterException of kind busy stays busy
// although its detail says "permission". A RawSendError with its time-out flag set is a timeout
// whatever its text, and without the flag "Connection refused" makes it notFound.
TEST(PrinterFailure, ClassifiesErrorsByTypeThenByWords)
{
    struct Case {
        const char* name;
        std::exception_ptr error;
        PrinterFailureKind expected;
    };
    // The word rules have an order of their own. "Permission denied after timeout" fits two kinds
    // and must come out as permissionDenied. "Operation TIMED OUT" shows that letter case is
    // ignored, and the pointer holding the int 42 shows that a value which is no std::exception
    // ends as unknown.
    const std::vector<Case> cases {
        { "printer exception keeps its kind",
            std::make_exception_ptr(PrinterException(PrinterFailureKind::busy, QStringLiteral("permission"))),
            PrinterFailureKind::busy },
        { "time-out by type", std::make_exception_ptr(PrinterTimeoutError(QStringLiteral("lp"))),
            PrinterFailureKind::timeout },
        { "raw send time-out",
            std::make_exception_ptr(RawSendError(RawSendError::Step::connect, QStringLiteral("x"), true)),
            PrinterFailureKind::timeout },
        { "raw send refused",
            std::make_exception_ptr(
                RawSendError(RawSendError::Step::connect, QStringLiteral("Connection refused"), false)),
            PrinterFailureKind::notFound },
        { "unsupported by type", std::make_exception_ptr(PrinterUnsupportedError(QStringLiteral("x"))),
            PrinterFailureKind::unsupported },
        { "permission before time-out", std::make_exception_ptr(std::runtime_error("Permission denied after timeout")),
            PrinterFailureKind::permissionDenied },
        { "adapter off", std::make_exception_ptr(std::runtime_error("Bluetooth must be turned on")),
            PrinterFailureKind::adapterOff },
        { "location", std::make_exception_ptr(std::runtime_error("Location services disabled")),
            PrinterFailureKind::locationOff },
        { "timed out", std::make_exception_ptr(std::runtime_error("Operation TIMED OUT")),
            PrinterFailureKind::timeout },
        { "in use", std::make_exception_ptr(std::runtime_error("device in use")), PrinterFailureKind::busy },
        { "refused", std::make_exception_ptr(std::runtime_error("connection refused")), PrinterFailureKind::notFound },
        { "does not exist", std::make_exception_ptr(std::runtime_error("queue does not exist")),
            PrinterFailureKind::notFound },
        { "not supported", std::make_exception_ptr(std::runtime_error("not supported here")),
            PrinterFailureKind::unsupported },
        { "nothing matches", std::make_exception_ptr(std::runtime_error("paper jam")), PrinterFailureKind::unknown },
        { "not an exception", std::make_exception_ptr(42), PrinterFailureKind::unknown },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(printerFailureOf(c.error), c.expected);
    }
}

TEST(PrinterFailure, TextFormAndWrapping)
{
    EXPECT_EQ(PrinterException(PrinterFailureKind::notFound, QStringLiteral("HTTP 404 /ipp")).message(),
        QStringLiteral("PrinterException(notFound: HTTP 404 /ipp)"));
    // Without a detail the colon goes too, so the text closes right after the kind.
    EXPECT_EQ(PrinterException(PrinterFailureKind::timeout).message(), QStringLiteral("PrinterException(timeout)"));

    // "paper jam" matches no rule, so the fallback notFound takes the place of unknown, while the
    // original text survives as the detail.
    const PrinterException unknown
        = asPrinterException(std::make_exception_ptr(std::runtime_error("paper jam")), PrinterFailureKind::notFound);
    EXPECT_EQ(unknown.kind(), PrinterFailureKind::notFound);
    EXPECT_EQ(unknown.detail(), QStringLiteral("paper jam"));
    // An error that already is a PrinterException keeps its own kind and detail; the fallback must
    // not replace rejected.
    const PrinterException passed = asPrinterException(
        std::make_exception_ptr(PrinterException(PrinterFailureKind::rejected, QStringLiteral("x"))),
        PrinterFailureKind::notFound);
    EXPECT_EQ(passed.kind(), PrinterFailureKind::rejected);
    EXPECT_EQ(passed.detail(), QStringLiteral("x"));
}

// Splitting at the last colon lets an IPv6 host keep its own colons: "pdf:ipp:fe80::1:8631" gives
// host "fe80::1" and port 8631. The port must be a whole number from 1 to 65535, so 0, 65536 and
// "6x1" give nullopt, as do an empty host, an empty or absent port and a foreign prefix.
TEST(PrinterIds, HostPortIdsSplitAtTheLastColon)
{
    struct Case {
        const char* id;
        std::optional<std::pair<QString, int>> expected;
    };
    const std::vector<Case> cases {
        { "pdf:ipp:office:631", std::make_pair(QStringLiteral("office"), 631) },
        { "pdf:ipp:fe80::1:8631", std::make_pair(QStringLiteral("fe80::1"), 8631) },
        { "pdf:ipp:office:0", std::nullopt },
        { "pdf:ipp:office:65536", std::nullopt },
        { "pdf:ipp:office:6x1", std::nullopt },
        { "pdf:ipp:office:", std::nullopt },
        { "pdf:ipp::631", std::nullopt },
        { "pdf:ipp:office", std::nullopt },
        { "network:office:631", std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(PdfPrinterChoice::parseIppId(QString::fromUtf8(c.id)), c.expected);
    }
}

TEST(PdfPrinterChoiceTest, ParsesEveryPdfIdAndRefusesBytes)
{
    EXPECT_EQ(PdfPrinterChoice::parse(QStringLiteral("pdf:dialog"), QStringLiteral("x")), PdfPrinterChoice::dialog());
    EXPECT_EQ(PdfPrinterChoice::parse(QStringLiteral("pdf:share"), {})->label(), QString());
    // The part after "pdf:printer:" becomes the url, so an id that stops at the prefix names no
    // printer and is refused.
    EXPECT_FALSE(PdfPrinterChoice::parse(QStringLiteral("pdf:printer:"), {}));
    const auto named = PdfPrinterChoice::parse(QStringLiteral("pdf:printer:q"), QStringLiteral("Office"));
    ASSERT_TRUE(named);
    EXPECT_EQ(named->output(), PdfOutput::systemPrinter);
    EXPECT_EQ(named->url(), QStringLiteral("q"));
    EXPECT_EQ(named->id(), QStringLiteral("pdf:printer:q"));
    EXPECT_EQ(named->connection(), PrinterConnection::system);

    const auto ipp = PdfPrinterChoice::parse(QStringLiteral("pdf:ipp:10.0.0.7:8631"), {});
    ASSERT_TRUE(ipp);
    EXPECT_EQ(ipp->label(), QStringLiteral("10.0.0.7")) << "the host names an IPP printer without a label";
    EXPECT_EQ(ipp->detail(), QStringLiteral("10.0.0.7:8631"));
    EXPECT_EQ(ipp->connection(), PrinterConnection::network);
    // Port 631 is the IPP default and is left out of the detail, while 8631 above is shown. The
    // URL on the next line spells the port out even when it is the default.
    EXPECT_EQ(PdfPrinterChoice::ipp(QStringLiteral("h"), 631, {})->detail(), QStringLiteral("h"));
    EXPECT_EQ(PdfPrinterChoice::ippUrl(QStringLiteral("h"), 631), QStringLiteral("ipp://h:631/ipp/print"));
    EXPECT_FALSE(PdfPrinterChoice::parse(QStringLiteral("network:h:9100"), {}));

    // The callback captures the two locals by reference, so they must live until the wait below
    // has ended.
    QObject context;
    bool reported = false;
    std::exception_ptr error;
    ipp->write(
        QByteArrayLiteral("\x1b@"),
        [&](std::exception_ptr e) {
            reported = true;
            error = e;
        },
        &context);
    EXPECT_FALSE(reported) << "reported on the event loop, not inside the call";
    ASSERT_TRUE(test::processEventsUntil([&] { return reported; }));
    EXPECT_EQ(printerFailureOf(error), PrinterFailureKind::unsupported);
    EXPECT_EQ(errorText(error), QStringLiteral("PrinterException(unsupported: PDF-Weg nimmt keine ESC/POS-Bytes)"));
}

TEST(PrinterGroups, ConnectionsAndSourcesHaveTheirGroups)
{
    EXPECT_EQ(printerGroupOf(PrinterConnection::serial), PrinterGroup::usb);
    EXPECT_EQ(printerGroupOf(PrinterConnection::usb), PrinterGroup::usb);
    // Sources do not follow the connections: a serial connection belongs to usb, but the
    // windowsSerial source belongs to bluetooth.
    EXPECT_EQ(printerGroupOf(PrinterSourceKind::windowsSerial), PrinterGroup::bluetooth);
    EXPECT_EQ(printerGroupOf(PrinterSourceKind::cups), PrinterGroup::usb);
    EXPECT_EQ(printerConnectionFromName(QStringLiteral("ble")), PrinterConnection::ble);
    // Names are matched with their letter case, so only the lower-case form is found.
    EXPECT_FALSE(printerConnectionFromName(QStringLiteral("BLE")));
    // Ties this check to a Linux run.
    EXPECT_EQ(currentPrinterPlatform(), PrinterPlatform::linux);
}

} // namespace
} // namespace printer_transport_test
} // namespace tarlex::printing
