/*
 * Checks PDF printing from page image to printer answer: page sizes and lossless images in the
 * PDF, the exact bytes of the IPP request, and how a send ends. The PDF tests read the result back
 * with the poppler tools, so pdfinfo and pdfimages must exist under /usr/bin. The send tests run
 * over loopback, mostly against a scripted HTTP peer that lives in the test's own thread and so
 * answers while the test pumps events. What that peer recorded is compared with the request
 * builder's output, whose bytes a separate test pins.
 */
#include "platform/printing/ipp_print.h"
#include "platform/printing/page_spec.h"
#include "platform/printing/pdf_output.h"
#include "platform/printing/printer_failure.h"
#include "support/event_loop.h"
#include "support/local_ipp_printer.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <map>
#include <memory>

namespace tarlex::printing {
namespace pdf_ipp_test {
namespace {

// Block and stripe sit at fixed offsets, so the image should be clearly larger than 10 px each
// way. At 384 × 400 the black block covers 192 × 133 px and the stripe takes rows 392 to 399.
QImage page(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(10, 10, width / 2, height / 3, Qt::black);
    // A colour stripe: a page of pure grey levels may be stored as a grey image.
    painter.fillRect(0, height - 8, width, 8, Qt::red);
    return image;
}

// Runs a poppler tool on a PDF written to a temporary file; its standard output.
QString poppler(const QString& tool, const QStringList& arguments, const QByteArray& pdf)
{
    // The folder and the PDF in it are deleted when this goes out of scope, so the tool has to
    // finish before the function returns.
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/doc.pdf");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pdf);
    // Closing flushes the buffered bytes; the tool is a separate process and could otherwise read
    // a truncated file.
    file.close();
    QProcess process;
    // The path goes after the options, where both poppler tools expect their input file.
    process.start(tool, QStringList(arguments) << path);
    EXPECT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

TEST(PdfOutput, PageFormatsOfRollsAndSheets)
{
    // A roll page takes its height from the image: 2030 px / 203.2 dpi × 72 = 719.3 pt. A sheet
    // keeps its paper height, so the 5 px passed for A4 has no effect and 297 mm still gives
    // 841.89 pt.
    const PageSpec roll = PageSpec::forPaper(PaperSize::roll80);
    const PdfPageFormat rollFormat = pageFormatFor(roll.withDpi(203.2), 2030);
    EXPECT_NEAR(rollFormat.heightPt, 719.3, 0.05);
    EXPECT_NEAR(rollFormat.widthPt, roll.paperWidthMm * 72 / 25.4, 1e-9);
    const PdfPageFormat a4 = pageFormatFor(PageSpec::forPaper(PaperSize::a4), 5);
    EXPECT_NEAR(a4.widthPt, 595.28, 0.01);
    EXPECT_NEAR(a4.heightPt, 841.89, 0.01);

    // Nine bytes are two whole RGBA pixels and one stray byte. The stray 07 is dropped, and alpha
    // is cut off without blending: the second pixel has alpha 0 and still keeps 04 05 06. The
    // literal macro takes its length from the array, so the embedded zero byte does not end it.
    EXPECT_EQ(rgbaToRgb(QByteArrayLiteral("\x01\x02\x03\xff\x04\x05\x06\x00\x07")),
        QByteArrayLiteral("\x01\x02\x03\x04\x05\x06"));
    QImage pixel(1, 1, QImage::Format_ARGB32);
    // ARGB32 stores a pixel as one 32-bit word whose byte order depends on the machine. The result
    // has to be in R, G, B, A order regardless: 10, 20, 30, 255 become 0a 14 1e ff.
    pixel.setPixel(0, 0, qRgba(10, 20, 30, 255));
    EXPECT_EQ(imageRgba(pixel), QByteArrayLiteral("\x0a\x14\x1e\xff"));
}

TEST(PdfOutput, PagesHaveThePaperSizeAndLosslessImages)
{
    struct Case {
        const char* name;
        PaperSize paper;
        QList<QImage> pages;
        QStringList sizes; // pdfinfo's "w x h pts" per page, rounded
    };
    const PageSpec rollSpec = PageSpec::forPaper(PaperSize::roll58);
    const PageSpec a5Spec = PageSpec::forPaper(PaperSize::a5);
    const int rollWidth = rollSpec.widthPx();
    const int a5Width = a5Spec.widthPx();
    // The height is an optional that a sheet fills in; the roll case uses image heights of its own
    // choosing instead.
    const int a5Height = *a5Spec.heightPx();
    // The two roll images differ in height to show that each page gets its own size within one
    // document. A5 is 148 × 210 mm, which is 419.5 × 595.3 pt and rounds to 420 x 595.
    const std::vector<Case> cases {
        { "roll pages as long as their images", PaperSize::roll58, { page(rollWidth, 400), page(rollWidth, 1000) },
            { QStringLiteral("%1 x %2")
                    .arg(qRound(rollSpec.paperWidthMm * 72 / 25.4))
                    .arg(qRound(400 / rollSpec.dpi * 72)),
                QStringLiteral("%1 x %2")
                    .arg(qRound(rollSpec.paperWidthMm * 72 / 25.4))
                    .arg(qRound(1000 / rollSpec.dpi * 72)) } },
        { "A5 sheets", PaperSize::a5, { page(a5Width, a5Height) }, { QStringLiteral("420 x 595") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PageSpec spec = PageSpec::forPaper(c.paper);
        const QByteArray pdf = imagesToPdf(c.pages, spec, QStringLiteral("Beleg 7"));
        ASSERT_TRUE(pdf.startsWith("%PDF"));
        // With a page range pdfinfo prints one numbered size line per page, which is the form the
        // pattern below needs; without it there is a single line with no page number.
        const QString info = poppler(QStringLiteral("/usr/bin/pdfinfo"),
            { QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QString::number(c.pages.size()) }, pdf);
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Beleg 7")))) << info.toStdString();
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(c.pages.size()))));
        static const QRegularExpression sizeLine(QStringLiteral(R"(Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts)"));
        QStringList sizes;
        // Matches come in page order, so the list can be compared directly with the expected
        // sizes. Rounding to whole points hides the decimals pdfinfo prints.
        for (auto it = sizeLine.globalMatch(info); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            sizes.push_back(
                QStringLiteral("%1 x %2").arg(qRound(m.captured(1).toDouble())).arg(qRound(m.captured(2).toDouble())));
        }
        EXPECT_EQ(sizes, c.sizes) << info.toStdString();

        const QString images = poppler(QStringLiteral("/usr/bin/pdfimages"), { QStringLiteral("-list") }, pdf);
        // The first two lines are the column titles and a dashed rule. One row is left per stored
        // image, so equal counts also rule out an extra mask image beside a page.
        const QStringList rows = images.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
        ASSERT_EQ(rows.size(), c.pages.size()) << images.toStdString();
        for (qsizetype i = 0; i < rows.size(); ++i) {
            // The columns are padded with runs of spaces; collapsing these first is what makes the
            // field indexes below hold.
            const QStringList fields = rows[i].simplified().split(QLatin1Char(' '));
            // page num type width height color comp bpc enc ...
            EXPECT_EQ(fields[3].toInt(), c.pages[i].width());
            EXPECT_EQ(fields[4].toInt(), c.pages[i].height());
            EXPECT_EQ(fields[5], QStringLiteral("rgb"));
            EXPECT_NE(fields[8], QStringLiteral("jpeg")) << "page images must be stored losslessly";
        }
    }
}

TEST(IppRequest, PrintJobBytesAsTheProtocolWantsThem)
{
    const QByteArray pdf = QByteArrayLiteral("%PDF-1.4 x");
    const QByteArray request
        = buildIppPrintJob(QStringLiteral("  Receipt  "), kMediaA5, pdf, QStringLiteral("ipp://h:631/ipp/print"));
    // Version 1.1, operation 0x0002 (Print-Job), request id 1, then tag 01, which opens the
    // operation attributes.
    QByteArray expected = QByteArrayLiteral("\x01\x01\x00\x02\x00\x00\x00\x01\x01");
    // Appends one attribute as tag, name length, name, value length, value. Lengths are two bytes,
    // high byte first: "media" is written as 00 05 and its 16-character value as 00 10.
    auto attribute = [&expected](char tag, const QByteArray& name, const QByteArray& value) {
        expected.append(tag);
        expected.append(static_cast<char>(name.size() >> 8)).append(static_cast<char>(name.size() & 0xFF)).append(name);
        expected.append(static_cast<char>(value.size() >> 8))
            .append(static_cast<char>(value.size() & 0xFF))
            .append(value);
    };
    // IPP requires the charset first and the natural language second. As whole byte strings are
    // compared, the order of the remaining attributes is fixed by this test as well.
    attribute(0x47, "attributes-charset", "utf-8");
    attribute(0x48, "attributes-natural-language", "en");
    attribute(0x45, "printer-uri", "ipp://h:631/ipp/print");
    attribute(0x42, "requesting-user-name", "tarlex");
    // The name was passed with two spaces on either side, so this also checks the trimming.
    attribute(0x42, "job-name", "Receipt");
    attribute(0x49, "document-format", "application/pdf");
    // Tag 02 opens the job attributes, which is where the paper size belongs.
    expected.append('\x02');
    attribute(0x44, "media", "iso_a5_148x210mm");
    // Tag 03 ends the attributes. The document follows at once with no length of its own; its end
    // is the end of the HTTP body.
    expected.append('\x03');
    expected.append(pdf);
    EXPECT_EQ(request, expected);

    // A name that is blank after trimming falls back to a fixed one, and a long name is cut to 100
    // characters.
    EXPECT_EQ(ippJobName(QStringLiteral("   ")), QStringLiteral("TARLEX"));
    EXPECT_EQ(ippJobName(QString(150, QLatin1Char('x'))).size(), 100);
    // The status is in bytes 2 and 3, high byte first, so 04 0a reads as 0x040A. A header that is
    // cut short yields no status.
    EXPECT_EQ(ippStatusOf(QByteArrayLiteral("\x01\x01\x04\x0a\x00\x00\x00\x01")), 0x040A);
    EXPECT_FALSE(ippStatusOf(QByteArrayLiteral("\x01\x01\x00\x00\x00\x00\x00")));
}

// A loopback HTTP peer that answers each path with a scripted status and body (or never
// answers), recording the paths and the bodies it was sent.
class ScriptedHttpPeer {
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        bool silent = false;
    };

    ScriptedHttpPeer()
    {
        // No port is given, so the system picks a free one; port() reports which.
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost));
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            // One signal can stand for several waiting connections, hence the loop.
            while (QTcpSocket* peer = server.nextPendingConnection()) {
                // A request can arrive in pieces. The buffer is shared with the handler, so it
                // belongs to one connection and lives as long as that handler does.
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(peer, &QTcpSocket::readyRead, peer, [this, peer, buffer] {
                    *buffer += peer->readAll();
                    serve(peer, *buffer);
                });
            }
        });
    }

    quint16 port() const { return server.serverPort(); }

    std::map<QString, Answer> answers; // by path; others answer 404
    QStringList paths;
    // Filled together with paths, so the same index in both lists means the same request.
    QList<QByteArray> bodies;
    // Declared after the data that serve() uses, so it is destroyed first, along with the sockets
    // it owns, and no handler can run on lists that are already gone.
    QTcpServer server;

private:
    // Runs on each arrival of data and returns without effect until the head and the whole body
    // are there.
    void serve(QTcpSocket* peer, QByteArray& buffer)
    {
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            return;
        }
        const QByteArray head = buffer.left(headEnd);
        static const QRegularExpression length(
            QStringLiteral("content-length:\\s*(\\d+)"), QRegularExpression::CaseInsensitiveOption);
        // Without a Content-Length the capture is empty and converts to 0, so the request counts
        // as having no body.
        const qsizetype bodyLength = length.match(QString::fromLatin1(head)).captured(1).toLongLong();
        if (buffer.size() < headEnd + 4 + bodyLength) {
            return;
        }
        // The request line reads like "POST /ipp/print HTTP/1.1"; the second word is the path.
        const QString path = QString::fromLatin1(head.split(' ').value(1));
        paths.push_back(path);
        bodies.push_back(buffer.mid(headEnd + 4, bodyLength));
        // Takes the handled request out, so a following one on the same connection starts at the
        // front of the buffer.
        buffer.remove(0, headEnd + 4 + bodyLength);
        const auto it = answers.find(path);
        const Answer answer = it == answers.end() ? Answer { 404, QByteArrayLiteral("not here"), false } : it->second;
        // The request is already recorded here, so a test can still see which path was left
        // unanswered.
        if (answer.silent) {
            return;
        }
        // The stated length tells the client where the body ends, as the connection stays open.
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.status) + " X\r\nContent-Type: application/ipp\r\n"
            + "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n\r\n" + answer.body;
        peer->write(reply);
    }
};

// A null error means success, so a separate flag is needed to tell that apart from a callback that
// has not come yet.
struct IppOutcome {
    bool reported = false;
    std::exception_ptr error;
};

IppOutcome sendAndWait(quint16 port, IppTimeouts timeouts = {})
{
    IppOutcome outcome;
    QObject context;
    sendPdfViaIpp(
        QStringLiteral("127.0.0.1"), port, QByteArrayLiteral("%PDF-1.4 doc"), kMediaA4, QStringLiteral("Bill"),
        [&](std::exception_ptr error) {
            outcome.reported = true;
            outcome.error = error;
        },
        &context, timeouts);
    // The callback writes to locals by reference, so the function waits for it here. Pumping
    // events also drives the scripted peer, which could not answer if this call blocked.
    EXPECT_TRUE(test::processEventsUntil([&] { return outcome.reported; }, 40000));
    return outcome;
}

TEST(IppSendTest, AnswersOfTheScriptedPeerBecomeOutcomes)
{
    // Bytes 2 and 3 differ: status 0x0000 here and 0x0001 in the next one. Both have to count as
    // success.
    const QByteArray ok = QByteArrayLiteral("\x01\x01\x00\x00\x00\x00\x00\x01\x03");
    const QByteArray okIgnored = QByteArrayLiteral("\x01\x01\x00\x01\x00\x00\x00\x01\x03");
    struct Case {
        const char* name;
        std::map<QString, ScriptedHttpPeer::Answer> answers;
        // Empty means the send has to succeed.
        std::optional<PrinterFailureKind> kind;
        QString message;
        QStringList paths;
    };
    const QStringList all { QStringLiteral("/ipp/print"), QStringLiteral("/ipp"), QStringLiteral("/ipp/printer") };
    // A 404 makes the sender try the next path, while each of the other answers ends the search,
    // even a 500 or a web page. The web page's code comes from reading its text as a header: bytes
    // 2 and 3 of "<!DOCTYPE" are D and O, 0x44 and 0x4f. "hello" has five bytes, too few for a
    // header.
    const std::vector<Case> cases {
        { "served at the first path", { { QStringLiteral("/ipp/print"), { 200, ok } } }, std::nullopt, {},
            { QStringLiteral("/ipp/print") } },
        { "served at the second path", { { QStringLiteral("/ipp"), { 200, okIgnored } } }, std::nullopt, {},
            { QStringLiteral("/ipp/print"), QStringLiteral("/ipp") } },
        { "404 everywhere", {}, PrinterFailureKind::notFound, QStringLiteral("HTTP 404 /ipp/printer"), all },
        { "a web page", { { QStringLiteral("/ipp/print"), { 200, "<!DOCTYPE html><html></html>" } } },
            PrinterFailureKind::rejected, QStringLiteral("IPP 0x444f"), { QStringLiteral("/ipp/print") } },
        { "too short to be IPP", { { QStringLiteral("/ipp/print"), { 200, "hello" } } }, PrinterFailureKind::rejected,
            QStringLiteral("HTTP 200, keine IPP-Antwort"), { QStringLiteral("/ipp/print") } },
        { "document format not supported",
            { { QStringLiteral("/ipp/print"), { 200, QByteArrayLiteral("\x01\x01\x04\x0a\x00\x00\x00\x01\x03") } } },
            PrinterFailureKind::unsupported, QStringLiteral("IPP 0x40a"), { QStringLiteral("/ipp/print") } },
        { "not accepting jobs",
            { { QStringLiteral("/ipp/print"), { 200, QByteArrayLiteral("\x01\x01\x05\x06\x00\x00\x00\x01\x03") } } },
            PrinterFailureKind::busy, QStringLiteral("IPP 0x506"), { QStringLiteral("/ipp/print") } },
        { "busy",
            { { QStringLiteral("/ipp/print"), { 200, QByteArrayLiteral("\x01\x01\x05\x07\x00\x00\x00\x01\x03") } } },
            PrinterFailureKind::busy, QStringLiteral("IPP 0x507"), { QStringLiteral("/ipp/print") } },
        { "server error with an IPP body",
            { { QStringLiteral("/ipp/print"), { 500, QByteArrayLiteral("\x01\x01\x05\x00\x00\x00\x00\x01\x03") } } },
            PrinterFailureKind::rejected, QStringLiteral("IPP 0x500"), { QStringLiteral("/ipp/print") } },
        { "never answers", { { QStringLiteral("/ipp/print"), { 200, {}, true } } }, PrinterFailureKind::timeout, {},
            { QStringLiteral("/ipp/print") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedHttpPeer peer;
        peer.answers = c.answers;
        // The silent case ends through these timeouts; they have to run out before the limit in
        // sendAndWait, or nothing would be reported.
        const IppOutcome outcome = sendAndWait(peer.port(), { 5000, 400 });
        EXPECT_EQ(peer.paths, c.paths);
        // Has to stop the test on a mismatch: rethrow_exception below must not be given a null
        // pointer.
        ASSERT_EQ(outcome.error != nullptr, c.kind.has_value()) << errorText(outcome.error).toStdString();
        if (c.kind) {
            try {
                std::rethrow_exception(outcome.error);
            } catch (const PrinterException& e) {
                EXPECT_EQ(e.kind(), *c.kind) << e.message().toStdString();
                if (!c.message.isEmpty()) {
                    EXPECT_EQ(e.detail(), c.message);
                }
            } catch (...) {
                ADD_FAILURE() << "not a printer exception";
            }
        }
        if (!peer.bodies.isEmpty()) {
            // The first body belongs to the first attempt, so its printer URI names /ipp/print
            // even where a later path took the job.
            EXPECT_EQ(peer.bodies.front(),
                buildIppPrintJob(QStringLiteral("Bill"), kMediaA4, QByteArrayLiteral("%PDF-1.4 doc"),
                    QStringLiteral("ipp://127.0.0.1:%1/ipp/print").arg(peer.port())));
        }
    }
}

TEST(IppSendTest, AnUnreachablePrinterIsNotFound)
{
    quint16 closedPort = 0;
    {
        // Borrows a free port and releases it at the end of the block, so nothing listens there
        // when the job is sent and the connection is refused.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    const IppOutcome outcome = sendAndWait(closedPort);
    EXPECT_EQ(printerFailureOf(outcome.error), PrinterFailureKind::notFound) << errorText(outcome.error).toStdString();
}

TEST(IppSendTest, ALocalIppPrinterAcceptsTheJob)
{
    test::LocalIppPrinter printer;
    ASSERT_TRUE(printer.start()) << "ippeveprinter did not start";
    const PageSpec spec = PageSpec::forPaper(PaperSize::a4);
    const QByteArray pdf = imagesToPdf({ page(spec.widthPx(), *spec.heightPx()) }, spec, QStringLiteral("Invoice 12"));
    IppOutcome outcome;
    QObject context;
    sendPdfViaIpp(
        QStringLiteral("127.0.0.1"), printer.port, pdf, kMediaA4, QStringLiteral("Invoice 12"),
        [&](std::exception_ptr error) {
            outcome.reported = true;
            outcome.error = error;
        },
        &context);
    ASSERT_TRUE(test::processEventsUntil([&] { return outcome.reported; }, 40000));
    EXPECT_FALSE(outcome.error) << errorText(outcome.error).toStdString();
    // The printer keeps the document it was given.
    ASSERT_TRUE(test::processEventsUntil(
        [&] {
            // The answer may come before the document is fully on disk. A missing, unreadable or
            // half-written file therefore means "not yet", and the check is repeated until the
            // bytes are equal.
            const QStringList files = QDir(printer.spool()).entryList({ QStringLiteral("*.pdf") }, QDir::Files);
            if (files.isEmpty()) {
                return false;
            }
            QFile file(printer.spool() + QLatin1Char('/') + files.front());
            return file.open(QIODevice::ReadOnly) && file.readAll() == pdf;
        },
        10000));
}

} // namespace
} // namespace pdf_ipp_test
} // namespace tarlex::printing
