#pragma once

// Where the texts and the barcode of one label go, in printer dots from the label's top-left
// corner (x to the right, y downwards), for the four designs. Pure geometry: the renderer
// draws the texts and then stamps the symbol and the frame.

#include "core/labels/barcode_symbols.h"
#include "core/labels/label_data.h"
#include "platform/printing/labels/label_settings.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace tarlex::labels {

enum class TextId { name, price, store, pack, expiry, digits };

struct TextBox {
    TextId id = TextId::name;
    QString text;
    int size = 0; // font size in dots
    bool bold = false;
    bool mono = false; // the barcode digits only
    int x = 0;
    int y = 0;
    int width = 0;
    int lines = 1; // most lines the text may take
    bool fit = false; // shrink until one line fits the width

    friend bool operator==(const TextBox&, const TextBox&) = default;
};

struct BarcodeBox {
    ResolvedKind kind = ResolvedKind::code128;
    Modules modules; // empty for QR
    std::optional<ModuleMatrix> matrix; // QR only
    int moduleDots = 0; // width of one module; QR: side of one module
    int x = 0; // the symbol itself, quiet zones excluded
    int y = 0;
    int width = 0;
    int height = 0; // bar height; QR: equal to the width

    BarcodeBox shiftedX(int dots) const;
    BarcodeBox atX(int x) const;

    friend bool operator==(const BarcodeBox&, const BarcodeBox&) = default;
};

struct LabelPlan {
    int widthDots = 0;
    int heightDots = 0;
    std::vector<TextBox> texts; // in drawing order
    std::optional<BarcodeBox> barcode;
    bool border = false;
    bool barcodeDropped = false; // a barcode was wanted and none was placed
    bool barcodeFallback = false; // EAN-13 was asked for and the code is none

    friend bool operator==(const LabelPlan&, const LabelPlan&) = default;
};

// The plan of one label. A QR symbol that the encoder cannot make fails here.
LabelPlan planLabel(const LabelSettings& settings, const LabelData& data);

// Draws the symbol dot exact into the bitmap.
void stampBarcode(QByteArray& bits, int bytesPerRow, const BarcodeBox& box);

} // namespace tarlex::labels
