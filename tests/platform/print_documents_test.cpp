/*
 * Checks receipts and kitchen or station tickets in two stages: which blocks a document turns
 * into, and how these blocks look once laid out and drawn. Block tests compare a text outline, or
 * look into the item table directly, and take amounts from the same label object the builder used.
 * Render tests lay the blocks out for a paper size, save the pages as images and measure where the
 * ink lies. The sample documents are shared by both stages, so changing one of their values shifts
 * expectations in several tests.
 */
#include "platform/printing/print_layout.h"
#include "platform/printing/receipt_blocks.h"
#include "platform/printing/ticket_blocks.h"

#include "print_test_support.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace tarlex::printing {
namespace print_documents_test {
namespace {

using testing::inkBounds;
using testing::savePrintImage;

// A readable outline of a document, one entry per block.
QStringList outline(const PrintBlocks& blocks)
{
    // The order of blocks is kept and a box is outlined recursively in brackets. Tables appear as
    // a bare word, so their cells need tableOf(). An unknown block type shows up as "?" and makes
    // a comparison fail instead of going unnoticed.
    QStringList out;
    for (const auto& b : blocks) {
        if (const auto* t = dynamic_cast<const PText*>(b.get()))
            out << QStringLiteral("text ") + t->text;
        else if (const auto* p = dynamic_cast<const PPair*>(b.get()))
            out << QStringLiteral("pair ") + p->label + QStringLiteral(" = ") + p->value;
        else if (const auto* d = dynamic_cast<const PDivider*>(b.get()))
            out << (d->dashed ? QStringLiteral("dashed") : QStringLiteral("solid %1").arg(d->thicknessMm));
        else if (const auto* box = dynamic_cast<const PBox*>(b.get()))
            out << QStringLiteral("box [") + outline(box->children).join(QStringLiteral("; ")) + QLatin1Char(']');
        else if (const auto* g = dynamic_cast<const PGap*>(b.get()))
            out << QStringLiteral("gap %1").arg(g->heightMm);
        else if (dynamic_cast<const PTable*>(b.get()))
            out << QStringLiteral("table");
        else if (dynamic_cast<const PLogo*>(b.get()))
            out << QStringLiteral("logo");
        else
            out << QStringLiteral("?");
    }
    return out;
}

// Finds the first table. The reference points into the given blocks, so callers keep these in a
// named variable; a temporary would be gone by the next statement.
const PTable& tableOf(const PrintBlocks& blocks)
{
    for (const auto& b : blocks) {
        if (const auto* t = dynamic_cast<const PTable*>(b.get()))
            return *t;
    }
    // Throwing ends the test with a clear reason, as there is no table to refer to.
    throw std::logic_error("no table");
}

LocalizedText names(const QString& ar, const QString& en)
{
    return { { QStringLiteral("ar"), ar }, { QStringLiteral("en"), en } };
}

ReceiptLineItem item(LocalizedText name, double quantity, int64_t unitPrice)
{
    ReceiptLineItem line;
    line.nameI18n = std::move(name);
    line.quantity = quantity;
    line.unitPriceMinor = unitPrice;
    // The cast cuts off fractions of a minor unit; 2.5 × 1000 gives 2500 exactly. Discounts are
    // not considered here, so a discounted line needs its subtotal set afterwards.
    line.subtotalMinor = static_cast<int64_t>(quantity * static_cast<double>(unitPrice));
    return line;
}

// The smallest bill the tests use: one item, paid exactly in cash, with no tax, discount, change
// or customer. Tests add to it what they want to see.
ReceiptDoc minimalReceipt(const QString& locale)
{
    ReceiptDoc doc;
    doc.locale = locale;
    doc.store.name = QStringLiteral("Tarlex Café");
    doc.meta.invoiceNumber = QStringLiteral("A-0042");
    // The time is UTC and Baghdad is three hours ahead, so 11:05 is printed as 14:05.
    doc.meta.createdAtIso = QStringLiteral("2025-03-07T11:05:00Z");
    doc.meta.timezone = QStringLiteral("Asia/Baghdad");
    doc.lines = { item(names(QStringLiteral("شاي"), QStringLiteral("Tea")), 1, 1000) };
    doc.totals.currencyCode = QStringLiteral("IQD");
    doc.totals.subtotalMinor = 1000;
    doc.totals.totalMinor = 1000;
    doc.payments = { { QStringLiteral("cash"), QStringLiteral("IQD"), 1000 } };
    return doc;
}

ReceiptDoc sampleReceipt(const QString& locale)
{
    ReceiptDoc doc = minimalReceipt(locale);
    doc.store.name = locale == u"ar" ? QStringLiteral("مقهى تارلكس") : QStringLiteral("Tarlex Café");
    // In English this equals the store name, and the outline then shows the name once; the line
    // after it is the address.
    doc.store.latinName = QStringLiteral("Tarlex Café");
    // The line break is printed as a space: "Erbil, 100m Street Building 7".
    doc.store.address = QStringLiteral("Erbil, 100m Street\nBuilding 7");
    doc.store.phone = QStringLiteral("+964 750 123 4567");
    doc.store.vatNumber = QStringLiteral("VAT-998877");
    doc.meta.cashierName = QStringLiteral("Sara");
    doc.meta.terminalName = QStringLiteral("Till 1");
    // Two cartons at 6000 make 12000: the price is for a carton, not for one of the 12 bottles in
    // it.
    ReceiptLineItem carton = item(names(QStringLiteral("مياه معدنية"), QStringLiteral("Mineral water")), 2, 6000);
    carton.pack = Pack { 12, QStringLiteral("carton"), std::nullopt };
    ReceiptLineItem cheese = item(names(QStringLiteral("جبن أبيض"), QStringLiteral("White cheese")), 2.5, 1000);
    cheese.unitKey = QStringLiteral("kg");
    ReceiptLineItem cake = item(names(QStringLiteral("كعكة الشوكولاتة بالبندق المحمص"),
                                    QStringLiteral("Chocolate cake with roasted hazelnuts and cream")),
        1, 4500);
    // item() has set the subtotal to 4500, so it is lowered by hand to 4000 to match the discount
    // of 500.
    cake.promoDiscountMinor = 500;
    cake.subtotalMinor = 4000;
    doc.lines = { doc.lines.front(), carton, cheese, cake };
    // The lines add up to 19500, and the bill's own discount of 500 leaves 19000. The 500 taken
    // off the cake is separate and already contained in its 4000.
    doc.totals.subtotalMinor = 1000 + 12000 + 2500 + 4000;
    doc.totals.discountMinor = 500;
    doc.totals.totalMinor = doc.totals.subtotalMinor - 500;
    doc.totals.secondary = ReceiptSecondaryTotal { QStringLiteral("USD"), 1450, 1310000000 };
    // The tax is contained in the prices: 16522 + 2478 = 19000, the total. The rate 1500 is
    // printed as 15%.
    doc.tax = ReceiptTax { true, { { 1500, 16522, 2478 } } };
    // 20000 in cash against 19000 leaves the 1000 of change below. The second payment is zero on
    // purpose: it still has to get its line.
    doc.payments = { { QStringLiteral("cash"), QStringLiteral("IQD"), 20000 },
        { QStringLiteral("zaincash"), QStringLiteral("IQD"), 0 } };
    doc.change = ReceiptChange { QStringLiteral("IQD"), 1000 };
    doc.customer = ReceiptCustomer { QStringLiteral("Ahmad") };
    doc.footerLines = { QStringLiteral("Thank you! شكراً لزيارتكم") };
    return doc;
}

// The ellipse is 280 px wide on a transparent canvas of 300 px. The render test relies on this
// ratio when it measures the printed logo.
QImage sampleLogo()
{
    QImage logo(300, 150, QImage::Format_RGBA8888);
    logo.fill(Qt::transparent);
    QPainter painter(&logo);
    painter.setBrush(QColor(40, 40, 40));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(10, 10, 280, 130));
    return logo;
}

// What tests need from a layout after it has been disposed of.
struct Rendered {
    std::vector<QImage> pages;
    std::vector<size_t> atomsPerPage;
    std::vector<double> firstAtomHeights;
};

// Lays out and draws the blocks and saves each page under the given name; several pages get
// _page1, _page2 and so on. Saving is itself checked, as it has to return a file name.
Rendered render(const PrintBlocks& blocks, const PageSpec& spec, bool rtl, const QString& name)
{
    PrintLayout layout = PrintLayout::of(blocks, spec, rtl);
    Rendered out;
    out.pages = layout.renderAll();
    for (const auto& page : layout.pages()) {
        out.atomsPerPage.push_back(page.size());
        // One entry is added even for an empty page, so the indexes stay in step with the pages.
        out.firstAtomHeights.push_back(page.empty() ? 0 : page.front().height);
    }
    for (size_t i = 0; i < out.pages.size(); ++i) {
        const QString file = out.pages.size() == 1 ? name : name + QStringLiteral("_page%1").arg(i + 1);
        EXPECT_FALSE(savePrintImage(out.pages[i], file).isEmpty()) << file.toStdString();
    }
    // Comes last, after the images and measures have been copied out of the layout.
    layout.dispose();
    return out;
}

TEST(ReceiptBlocksTest, PlainReceiptGoesFromItemsStraightToTheTotal)
{
    const PrintLabels en(QStringLiteral("en"));
    // With no discount and no tax there is no subtotal line: the table is followed directly by the
    // grand total.
    const QStringList expected {
        QStringLiteral("text Tarlex Café"),
        QStringLiteral("dashed"),
        QStringLiteral("pair Date = 07.03.2025 14:05"),
        QStringLiteral("pair Receipt no. = A-0042"),
        QStringLiteral("dashed"),
        QStringLiteral("table"),
        QStringLiteral("dashed"),
        QStringLiteral("pair Grand total = ") + en.money(1000, QStringLiteral("IQD")),
        QStringLiteral("dashed"),
        QStringLiteral("pair Cash = ") + en.money(1000, QStringLiteral("IQD")),
    };
    EXPECT_EQ(outline(receiptBlocks(minimalReceipt(QStringLiteral("en")), en, std::nullopt, 0)), expected);

    // The last argument is the blank space at the end in millimetres; 0 in the call above added no
    // gap at all.
    const QStringList pdf = outline(receiptBlocks(minimalReceipt(QStringLiteral("en")), en, std::nullopt, 8));
    EXPECT_EQ(pdf.back(), QStringLiteral("gap 8"));
}

TEST(ReceiptBlocksTest, OptionalPartsInTheirPlaces)
{
    const PrintLabels en(QStringLiteral("en"));
    const QString iqd = QStringLiteral("IQD");
    const QStringList blocks = outline(receiptBlocks(sampleReceipt(QStringLiteral("en")), en, std::nullopt, 0));
    // Gives the blocks after the first match. If there is none, indexOf returns -1 and the list
    // starts from the beginning, so the comparison fails instead of reading out of range.
    const auto after = [&blocks](const QString& first) { return blocks.mid(blocks.indexOf(first) + 1); };

    // U+2066 and U+2069 around the tax number isolate it as left-to-right text, which keeps its
    // characters in order inside a right-to-left line.
    EXPECT_EQ(blocks.mid(0, 5),
        (QStringList { QStringLiteral("text Tarlex Café"), QStringLiteral("text Erbil, 100m Street Building 7"),
            QStringLiteral("text +964 750 123 4567"), QStringLiteral("text Tax no. \u2066VAT-998877\u2069"),
            QStringLiteral("dashed") }));
    EXPECT_TRUE(blocks.contains(QStringLiteral("pair Customer = Ahmad")));
    // Inclusive tax: the total first, then the note and the smaller tax lines.
    const QString grand = QStringLiteral("pair Grand total = ") + en.money(19000, iqd);
    // 19500 less 500 gives 19000. The discount on the cake does not show up here, as it is part of
    // that line's subtotal.
    EXPECT_EQ(after(QStringLiteral("table")).mid(0, 4),
        (QStringList { QStringLiteral("dashed"), QStringLiteral("pair Subtotal = ") + en.money(19500, iqd),
            QStringLiteral("pair Discount = ") + en.minus(500, iqd), grand }));
    EXPECT_EQ(after(grand).mid(0, 4),
        (QStringList { QStringLiteral("pair Total in USD = ") + en.money(1450, QStringLiteral("USD")),
            QStringLiteral("gap 1.5"), QStringLiteral("text All prices include tax"),
            QStringLiteral("pair Tax 15% on \u2066") + en.money(16522, iqd) + QStringLiteral("\u2069 = ")
                + en.money(2478, iqd) }));
    // A payment of zero keeps its line.
    EXPECT_TRUE(blocks.contains(QStringLiteral("pair ZainCash = ") + en.money(0, iqd)));
    EXPECT_TRUE(blocks.contains(QStringLiteral("pair Change = ") + en.money(1000, iqd)));
    EXPECT_EQ(blocks.mid(blocks.size() - 2),
        (QStringList { QStringLiteral("dashed"), QStringLiteral("text Thank you! شكراً لزيارتكم") }));
}

TEST(ReceiptBlocksTest, MarksOfDemoCopyAndVoid)
{
    const PrintLabels en(QStringLiteral("en"));
    ReceiptDoc doc = minimalReceipt(QStringLiteral("en"));
    doc.meta.demo = true;
    doc.meta.copy = true;
    doc.meta.voidedAtIso = QStringLiteral("2025-03-07T12:00:00Z");
    doc.meta.voidReason = QStringLiteral("merged");
    // A total of zero is what turns the reason "merged" into the full sentence expected below.
    doc.totals.totalMinor = 0;
    const QStringList blocks = outline(receiptBlocks(doc, en, std::nullopt, 0));
    const QString demo = QStringLiteral("box [text DEMO — نموونە]");
    // The marks come directly after the store name, in the order demo, copy, void. The reason sits
    // in the same box as the void mark.
    EXPECT_EQ(blocks.mid(1, 3),
        (QStringList { demo, QStringLiteral("box [text COPY]"),
            QStringLiteral("box [text VOIDED; text Merged into another bill of this table]") }));
    // The demo mark is repeated at the very end; the other two are not.
    EXPECT_EQ(blocks.mid(blocks.size() - 2), (QStringList { QStringLiteral("dashed"), demo }));

    doc.totals.totalMinor = 1000; // a merge reason on a bill with money keeps its own words
    EXPECT_TRUE(
        outline(receiptBlocks(doc, en, std::nullopt, 0)).contains(QStringLiteral("box [text VOIDED; text merged]")));
}

TEST(ReceiptBlocksTest, ItemRowsInBothLayouts)
{
    const PrintLabels en(QStringLiteral("en"));
    ReceiptDoc doc = sampleReceipt(QStringLiteral("en"));
    // The literal is split after the escape because a hex escape takes in as many hex digits as
    // follow, and the "a" is one. The name thus holds an escape character, which disappears, and a
    // line break, which becomes a space.
    doc.lines.front().nameI18n = names(QStringLiteral("شاي"),
        QStringLiteral("Te\x1B"
                       "a\nlarge"));
    // Kept in a variable because the table reference below points into it.
    const PrintBlocks columnBlocks = receiptBlocks(doc, en, std::nullopt, 0);
    const PTable& columns = tableOf(columnBlocks);
    // The columns are name, quantity, price and amount. Stopping here on another count keeps the
    // indexes below in range.
    ASSERT_EQ(columns.columns.size(), 4U);
    EXPECT_EQ(columns.header[2].text, QStringLiteral("Price"));
    EXPECT_EQ(columns.rows[0][0].text, QStringLiteral("Tea large")); // control characters removed
    // The pack comes before the name with its size in brackets; for goods sold by weight the unit
    // name "Kilogram" takes that place.
    EXPECT_EQ(columns.rows[1][0].text, QStringLiteral("Carton (12) Mineral water"));
    EXPECT_EQ(columns.rows[2][0].text, QStringLiteral("Kilogram White cheese"));
    EXPECT_EQ(columns.rows[2][1].text, QStringLiteral("2.5"));
    EXPECT_EQ(columns.rows[2][3].text, QStringLiteral("2,500"));
    // The quantity cell is marked as a measure, the name cell is not.
    EXPECT_TRUE(columns.rows[2][1].measure);
    EXPECT_FALSE(columns.rows[2][0].measure);

    // The same receipt, now with two columns: quantity and unit price move to small lines below
    // the name, when there is something to say.
    doc.layout = ReceiptItemsLayout::stacked;
    const PrintBlocks stackedBlocks = receiptBlocks(doc, en, std::nullopt, 0);
    const PTable& stacked = tableOf(stackedBlocks);
    ASSERT_EQ(stacked.columns.size(), 2U);
    EXPECT_TRUE(stacked.rows[0][0].subs.empty()); // one tea without discount
    // 2.5 is not a plain single piece, so the row shows its quantity and unit price.
    ASSERT_EQ(stacked.rows[2][0].subs.size(), 1U);
    EXPECT_EQ(stacked.rows[2][0].subs[0].text, QStringLiteral("2.5 × 1,000"));
    ASSERT_EQ(stacked.rows[3][0].subs.size(), 1U); // one cake, with its offer discount
    EXPECT_EQ(stacked.rows[3][0].subs[0].text,
        QStringLiteral("Offer discount ") + isolateSignedMoney(en.minus(500, QStringLiteral("IQD"))));
    // No trailing zeros or decimal point are left: 3 is printed as "3".
    EXPECT_EQ(receiptQuantityText(0.25), QStringLiteral("0.25"));
    EXPECT_EQ(receiptQuantityText(3), QStringLiteral("3"));
}

TEST(ReceiptRenderTest, RollsAtTheirWidthsWithTheLogoInItsBox)
{
    struct Case {
        const char* name;
        QString language;
        PaperSize paper;
        int width;
        int logoWidth;
    };
    // A 300 × 150 logo fills the box width: 48 mm (384 px) on 80 mm, 36 mm (288 px) on 58 mm.
    const Case cases[] = {
        { "receipt_en_80", QStringLiteral("en"), PaperSize::roll80, 576, 320 },
        { "receipt_ar_80", QStringLiteral("ar"), PaperSize::roll80, 576, 320 },
        { "receipt_ar_58", QStringLiteral("ar"), PaperSize::roll58, 384, 256 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PageSpec spec = PageSpec::forPaper(c.paper);
        const PrintLabels labels(c.language);
        // A missing logo has to end the test here, since its image is used right below.
        const auto logo = preparePrintLogo(sampleLogo(), spec, true);
        ASSERT_TRUE(logo);
        EXPECT_EQ(logo->image.width(), c.logoWidth);
        const Rendered out = render(
            receiptBlocks(sampleReceipt(c.language), labels, logo, 0), spec, labels.rtl(), QString::fromLatin1(c.name));
        // A roll has no fixed page height, so the whole receipt fits on one page.
        ASSERT_EQ(out.pages.size(), 1U);
        const QImage& page = out.pages[0];
        EXPECT_EQ(page.width(), c.width);
        EXPECT_GT(page.height(), 600);
        // The side margin in pixels, cut to a whole number; the checks below allow a few pixels
        // for that and for soft edges.
        const int margin = static_cast<int>(spec.mm(spec.insets.horizontalMm));
        const QRect ink = inkBounds(page);
        EXPECT_GE(ink.left(), margin - 1);
        EXPECT_LE(ink.right(), c.width - margin + 3); // a glyph may reach a little past its advance
        // The logo is the first thing on the page, centred.
        const int top = static_cast<int>(spec.mm(spec.insets.verticalMm));
        // Looks at just the strip below the top margin that is as high as the logo, so text
        // further down cannot affect the measurement.
        const QRect logoInk = inkBounds(page, QRect(0, top, c.width, logo->image.height()));
        EXPECT_NEAR(logoInk.center().x(), c.width / 2.0, 3);
        // The ink is narrower than the image because the canvas has clear edges: 320 × 280 / 300
        // is about 299 px on 80 mm paper, and 256 gives about 239 px on 58 mm.
        EXPECT_NEAR(logoInk.width(), logo->image.width() * 280 / 300.0, 4);
        // Every page ends up as black and white dots for the printer.
        const MonoBitmap bitmap = pageBitmap(page);
        EXPECT_EQ(bitmap.width, c.width);
        EXPECT_EQ(bitmap.height, page.height());
    }
}

TEST(ReceiptRenderTest, LongReceiptOnA4RepeatsTheTableHeader)
{
    const PrintLabels ar(QStringLiteral("ar"));
    ReceiptDoc doc = sampleReceipt(QStringLiteral("ar"));
    // Together with the four sample lines this makes 74 rows, enough for a second page. Quantities
    // run through 1, 2 and 3.
    for (int i = 0; i < 70; ++i)
        doc.lines.push_back(item(
            names(QStringLiteral("صنف رقم %1").arg(i + 1), QStringLiteral("Item %1").arg(i + 1)), i % 3 + 1, 1250));
    const PageSpec a4 = PageSpec::forPaper(PaperSize::a4);
    const PrintBlocks blocks = receiptBlocks(doc, ar, std::nullopt, 8);
    PrintLayout layout = PrintLayout::of(blocks, a4, true);
    // Has to stop the test on failure, as page 2 is accessed next.
    ASSERT_GE(layout.pages().size(), 2U);
    // The first atom on page 2 is the header again, kept with a row below it.
    const PrintAtom& continued = layout.pages()[1].front();
    // An atom marked keep has to stay with the one after it, which is how a header avoids standing
    // alone at the foot of a page.
    EXPECT_TRUE(continued.keep);
    // A row carries the header to be repeated if a page break falls before it. Equal heights tie
    // the first atom of page 2 to that header.
    ASSERT_TRUE(layout.pages()[1].at(1).repeat);
    EXPECT_EQ(layout.pages()[1].at(1).repeat->height, continued.height);
    // No page ends with a header.
    for (const auto& page : layout.pages())
        EXPECT_FALSE(page.back().keep);
    // The references into the layout are not used after this point; render() builds a layout of
    // its own from the same blocks.
    layout.dispose();

    const Rendered out = render(blocks, a4, true, QStringLiteral("receipt_ar_a4"));
    ASSERT_GE(out.pages.size(), 2U);
    // The size is A4 at 200 dots per inch: 210 / 25.4 × 200 = 1653.5 and 297 / 25.4 × 200 =
    // 2338.6, rounded up.
    for (const QImage& page : out.pages)
        EXPECT_EQ(page.size(), QSize(1654, 2339));
    // The repeated header is printed at the top of page 2, inside the right-hand margin.
    const int top = static_cast<int>(a4.mm(16));
    // The strip is as high as the first atom of page 2, so just the header is measured. The layout
    // runs right to left: with 18 mm cut to 141 px, the ink has to end between 1503 and 1514,
    // close to the right margin.
    const QRect headerInk = inkBounds(out.pages[1], QRect(0, top, 1654, static_cast<int>(out.firstAtomHeights[1])));
    EXPECT_FALSE(headerInk.isNull());
    EXPECT_LE(headerInk.right(), 1654 - static_cast<int>(a4.mm(18)) + 1);
    EXPECT_GE(headerInk.right(), 1654 - static_cast<int>(a4.mm(18)) - 10);
}

KitchenTicketData sampleKitchen()
{
    KitchenTicketData data;
    data.tableName = QStringLiteral("T5");
    data.areaName = names(QStringLiteral("الحديقة"), QStringLiteral("Garden"));
    data.invoiceNumber = QStringLiteral("A-0042");
    // An instant in UTC with no time zone beside it; the tickets are expected to show it as 14:05.
    data.sentAt = QDateTime::fromString(QStringLiteral("2025-03-07T11:05:00Z"), Qt::ISODate);
    data.staffName = QStringLiteral("Sara");
    data.roundNo = 2;
    // Quantities are plain numbers here, unlike the thousandths in station ticket lines.
    data.lines = { KitchenLine { names(QStringLiteral("كباب"), QStringLiteral("Kebab")), 2, {}, std::nullopt },
        KitchenLine { names(QStringLiteral("جبن"), QStringLiteral("Cheese")), 0.5, {}, std::nullopt } };
    return data;
}

TEST(TicketBlocksTest, KitchenTicket)
{
    const PrintLabels en(QStringLiteral("en"));
    // Each item is followed by a gap of 2 mm, and the ticket ends with a further 6 mm. The
    // position checked in the render test depends on these gaps.
    EXPECT_EQ(outline(kitchenTicketBlocks(sampleKitchen(), en)),
        (QStringList { QStringLiteral("text T5"), QStringLiteral("text Garden"), QStringLiteral("solid 0.5"),
            QStringLiteral("pair Kitchen · Round 2 = 07.03.2025 14:05"), QStringLiteral("pair A-0042 = Sara"),
            QStringLiteral("solid 0.5"), QStringLiteral("text 2× Kebab"), QStringLiteral("gap 2"),
            QStringLiteral("text 0.5× Cheese"), QStringLiteral("gap 2"), QStringLiteral("gap 6") }));

    // Without an area its line disappears. Without a staff name the line stays, with an empty
    // right side, because it also carries the invoice number.
    KitchenTicketData noArea = sampleKitchen();
    noArea.areaName.reset();
    noArea.staffName.reset();
    const QStringList blocks = outline(kitchenTicketBlocks(noArea, en));
    EXPECT_EQ(blocks.mid(0, 2), (QStringList { QStringLiteral("text T5"), QStringLiteral("solid 0.5") }));
    EXPECT_TRUE(blocks.contains(QStringLiteral("pair A-0042 = ")));

    // Up to three decimals are printed, without trailing zeros; 0.0004 is below that and becomes
    // "0".
    EXPECT_EQ(ticketQuantityText(0.125), QStringLiteral("0.125"));
    EXPECT_EQ(ticketQuantityText(1.25), QStringLiteral("1.25"));
    EXPECT_EQ(ticketQuantityText(0.0004), QStringLiteral("0"));
}

TEST(TicketBlocksTest, StationTicketsForDeliveryAndCancellation)
{
    const PrintLabels en(QStringLiteral("en"));
    StationTicketData data;
    data.stationName = QStringLiteral("Grill");
    data.sentAt = QDateTime::fromString(QStringLiteral("2025-03-07T11:05:00Z"), Qt::ISODate);
    // The line break and the tab in the address are both printed as spaces: "Street 1 Door 3".
    data.fulfillment = Fulfillment { FulfillmentType::delivery, QStringLiteral("Ahmad"),
        QStringLiteral("+964 750 000 0000"), QStringLiteral("Street 1\nDoor\t3") };
    // Quantities are in thousandths: 2000 is printed as 2× and 1500 as 1.5×. The pack of 6 appears
    // as "Carton (6)" before the name.
    data.lines = { StationTicketLine { names(QStringLiteral("ماء"), QStringLiteral("Water")), 2000, 6,
                       QStringLiteral("carton"), std::nullopt },
        StationTicketLine {
            names(QStringLiteral("كباب"), QStringLiteral("Kebab")), 1500, 1, std::nullopt, std::nullopt } };
    // There is no table or invoice number, so no table line appears and the label beside the time
    // is empty, which gives two spaces in "pair  =".
    EXPECT_EQ(outline(stationTicketBlocks(data, en)),
        (QStringList { QStringLiteral("text Grill"), QStringLiteral("solid 0.5"), QStringLiteral("text DELIVERY"),
            QStringLiteral("text Ahmad"), QStringLiteral("text +964 750 000 0000"),
            QStringLiteral("text Street 1 Door 3"), QStringLiteral("solid 0.5"),
            QStringLiteral("pair  = 07.03.2025 14:05"), QStringLiteral("dashed"),
            QStringLiteral("text 2× Carton (6) Water"), QStringLiteral("gap 2"), QStringLiteral("text 1.5× Kebab"),
            QStringLiteral("gap 2"), QStringLiteral("gap 6") }));

    // Cancelled, with a table and no item lines. The heading takes the place right after the
    // station name where the other ticket says DELIVERY, and the staff name gets a line of its
    // own. The first eight blocks are enough to check this.
    StationTicketData cancelled;
    cancelled.stationName = QStringLiteral("Grill");
    cancelled.cancelled = true;
    cancelled.tableName = QStringLiteral("T5");
    cancelled.invoiceNumber = QStringLiteral("A-0042");
    cancelled.staffName = QStringLiteral("Sara");
    cancelled.sentAt = data.sentAt;
    EXPECT_EQ(outline(stationTicketBlocks(cancelled, en)).mid(0, 8),
        (QStringList { QStringLiteral("text Grill"), QStringLiteral("solid 0.5"), QStringLiteral("text CANCELLED"),
            QStringLiteral("solid 0.5"), QStringLiteral("text T5"), QStringLiteral("solid 0.5"),
            QStringLiteral("pair No. A-0042 = 07.03.2025 14:05"), QStringLiteral("text Sara") }));
}

TEST(TicketRenderTest, KitchenTicketsInArabicAndEnglish)
{
    struct Case {
        const char* name;
        QString language;
        PaperSize paper;
        int width;
    };
    // English runs left to right, Arabic and Central Kurdish right to left; the last one also
    // covers the narrow roll.
    const Case cases[] = {
        { "kitchen_en_80", QStringLiteral("en"), PaperSize::roll80, 576 },
        { "kitchen_ar_80", QStringLiteral("ar"), PaperSize::roll80, 576 },
        { "kitchen_ckb_58", QStringLiteral("ckb"), PaperSize::roll58, 384 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PageSpec spec = PageSpec::forPaper(c.paper);
        const PrintLabels labels(c.language);
        const Rendered out
            = render(kitchenTicketBlocks(sampleKitchen(), labels), spec, labels.rtl(), QString::fromLatin1(c.name));
        ASSERT_EQ(out.pages.size(), 1U);
        EXPECT_EQ(out.pages[0].width(), c.width);
        const int margin = static_cast<int>(spec.mm(spec.insets.horizontalMm));
        const QRect ink = inkBounds(out.pages[0]);
        EXPECT_GE(ink.left(), margin - 1);
        EXPECT_LE(ink.right(), c.width - margin + 3);
        // The item lines start at the document's start side.
        const QRect lastLine = inkBounds(
            out.pages[0], QRect(0, out.pages[0].height() - static_cast<int>(spec.mm(4 + 6 + 2)) - 60, c.width, 50));
        // The text ends at the right margin when it runs right to left and starts at the left
        // margin otherwise, give or take 3 px.
        if (labels.rtl())
            EXPECT_GE(lastLine.right(), c.width - margin - 3);
        else
            EXPECT_LE(lastLine.left(), margin + 3);
    }
}

} // namespace
} // namespace print_documents_test
} // namespace tarlex::printing
