/*
 * Checks the PDFs that labelsToPdf writes by reading them back with poppler's command line tools.
 * inspect stores the bytes in a temporary file and gathers the output of pdfinfo and pdfimages in
 * a PdfReport, from which the tests take page sizes, titles and embedded images. The last test
 * draws a sheet with pdftoppm and probes single pixels to find the cells. pdfinfo, pdfimages and
 * pdftoppm must therefore be found on the path; without them the reports stay empty and the tests
 * fail.
 */
#include "platform/printing/labels/label_pdf.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace tarlex::labels {
namespace label_pdf_test {
namespace {

using printing::MonoBitmap;

// Sets a dot in every seventh column from `seed` on. The modulo keeps y inside the bitmap, and
// another seed gives another pattern, so bitmaps can differ at equal size.
LabelBitmap labelOf(int width, int height, int seed)
{
    MonoBitmap bitmap = MonoBitmap::blank(width, height);
    for (int x = seed; x < width; x += 7) {
        bitmap.setBlack(x, (x * 3 + seed) % height);
    }
    return std::make_shared<const MonoBitmap>(std::move(bitmap));
}

// What poppler's tools read from a written PDF.
struct PdfReport {
    int pages = 0;
    QString pageSize; // "113.386 x 85.0394 pts"
    QString title;
    QString creator;
    QStringList images; // the lines of `pdfimages -list` after its header
};

// Gives only the standard output. A program that can't start yields an empty text, which the
// callers see as missing values, not as an error of its own.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

PdfReport inspect(const QByteArray& pdf)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("labels.pdf"));
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    out.write(pdf);
    // Closing writes out what is still buffered; the tools below open the file by its name and
    // need it complete.
    out.close();
    PdfReport report;
    for (const QString& line : run(QStringLiteral("pdfinfo"), { file }).split(u'\n')) {
        // Takes everything after the first colon, so a value that contains colons itself stays
        // whole.
        const QString value = line.section(u':', 1).trimmed();
        if (line.startsWith(QLatin1String("Pages:")))
            report.pages = value.toInt();
        else if (line.startsWith(QLatin1String("Page size:")))
            report.pageSize = value;
        else if (line.startsWith(QLatin1String("Title:")))
            report.title = value;
        else if (line.startsWith(QLatin1String("Creator:")))
            report.creator = value;
    }
    const QStringList lines = run(QStringLiteral("pdfimages"), { QStringLiteral("-list"), file }).split(u'\n');
    // The first two lines are the column names and the rule below them. simplified() turns the
    // padding between columns into single spaces, on which the tests split.
    for (qsizetype i = 2; i < lines.size(); ++i) {
        if (!lines[i].trimmed().isEmpty())
            report.images.append(lines[i].simplified());
    }
    return report;
}

// The width and height of the page size text, in points.
std::pair<double, double> sizeOf(const QString& pageSize)
{
    // For "113.386 x 85.0394 pts" the numbers are parts 0 and 2. value() gives an empty string for
    // a missing part, so an empty report reads as 0 × 0.
    const QStringList parts = pageSize.split(u' ');
    return { parts.value(0).toDouble(), parts.value(2).toDouble() };
}

// The object numbers of the images listed, one per drawing.
QSet<QString> imageObjects(const QStringList& images)
{
    // A set, so an image drawn several times counts once. The column is counted from the end of
    // the line.
    QSet<QString> objects;
    for (const QString& line : images) {
        const QStringList fields = line.split(u' ');
        objects.insert(fields.value(fields.size() - 6)); // "object" column
    }
    return objects;
}

TEST(LabelPdf, WithoutASheetEachCopyIsAPageOfTheLabelsSize)
{
    const LabelBitmap label = labelOf(320, 240, 1);
    // Ten pointers to the same bitmap, not ten bitmaps. This is what lets the PDF embed the image
    // once and draw it ten times.
    const std::vector<LabelBitmap> copies(10, label);
    const PdfReport report = inspect(labelsToPdf(LabelSettings(), copies));
    EXPECT_EQ(report.pages, 10);
    const auto [width, height] = sizeOf(report.pageSize);
    // 40 mm × 72 / 25.4 = 113.39 points, and 30 mm are 85.04.
    EXPECT_NEAR(width, 113.39, 0.5);
    EXPECT_NEAR(height, 85.04, 0.5);
    EXPECT_EQ(report.title, QStringLiteral("TARLEX"));
    EXPECT_EQ(report.creator, QStringLiteral("TARLEX"));
    ASSERT_EQ(report.images.size(), 10u) << "one drawing per copy";
    EXPECT_EQ(imageObjects(report.images).size(), 1u) << "ten copies embed one image";
    const QStringList fields = report.images.front().split(u' ');
    EXPECT_EQ(fields.value(3), QStringLiteral("320"));
    EXPECT_EQ(fields.value(4), QStringLiteral("240"));
    EXPECT_EQ(fields.value(5), QStringLiteral("rgb"));
    EXPECT_EQ(fields.value(7), QStringLiteral("8"));
    EXPECT_NE(fields.value(8), QStringLiteral("jpeg")) << "stored lossless";
}

TEST(LabelPdf, SheetsFillA4PagesRowByRow)
{
    const LabelSettings sheet
        = LabelSettings().copyWith({ .language = LabelLanguage::pdf, .sheet = LabelSheet::a4_3x8 });
    std::vector<LabelBitmap> bitmaps;
    // A page holds 3 × 8 = 24 labels, so the 25th opens a second page. The seeds repeat after
    // three, so many of these bitmaps have equal dots, yet 25 images are expected below: an image
    // is shared by its bitmap object, not by its content.
    for (int i = 0; i < 25; ++i) {
        bitmaps.push_back(labelOf(508, 271, i % 3));
    }
    const PdfReport report = inspect(labelsToPdf(sheet, bitmaps));
    EXPECT_EQ(report.pages, 2);
    const auto [width, height] = sizeOf(report.pageSize);
    EXPECT_NEAR(width, 595.28, 0.5);
    EXPECT_NEAR(height, 841.89, 0.5);
    ASSERT_EQ(report.images.size(), 25u);
    // The first column is the page number. The space in the pattern keeps page 1 from matching 10
    // or higher.
    EXPECT_EQ(report.images.filter(QRegularExpression(QStringLiteral("^1 "))).size(), 24);
    EXPECT_EQ(report.images.filter(QRegularExpression(QStringLiteral("^2 "))).size(), 1);
    EXPECT_EQ(imageObjects(report.images).size(), 25u) << "distinct bitmaps stay distinct";
    const printing::PdfPageFormat format = labelPageFormat(sheet);
    EXPECT_DOUBLE_EQ(format.widthPt, 595.2755905511812);
    EXPECT_DOUBLE_EQ(format.heightPt, 841.8897637795277);
    EXPECT_NEAR(labelPageFormat(LabelSettings()).widthPt, 113.3858, 1e-3);
}

// The placements follow the sheet's geometry: the page image with each cell's label drawn
// where the sheet says, found back by its ink.
TEST(LabelPdf, CellsStandAtTheSheetsPitchAndMargins)
{
    const LabelSettings sheet
        = LabelSettings().copyWith({ .language = LabelLanguage::pdf, .sheet = LabelSheet::a4_4x10 });
    // Labels filled black, so that each cell shows as a black rectangle on the page.
    MonoBitmap solid = MonoBitmap::blank(366, 203);
    solid.bytes.fill(static_cast<char>(0xFF));
    // 366 dots take 46 bytes with 2 bits to spare. The last byte of each row is set to 0xFC, so
    // that the padding stays clear while all 366 dots are black.
    for (int y = 0; y < solid.height; ++y) {
        solid.bytes[y * solid.stride() + solid.stride() - 1] = static_cast<char>(0xFC);
    }
    const std::vector<LabelBitmap> bitmaps(6, std::make_shared<const MonoBitmap>(solid));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("sheet.pdf"));
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    out.write(labelsToPdf(sheet, bitmaps));
    out.close();
    // 1 pixel per 0.1 mm.
    run(QStringLiteral("pdftoppm"),
        { QStringLiteral("-r"), QStringLiteral("254"), QStringLiteral("-png"), QStringLiteral("-singlefile"), file,
            dir.filePath(QStringLiteral("page")) });
    const QImage page(dir.filePath(QStringLiteral("page.png")));
    // Reading pixels needs a loaded image, so the test stops here when pdftoppm produced none.
    ASSERT_FALSE(page.isNull());
    // Takes millimetres: at 254 dpi one of them is 10 pixels. The limit of 128 decides for pixels
    // that are blended at an edge.
    auto dark = [&page](double xMm, double yMm) { return qGray(page.pixel(qRound(xMm * 10), qRound(yMm * 10))) < 128; };
    // The sixth label (index 5): column 1, row 1, at 58.0 mm, 46.9 mm, 45.7 × 25.4 mm.
    EXPECT_TRUE(dark(58.0 + 0.3, 46.9 + 0.3));
    // The probes lie 0.3 mm, or 3 pixels, on either side of an edge. Columns are 48.3 mm apart and
    // labels 45.7 mm wide, so the outer probes fall into the 2.6 mm between columns. Rows follow
    // each other without a gap (21.5 + 25.4 = 46.9), so no white is expected between them.
    EXPECT_TRUE(dark(58.0 + 45.7 - 0.3, 46.9 + 25.4 - 0.3));
    EXPECT_FALSE(dark(58.0 - 0.3, 46.9 + 10));
    EXPECT_FALSE(dark(58.0 + 45.7 + 0.3, 46.9 + 10));
    // The third label (index 2): column 2, row 0.
    EXPECT_TRUE(dark(9.7 + 2 * 48.3 + 1, 21.5 + 1));
    EXPECT_FALSE(dark(9.7 + 2 * 48.3 + 1, 21.5 - 0.3));
    // Nothing after the sixth label.
    EXPECT_FALSE(dark(9.7 + 2 * 48.3 + 10, 46.9 + 10));
}

} // namespace
} // namespace label_pdf_test
} // namespace tarlex::labels
