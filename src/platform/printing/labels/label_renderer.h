#pragma once

// One label drawn at the printer's resolution: the texts of its plan with the print fonts on
// white, reduced to black and white, then the barcode and the frame stamped dot exact.

#include "platform/printing/escpos.h"
#include "platform/printing/labels/label_layout.h"

namespace tarlex::labels {

struct RenderedLabel {
    printing::MonoBitmap bitmap;
    bool barcodeDropped = false;
    bool barcodeFallback = false;

    friend bool operator==(const RenderedLabel&, const RenderedLabel&) = default;
};

// Plans and draws one label. Safe on a worker thread once the print fonts are registered
// (registerLabelFonts on the application's thread); raises what the symbol encoder raises.
RenderedLabel renderLabel(const LabelSettings& settings, const LabelData& data);
// Draws a plan made before.
RenderedLabel renderPlan(const LabelPlan& plan);

// The print fonts in the font database; call once on the application's thread before
// rendering elsewhere.
void registerLabelFonts();

} // namespace tarlex::labels
