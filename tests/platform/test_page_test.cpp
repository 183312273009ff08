/*
 * Checks the contents of the printer test page, its rendering on a paper roll, and the sample
 * receipt. Page data is built from a saved printer, labels, a currency, a time and a paper size,
 * then turned into print blocks, laid out and drawn to an image whose inked area is measured. The
 * receipt test feeds tax and currency settings into a fixed sale and checks the amounts that
 * result. Inputs are constants, so expected rows and totals can be written out in full.
 */
#include "platform/printing/print_layout.h"
#include "platform/printing/test_page.h"

#include "print_test_support.h"

#include <QTimeZone>

#include <algorithm>

#include <gtest/gtest.h>

namespace tarlex::printing {
namespace test_page_test {
namespace {

// A fixed instant in UTC keeps the results independent of the clock and time zone of the machine;
// the store's zone is passed separately by name.
const QDateTime kAt = QDateTime::fromMSecsSinceEpoch(1709285400000, QTimeZone::utc());

// The id and label are the same for every kind and connection, so differences between the rows
// come from the three arguments and from what a test sets afterwards.
SavedPrinter printerOf(PrinterKind kind, PrinterType type, PrinterConnection connection)
{
    SavedPrinter p;
    p.id = QStringLiteral("network:127.0.0.1:9100");
    p.kind = kind;
    p.type = type;
    p.label = QStringLiteral("Epson TM");
    p.connection = connection;
    return p;
}

TEST(TestPage, RowsShowThePrinterAsItIsSetUp)
{
    const PrintLabels en(QStringLiteral("en"));
    // The only printer here with a detail, which is why its connection row carries an address
    // after the dot.
    SavedPrinter rasterNoCut = printerOf(PrinterKind::escPos, PrinterType::receipt, PrinterConnection::network);
    rasterNoCut.cutAfterPrint = false;
    rasterNoCut.feedLines = 4;
    rasterNoCut.detail = QStringLiteral("127.0.0.1");
    // Its label is still the one from printerOf, yet the expected row reads Share as PDF: for this
    // kind the label is not shown.
    SavedPrinter share = printerOf(PrinterKind::share, PrinterType::a4, PrinterConnection::system);
    share.copies = 2;
    // Same kind as the first printer but set up for sheets, which shows that the kind alone does
    // not bring the cut and feed rows.
    const SavedPrinter rasterA4 = printerOf(PrinterKind::escPos, PrinterType::a4, PrinterConnection::usb);

    using Rows = std::vector<std::pair<QString, QString>>;
    struct Case {
        const char* name;
        SavedPrinter printer;
        PaperSize paper;
        Rows rows;
    };
    // The invisible characters are Unicode isolates. U+2068 lets a name take its direction from
    // its own first strong letter, U+2066 forces left to right for the address, and U+2069 ends
    // either one. They keep a name or address from being reordered inside a right-to-left line,
    // and they are part of the compared text.
    const Case cases[] = {
        { "network raster with cut off and feed 4", rasterNoCut, PaperSize::roll80,
            { { QStringLiteral("Printer"), QStringLiteral("\u2068Epson TM\u2069") },
                { QStringLiteral("Connection"), QStringLiteral("Network · \u2066127.0.0.1\u2069") },
                { QStringLiteral("Paper"), en.paper(PaperSize::roll80) },
                { QStringLiteral("Cut"), QStringLiteral("No") }, { QStringLiteral("Paper feed"), QStringLiteral("4") },
                { QStringLiteral("Number of copies"), QStringLiteral("1") },
                { QStringLiteral("Receipt language"), QStringLiteral("English") } } },
        { "share has no cut and feed", share, PaperSize::a4,
            { { QStringLiteral("Printer"), QStringLiteral("\u2068Share as PDF\u2069") },
                { QStringLiteral("Connection"), QStringLiteral("System") },
                { QStringLiteral("Paper"), en.paper(PaperSize::a4) },
                { QStringLiteral("Number of copies"), QStringLiteral("2") },
                { QStringLiteral("Receipt language"), QStringLiteral("English") } } },
        { "a raster printer on sheets has no drawer rows", rasterA4, PaperSize::a4,
            { { QStringLiteral("Printer"), QStringLiteral("\u2068Epson TM\u2069") },
                { QStringLiteral("Connection"), QStringLiteral("USB") },
                { QStringLiteral("Paper"), en.paper(PaperSize::a4) },
                { QStringLiteral("Number of copies"), QStringLiteral("1") },
                { QStringLiteral("Receipt language"), QStringLiteral("English") } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TestPageData data = testPageData(c.printer, en, QStringLiteral("IQD"), kAt, c.paper,
            QStringLiteral("Laden"), QStringLiteral("Asia/Baghdad"));
        // Compares the full list, so an extra, missing or moved row fails too.
        EXPECT_EQ(data.rows, c.rows);
        EXPECT_EQ(data.sampleMoney, en.money(1234500, QStringLiteral("IQD")));
    }
    // Language names are given in the language itself, whatever the label language is. A code
    // without a known name, here fr, comes back unchanged.
    const std::pair<const char*, const char*> languages[] = { { "ar", "العربية" }, { "ckb", "کوردی (سۆرانی)" },
        { "kmr", "کوردی (بادینی)" }, { "de", "Deutsch" }, { "fr", "fr" } };
    for (const auto& [code, name] : languages)
        EXPECT_EQ(printLanguageName(QString::fromLatin1(code)), QString::fromUtf8(name)) << code;
}

TEST(TestPage, TheRulerPageRendersAcrossThePaperInEveryDirection)
{
    // One right-to-left and one left-to-right language, since the layout takes its direction from
    // the labels.
    for (const char* code : { "ar", "en" }) {
        SCOPED_TRACE(code);
        const PrintLabels labels(QString::fromLatin1(code));
        const SavedPrinter printer = printerOf(PrinterKind::escPos, PrinterType::receipt, PrinterConnection::network);
        const TestPageData data = testPageData(printer, labels, QStringLiteral("IQD"), kAt, PaperSize::roll80,
            QStringLiteral("متجر"), QStringLiteral("Asia/Baghdad"));
        const PrintBlocks blocks = testPageBlocks(data, labels, std::nullopt);
        // Title, store, hint, rule, the script lines, ruler, settings, one pair per row and the date.
        EXPECT_EQ(std::count_if(blocks.begin(), blocks.end(),
                      [](const auto& b) { return dynamic_cast<const PPair*>(b.get()) != nullptr; }),
            static_cast<std::ptrdiff_t>(data.rows.size() + 1));
        EXPECT_EQ(std::count_if(blocks.begin(), blocks.end(),
                      [](const auto& b) { return dynamic_cast<const PRuler*>(b.get()) != nullptr; }),
            1);
        // The image is taken before the layout is disposed of and is used only afterwards.
        PrintLayout layout = PrintLayout::of(blocks, PageSpec::forPaper(PaperSize::roll80), labels.rtl());
        const QImage page = layout.renderPage(0);
        layout.dispose();
        // The language code in the name keeps the second image from replacing the first.
        testing::savePrintImage(page, QStringLiteral("test-page-") + QString::fromLatin1(code));
        const QRect ink = testing::inkBounds(page);
        // Multiplies before dividing: 9 / 10 on its own is 0 in integer arithmetic, and any ink at
        // all would pass.
        EXPECT_GT(ink.width(), page.width() * 9 / 10) << "the ruler must run across the paper";
    }
}

TEST(SampleReceipt, ThreeFixedItemsPaidInCash)
{
    // Tax is in basis points, so 1000 means 10 percent. On top of 19750 that adds 1975 and gives
    // 21725; as included tax it leaves the total at 19750. The rate is in millionths, so
    // 1310000000 stands for 1310.
    struct Case {
        const char* name;
        int64_t taxBp;
        bool inclusive;
        std::optional<QString> secondary;
        std::optional<int64_t> rate;
        int64_t total;
        std::optional<int64_t> secondaryTotal;
    };
    const Case cases[] = {
        { "no tax", 0, false, std::nullopt, std::nullopt, 19750, std::nullopt },
        { "a second currency without a rate shows no second total", 0, false, QStringLiteral("USD"), std::nullopt,
            19750, std::nullopt },
        // The receipt model shows a second total only beside foreign prices or payments in it.
        { "a second currency with its rate but no use of it", 0, false, QStringLiteral("USD"), 1310000000, 19750,
            std::nullopt },
        { "tax on top", 1000, false, std::nullopt, std::nullopt, 21725, std::nullopt },
        { "tax included", 1000, true, std::nullopt, std::nullopt, 19750, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SampleReceiptInput input;
        input.at = kAt;
        input.cashierName = QStringLiteral("Sara");
        input.currencyCode = QStringLiteral("IQD");
        input.languageCode = QStringLiteral("en");
        // With no minor digits for IQD, the minor amounts in this test are whole units of the
        // currency; other codes get two digits.
        input.minorDigitsOf = [](const QString& code) { return code == QLatin1String("IQD") ? 0 : 2; };
        input.rateMicros = c.rate;
        input.secondaryCurrencyCode = c.secondary;
        input.store.name = QStringLiteral("Laden");
        input.store.timezone = QStringLiteral("Asia/Baghdad");
        input.taxBp = c.taxBp;
        input.taxInclusive = c.inclusive;
        const ReceiptDoc doc = sampleReceipt(input);
        EXPECT_EQ(doc.totals.totalMinor, c.total);
        // Has to stop the test on a wrong count, because the next check indexes the second line.
        ASSERT_EQ(doc.lines.size(), 3u);
        EXPECT_EQ(doc.lines[1].quantity, 2.0);
        EXPECT_EQ(doc.meta.invoiceNumber, QStringLiteral("INV-000123"));
        EXPECT_EQ(doc.meta.cashierName, QStringLiteral("Sara"));
        ASSERT_TRUE(doc.change);
        // The cash handed over is 25000 in each case, so the change follows the total: 5250 for
        // 19750 and 3275 for 21725.
        EXPECT_EQ(doc.change->amountMinor, 25000 - c.total);
        EXPECT_EQ(doc.totals.secondary.has_value(), c.secondaryTotal.has_value());
        // The amounts are compared only when both exist; a mismatch in presence has already been
        // reported by the check above.
        if (c.secondaryTotal && doc.totals.secondary) {
            EXPECT_EQ(doc.totals.secondary->totalMinor, *c.secondaryTotal);
        }
    }
}

} // namespace
} // namespace test_page_test
} // namespace tarlex::printing
