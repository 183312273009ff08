#pragma once

// Labels as a PDF for system printing or sharing: one page per label as large as the label,
// or A4 pages in the grid of a label sheet. Each distinct bitmap becomes one image, drawn
// wherever a copy of it stands.

#include "platform/printing/labels/label_jobs.h"
#include "platform/printing/pdf_output.h"

#include <QByteArray>

#include <vector>

namespace tarlex::labels {

// The bitmaps in print order, one entry per copy (a repeated label is the same pointer).
// Raises when the writer fails.
QByteArray labelsToPdf(const LabelSettings& settings, const std::vector<LabelBitmap>& bitmaps);

// The page format system printing is given: the label in points without a sheet, A4 with one.
printing::PdfPageFormat labelPageFormat(const LabelSettings& settings);

} // namespace tarlex::labels
