#pragma once

// Rendered labels as the bytes of a label printer: arranged in rows of one to three labels
// side by side, runs of equal full rows folded into one row with a copy count, then written as
// TSPL (thermal label printers) or as ESC/POS raster pages (receipt printers with label paper).
// Only numbers and bitmap bytes go into a TSPL command, never a label's text.

#include "platform/printing/escpos.h"
#include "platform/printing/labels/label_settings.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

namespace tarlex::labels {

// A rendered bitmap, shared by every copy and row that shows it.
using LabelBitmap = std::shared_ptr<const printing::MonoBitmap>;

struct JobItem {
    QString key; // the label's content key (LabelData::key)
    LabelBitmap bitmap;
    int copies = 1;
};

struct JobRow {
    LabelBitmap bitmap; // the labels of the row side by side
    int copies = 1;
};

struct TsplHeader {
    double widthMm = 0;
    double heightMm = 0;
    double gapMm = 0;
    int density = 8;
    bool rotate180 = false;

    friend bool operator==(const TsplHeader&, const TsplHeader&) = default;
};

struct TsplRow {
    LabelBitmap bitmap;
    int copies = 1;
};

// The items' copies in order, cut into rows of `columns`; a full row equal to the full row
// before it raises that row's copies. Short rows are filled with blank labels.
std::vector<JobRow> planRows(const std::vector<JobItem>& items, int columns, int gapDots);
// The bitmaps side by side, `gapDots` apart, as high as the first.
printing::MonoBitmap composeRow(const std::vector<LabelBitmap>& bitmaps, int gapDots);
int gapDotsFor(const LabelSettings& settings);

TsplHeader tsplHeaderFor(const LabelSettings& settings);
QByteArray tsplHeader(const TsplHeader& header);
QByteArray tsplRow(const TsplRow& row);
QByteArray tsplJob(const TsplHeader& header, const std::vector<TsplRow>& rows);
QByteArray buildTsplJob(const LabelSettings& settings, const std::vector<JobRow>& rows);

// Initialise, then each row (turned when the settings say so, the gap as white rows below)
// once per copy as a raster page with no feed and no cut.
QByteArray buildEscposLabelJob(const LabelSettings& settings, const std::vector<JobRow>& rows);

printing::MonoBitmap rotate180(const printing::MonoBitmap& bitmap);

} // namespace tarlex::labels
