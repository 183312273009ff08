/*
 * Arranges rendered labels into printable rows and writes these rows as the bytes of a TSPL or an
 * ESC/POS printer. Planning comes first: copies are dealt into rows, equal neighbours are folded,
 * and each row of several labels is composed into one bitmap. Either builder then takes the
 * planned rows with the same settings. TSPL leaves turning, gaps between rows and repetition to
 * the printer, while the ESC/POS path works them into the pixels and bytes itself.
 */
#include "platform/printing/labels/label_jobs.h"

#include "core/labels/label_units.h"

#include <algorithm>

namespace tarlex::labels {

using printing::MonoBitmap;

namespace {

constexpr int kMaxTsplCopies = 9999;
const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

// A row being filled or already closed. The joined keys stand in for its bitmaps when rows are
// compared.
struct RowGroup {
    std::vector<LabelBitmap> cells;
    int copies = 1;
    QString keys;
};

QByteArray ascii(const QString& text)
{
    return text.toLatin1();
}

// The row with `gapDots` white rows below it.
MonoBitmap withGapBelow(const MonoBitmap& bitmap, int gapDots)
{
    if (gapDots < 1) {
        return bitmap;
    }
    MonoBitmap page = MonoBitmap::blank(bitmap.width, bitmap.height + gapDots);
    // Both bitmaps have the same width and so the same stride, which lets the rows be copied as
    // one block; the bytes after it stay 0, white.
    std::copy(bitmap.bytes.begin(), bitmap.bytes.end(), page.bytes.begin());
    return page;
}

} // namespace

// Five copies of one label in two columns give a full row with 2 copies and a second row with one
// label and one blank.
std::vector<JobRow> planRows(const std::vector<JobItem>& items, int columns, int gapDots)
{
    const int perRow = std::max(1, columns);
    std::vector<RowGroup> groups;
    RowGroup current;
    auto close = [&] {
        const bool full = static_cast<int>(current.cells.size()) == perRow;
        // Rows are compared by key, not by pixels, so equal keys must mean equal bitmaps: only the
        // first row's bitmap is kept. A short last row is never folded.
        if (!groups.empty() && full && static_cast<int>(groups.back().cells.size()) == perRow
            && groups.back().keys == current.keys) {
            ++groups.back().copies;
        } else {
            groups.push_back(current);
        }
        current = {};
    };
    for (const JobItem& item : items) {
        for (int copy = 0; copy < item.copies; ++copy) {
            current.keys += (current.cells.empty() ? QString() : QStringLiteral("|")) + item.key;
            current.cells.push_back(item.bitmap);
            if (static_cast<int>(current.cells.size()) == perRow) {
                close();
            }
        }
    }
    // The labels left over form the short last row.
    if (!current.cells.empty()) {
        close();
    }
    std::vector<JobRow> rows;
    // Returning here also protects items.front() below from an empty list.
    if (groups.empty()) {
        return rows;
    }
    // The first item sets the size of the blanks even if it has no copies itself, so its bitmap
    // must be present.
    const MonoBitmap& first = *items.front().bitmap;
    const auto blank = std::make_shared<const MonoBitmap>(MonoBitmap::blank(first.width, first.height));
    rows.reserve(groups.size());
    for (RowGroup& group : groups) {
        // With one column the rendered bitmap is shared as it is; there is nothing to compose.
        if (perRow == 1) {
            rows.push_back({ group.cells.front(), group.copies });
            continue;
        }
        group.cells.resize(static_cast<size_t>(perRow), blank);
        rows.push_back({ std::make_shared<const MonoBitmap>(composeRow(group.cells, gapDots)), group.copies });
    }
    return rows;
}

// The list must not be empty, as its first bitmap sets the height. Taller ones are cut off at the
// bottom, shorter ones leave white below.
MonoBitmap composeRow(const std::vector<LabelBitmap>& bitmaps, int gapDots)
{
    int width = 0;
    for (const LabelBitmap& bitmap : bitmaps) {
        width += bitmap->width;
    }
    // Gaps lie only between labels: three of 320 dots with gaps of 16 make 960 + 32 = 992.
    width += gapDots * (static_cast<int>(bitmaps.size()) - 1);
    const int height = bitmaps.front()->height;
    MonoBitmap row = MonoBitmap::blank(std::max(0, width), height);
    int offset = 0;
    for (const LabelBitmap& bitmap : bitmaps) {
        for (int y = 0; y < std::min(height, bitmap->height); ++y) {
            for (int x = 0; x < bitmap->width; ++x) {
                // Copied pixel by pixel because a label need not start on a byte boundary: after
                // 100 dots and a gap of 16 the next starts at 116, in the middle of byte 14.
                if (bitmap->pixel(x, y)) {
                    row.setBlack(offset + x, y);
                }
            }
        }
        offset += bitmap->width + gapDots;
    }
    return row;
}

int gapDotsFor(const LabelSettings& settings)
{
    return mmToDots(settings.gapMm);
}

TsplHeader tsplHeaderFor(const LabelSettings& settings)
{
    const LabelCellMm cell = settings.cellMm();
    // The same lower limit as in planRows, so that the declared width matches the composed rows.
    const int columns = std::max(1, settings.columns);
    // Three cells of 30 mm with 2 mm gaps give 90 + 4 = 94 mm.
    return { cell.width * columns + (columns - 1) * settings.gapMm, cell.height, settings.gapMm, settings.density,
        settings.rotate180 };
}

QByteArray tsplHeader(const TsplHeader& header)
{
    QByteArray bytes;
    bytes += "SIZE " + ascii(mmText(header.widthMm)) + " mm," + ascii(mmText(header.heightMm)) + " mm" + kLineEnd;
    bytes += "GAP " + ascii(mmText(header.gapMm)) + " mm,0 mm" + kLineEnd;
    bytes += "DENSITY " + QByteArray::number(std::clamp(header.density, 0, 15)) + kLineEnd;
    // The printer does the turning here, so the TSPL rows are sent unturned.
    bytes += "DIRECTION " + QByteArray(header.rotate180 ? "1" : "0") + kLineEnd;
    return bytes;
}

QByteArray tsplRow(const TsplRow& row)
{
    const MonoBitmap& bitmap = *row.bitmap;
    // CLS empties the printer's image buffer; without it the previous row would show through.
    QByteArray bytes = "CLS" + kLineEnd;
    // The width is given in bytes, the height in dots. The printer takes exactly that many data
    // bytes, so the bitmap must hold stride times height of them.
    bytes += "BITMAP 0,0," + QByteArray::number(bitmap.stride()) + "," + QByteArray::number(bitmap.height) + ",0,";
    // In TSPL a 0 bit prints black.
    QByteArray inverted = bitmap.bytes;
    // Works on a copy, as the bitmap is shared. Padding bits turn from 0 to 1 and so stay white: a
    // black row 10 dots wide, FF C0, becomes 00 3F.
    for (char& byte : inverted) {
        byte = static_cast<char>(~byte);
    }
    bytes += inverted;
    bytes += kLineEnd;
    bytes += "PRINT " + QByteArray::number(std::clamp(row.copies, 1, kMaxTsplCopies)) + ",1" + kLineEnd;
    return bytes;
}

QByteArray tsplJob(const TsplHeader& header, const std::vector<TsplRow>& rows)
{
    QByteArray bytes = tsplHeader(header);
    for (const TsplRow& row : rows) {
        bytes += tsplRow(row);
    }
    return bytes;
}

QByteArray buildTsplJob(const LabelSettings& settings, const std::vector<JobRow>& rows)
{
    std::vector<TsplRow> tsplRows;
    tsplRows.reserve(rows.size());
    for (const JobRow& row : rows) {
        tsplRows.push_back({ row.bitmap, row.copies });
    }
    return tsplJob(tsplHeaderFor(settings), tsplRows);
}

QByteArray buildEscposLabelJob(const LabelSettings& settings, const std::vector<JobRow>& rows)
{
    const int gap = gapDotsFor(settings);
    // The bytes escPosJob writes for one page without cut and feed; a page printed several
    // times is encoded once and repeated.
    QByteArray job = printing::escPosInit();
    for (const JobRow& row : rows) {
        // Turned first, then extended: the other way round the gap would end up above the label.
        const MonoBitmap page = withGapBelow(settings.rotate180 ? rotate180(*row.bitmap) : *row.bitmap, gap);
        QByteArray pageBytes;
        for (const QByteArray& band : printing::escPosRasterBands(page)) {
            pageBytes += band;
        }
        pageBytes += QByteArray("\x1B\x64\x00", 3);
        for (int copy = 0; copy < row.copies; ++copy) {
            job += pageBytes;
        }
    }
    return job;
}

// Going by pixels keeps the padding at the end of each row; merely reversing the bytes would move
// it to the front when the width is no multiple of 8. At width 10, x = 0 takes the pixel from x =
// 9.
MonoBitmap rotate180(const MonoBitmap& bitmap)
{
    MonoBitmap turned = MonoBitmap::blank(bitmap.width, bitmap.height);
    for (int y = 0; y < bitmap.height; ++y) {
        for (int x = 0; x < bitmap.width; ++x) {
            if (bitmap.pixel(bitmap.width - 1 - x, bitmap.height - 1 - y)) {
                turned.setBlack(x, y);
            }
        }
    }
    return turned;
}

} // namespace tarlex::labels
