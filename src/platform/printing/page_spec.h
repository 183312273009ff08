#pragma once

#include <optional>

namespace tarlex::printing {

// The papers a printer can carry: thermal rolls of 58 and 80 mm, and A4 and A5 sheets.
enum class PaperSize { roll58, roll80, a4, a5 };

struct PrintInsets {
    double horizontalMm = 0; // left margin and right margin, each
    double verticalMm = 0; // top margin and bottom margin, each

    friend bool operator==(const PrintInsets&, const PrintInsets&) = default;
};

// The geometry of one paper in millimetres, and its pixels at the page image's resolution.
struct PageSpec {
    PaperSize paper = PaperSize::roll80;
    double paperWidthMm = 0;
    std::optional<double> heightMm; // none for continuous rolls
    double printWidthMm = 0; // the width of the page image
    double dpi = 0;
    PrintInsets insets;
    double basePt = 0; // every text size is this plus a step

    static PageSpec forPaper(PaperSize paper);

    // Every millimetre kept, so that all pixel sizes scale (previews on screen).
    PageSpec withDpi(double newDpi) const;
    // Sheets narrowed to a content column of at most 120 mm; rolls unchanged.
    PageSpec withColumnMm() const;

    int widthPx() const;
    std::optional<int> heightPx() const;
    double contentWidthPx() const;
    double mm(double millimetres) const { return millimetres * dpi / 25.4; }
    bool isRoll() const { return !heightMm.has_value(); }

    friend bool operator==(const PageSpec&, const PageSpec&) = default;
};

// A thermal roll's paper, printable width and dots across.
struct ReceiptWidthSpec {
    int paperMm = 0;
    int printableMm = 0;
    int dots = 0;

    // 58 or 80; any other width has none.
    static std::optional<ReceiptWidthSpec> forRoll(int rollMm);
};

} // namespace tarlex::printing
