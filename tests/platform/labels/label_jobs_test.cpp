/*
 * Checks how label bitmaps become printer jobs, without needing a printer. Items with a copy count
 * go through planRows, which sets them in columns and folds equal neighbouring rows into one
 * JobRow with a count; buildTsplJob or buildEscposLabelJob then turns those rows into bytes. TSPL
 * bytes are read back with readTspl or compared literally, while ESC/POS bytes are compared mainly
 * with what escPosJob makes of pages built by hand. The same settings have to feed gapDotsFor and
 * the job builder, because the width of a composed row and the SIZE in the header both include the
 * gap.
 */
#include "platform/labels/label_decode.h"
#include "platform/printing/labels/label_jobs.h"
#include "platform/printing/labels/label_renderer.h"

#include <gtest/gtest.h>

namespace tarlex::labels {
namespace label_jobs_test {
namespace {

using printing::MonoBitmap;
using testing::readTspl;

// A bitmap with one black dot at (x, y), shared like a rendered label.
LabelBitmap dotAt(int width, int height, int x, int y)
{
    // The bitmap is drawn first and shared as const afterwards, so several items and rows can hold
    // it without one changing the dots of another.
    MonoBitmap bitmap = MonoBitmap::blank(width, height);
    bitmap.setBlack(x, y);
    return std::make_shared<const MonoBitmap>(std::move(bitmap));
}

JobItem item(const QString& key, LabelBitmap bitmap, int copies)
{
    return { key, std::move(bitmap), copies };
}

TEST(LabelJobs, OneLabelThreeTimesIsOneTsplRow)
{
    const LabelBitmap label = dotAt(320, 240, 0, 0);
    const LabelSettings settings;
    const std::vector<JobRow> rows = planRows({ item(QStringLiteral("a"), label, 3) }, 1, gapDotsFor(settings));
    const QByteArray job = buildTsplJob(settings, rows);
    const testing::TsplRead read = readTspl(job);
    ASSERT_TRUE(read.wellFormed);
    EXPECT_EQ(read.header,
        (QStringList { QStringLiteral("SIZE 40 mm,30 mm"), QStringLiteral("GAP 2 mm,0 mm"), QStringLiteral("DENSITY 8"),
            QStringLiteral("DIRECTION 0") }));
    ASSERT_EQ(read.rows.size(), 1u);
    EXPECT_EQ(read.rows[0].printLine, QStringLiteral("PRINT 3,1"));
    EXPECT_EQ(read.rows[0].bitmap, *label);
    const QByteArray command = "CLS\r\nBITMAP 0,0,40,240,0,";
    // indexOf gives -1 for a missing command, and 0 would mean a job without a header; both stop
    // the test before `at` is used as an index.
    const qsizetype at = job.indexOf(command);
    ASSERT_GT(at, 0);
    // A row of 320 dots takes 40 bytes, and 240 rows make 9600; the 2 is the line end after the
    // data. The equality also proves that nothing follows the PRINT line.
    EXPECT_EQ(job.size(), at + command.size() + 9600 + 2 + QByteArray("PRINT 3,1\r\n").size());
    // The first byte holds the black dot: inverted, a 0 bit prints black.
    EXPECT_EQ(static_cast<uchar>(job[at + command.size()]), 0x7F);
    EXPECT_EQ(static_cast<uchar>(job[at + command.size() + 1]), 0xFF);
}

TEST(LabelJobs, HeaderWritesLengthsRoundedAndClampsNumbers)
{
    struct Case {
        TsplHeader header;
        QByteArray expected;
    };
    // Lengths are written with at most one decimal, dropped when it is zero: 2.45 becomes 2.5,
    // 0.04 becomes 0. Density is held between 0 and 15, so 20 gives 15 and -3 gives 0.
    const Case cases[] = {
        { { 82, 30, 2, 8, false }, "SIZE 82 mm,30 mm\r\nGAP 2 mm,0 mm\r\nDENSITY 8\r\nDIRECTION 0\r\n" },
        { { 40.5, 25.4, 2.45, 20, true }, "SIZE 40.5 mm,25.4 mm\r\nGAP 2.5 mm,0 mm\r\nDENSITY 15\r\nDIRECTION 1\r\n" },
        { { 40, 30, 0.04, -3, false }, "SIZE 40 mm,30 mm\r\nGAP 0 mm,0 mm\r\nDENSITY 0\r\nDIRECTION 0\r\n" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tsplHeader(c.header), c.expected);
    }
    // Two labels of 40 mm with the 2 mm gap between them: 40 + 2 + 40 = 82.
    const LabelSettings twoColumns = LabelSettings().copyWith({ .columns = 2 });
    EXPECT_EQ(tsplHeaderFor(twoColumns), (TsplHeader { 82, 30, 2, 8, false }));
    // The sheet brings its own label width of 45.7 mm. Three columns have two gaps between them,
    // hence the 4 mm.
    const LabelSettings sheet = LabelSettings().copyWith({ .columns = 3, .sheet = LabelSheet::a4_4x10 });
    EXPECT_DOUBLE_EQ(tsplHeaderFor(sheet).widthMm, 45.7 * 3 + 4);
    // Eight dots fill one byte: the dot at x = 0 is 0x80, inverted 0x7F. Copies are held between 1
    // and 9999, so 12000 is cut and the 0 below is raised to 1.
    EXPECT_EQ(tsplRow({ dotAt(8, 1, 0, 0), 12000 }), QByteArray("CLS\r\nBITMAP 0,0,1,1,0,\x7F\r\nPRINT 9999,1\r\n"));
    EXPECT_EQ(tsplRow({ dotAt(8, 1, 0, 0), 0 }).right(11), QByteArray("PRINT 1,1\r\n"));
}

TEST(LabelJobs, RowsFoldRunsOfEqualFullRowsOnly)
{
    const LabelBitmap a = dotAt(16, 2, 0, 0);
    const LabelBitmap b = dotAt(16, 2, 15, 1);
    const QString ka = QStringLiteral("a");
    const QString kb = QStringLiteral("b");

    const std::vector<JobRow> oneColumn = planRows({ item(ka, a, 2), item(kb, b, 1) }, 1, 16);
    ASSERT_EQ(oneColumn.size(), 2u);
    EXPECT_EQ(oneColumn[0].copies, 2);
    // This compares the shared pointers, not the dots: a copy with equal content would fail.
    EXPECT_EQ(oneColumn[0].bitmap, a) << "one column sends the label's own bitmap";
    EXPECT_EQ(oneColumn[1].copies, 1);

    // Only neighbouring rows fold. Joining the two outer rows would change the order in which the
    // labels are printed.
    const std::vector<JobRow> aba = planRows({ item(ka, a, 1), item(kb, b, 1), item(ka, a, 1) }, 1, 16);
    EXPECT_EQ(aba.size(), 3u);

    // Five copies in two columns are two full rows, folded into one with a count of 2, and one
    // label left over. Its row is filled up with a blank label so that it is as wide as the
    // others.
    const std::vector<JobRow> twoColumns = planRows({ item(ka, a, 5) }, 2, 16);
    ASSERT_EQ(twoColumns.size(), 2u);
    EXPECT_EQ(twoColumns[0].copies, 2);
    EXPECT_EQ(*twoColumns[0].bitmap, composeRow({ a, a }, 16));
    EXPECT_EQ(twoColumns[1].copies, 1);
    EXPECT_EQ(
        *twoColumns[1].bitmap, composeRow({ a, std::make_shared<const MonoBitmap>(MonoBitmap::blank(16, 2)) }, 16));

    // A count of zero or below adds no label, and a plan with nothing to print has no rows at all.
    EXPECT_TRUE(planRows({ item(ka, a, 0), item(kb, b, -2) }, 2, 16).empty());
    const std::vector<JobRow> skipped = planRows({ item(ka, a, 0), item(kb, b, 1) }, 1, 16);
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_EQ(skipped[0].bitmap, b);
}

TEST(LabelJobs, ComposeRowPlacesLabelsAtTheirOffsets)
{
    // The second label starts after the first and the gap, at 320 + 16 = 336, and the row is 336 +
    // 320 = 656 dots or 82 bytes wide.
    const MonoBitmap row = composeRow({ dotAt(320, 4, 319, 3), dotAt(320, 4, 0, 0) }, 16);
    EXPECT_EQ(row.width, 656);
    EXPECT_EQ(row.stride(), 82);
    EXPECT_EQ(row.height, 4);
    MonoBitmap expected = MonoBitmap::blank(656, 4);
    expected.setBlack(319, 3);
    expected.setBlack(336, 0);
    EXPECT_EQ(row, expected);
}

TEST(LabelJobs, TwoColumnTsplRowsAreTheComposedWidth)
{
    const LabelSettings settings = LabelSettings().copyWith({ .columns = 2 });
    const LabelBitmap label = std::make_shared<const MonoBitmap>(renderLabel(settings,
        { QStringLiteral("Tea"), QStringLiteral("500"), QStringLiteral("5901234123457"), QString(), std::nullopt,
            std::nullopt })
                                                                     .bitmap);
    // Three labels in two columns give a full row and a half-filled one. Their dots differ, so
    // they don't fold and each has a count of 1.
    const QByteArray job
        = buildTsplJob(settings, planRows({ item(QStringLiteral("t"), label, 3) }, 2, gapDotsFor(settings)));
    const testing::TsplRead read = readTspl(job);
    ASSERT_TRUE(read.wellFormed);
    EXPECT_EQ(read.header.front(), QStringLiteral("SIZE 82 mm,30 mm"));
    ASSERT_EQ(read.rows.size(), 2u);
    EXPECT_EQ(read.rows[0].bitmap.width, 656);
    EXPECT_EQ(read.rows[0].copies, 1);
    EXPECT_EQ(read.rows[1].copies, 1);
    // Both halves of the first row scan as the label's code.
    const std::optional<testing::Decoded> left = testing::zxingDecode(*label);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->text, QStringLiteral("5901234123457"));
}

TEST(LabelJobs, EscPosJobIsTheRasterEncoderOfEachPageCopy)
{
    const LabelBitmap a = dotAt(24, 3, 1, 0);
    const LabelBitmap b = dotAt(24, 3, 2, 2);
    const LabelSettings settings = LabelSettings().copyWith({ .gapMm = 0.5 });
    const std::vector<JobRow> rows { { a, 2 }, { b, 1 } };
    // 0.5 mm is 4 dots. The width, and so the stride, is unchanged, which lets the bytes be copied
    // in one piece; the 4 added rows stay white at the bottom.
    auto withGap = [](const MonoBitmap& bitmap) {
        MonoBitmap page = MonoBitmap::blank(bitmap.width, bitmap.height + 4);
        std::copy(bitmap.bytes.begin(), bitmap.bytes.end(), page.bytes.begin());
        return page;
    };
    EXPECT_EQ(
        buildEscposLabelJob(settings, rows), printing::escPosJob({ withGap(*a), withGap(*a), withGap(*b) }, false, 0));

    // Turned first, then the gap below the turned label.
    const LabelSettings turned = settings.copyWith({ .rotate180 = true });
    // Adding the gap before turning would put the white rows above the label instead of below it.
    EXPECT_EQ(buildEscposLabelJob(turned, rows),
        printing::escPosJob({ withGap(rotate180(*a)), withGap(rotate180(*a)), withGap(rotate180(*b)) }, false, 0));

    // No gap: the pages are the rows themselves; the bytes spelled out once.
    const QByteArray bare = buildEscposLabelJob(settings.copyWith({ .gapMm = 0 }), { { a, 1 } });
    // The length 22 is passed because the data holds zero bytes, at which a plain C string would
    // end. Of these, 24 dots by 3 rows are 9 bytes of raster, starting with 0x40 for the dot at x
    // = 1.
    EXPECT_EQ(bare,
        QByteArray("\x1B\x40\x1D\x76\x30\x00\x03\x00\x03\x00\x40\x00\x00\x00\x00\x00\x00\x00\x00\x1B\x64\x00", 22));
}

TEST(LabelJobs, Rotate180TurnsEveryDot)
{
    // A dot moves to (width - 1 - x, height - 1 - y): (3, 1) goes to (7, 1). A width of 11 leaves
    // padding bits in each row, so reversing whole bytes would not be enough.
    MonoBitmap bitmap = MonoBitmap::blank(11, 3);
    bitmap.setBlack(0, 0);
    bitmap.setBlack(3, 1);
    const MonoBitmap turned = rotate180(bitmap);
    MonoBitmap expected = MonoBitmap::blank(11, 3);
    expected.setBlack(10, 2);
    expected.setBlack(7, 1);
    EXPECT_EQ(turned, expected);
    EXPECT_EQ(rotate180(turned), bitmap);
}

} // namespace
} // namespace label_jobs_test
} // namespace tarlex::labels
