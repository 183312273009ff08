#include "platform/printing/page_spec.h"

#include <cmath>

namespace tarlex::printing {

namespace {

constexpr double kColumnMm = 120;

PageSpec rollSpec(PaperSize paper, int rollMm, PrintInsets insets, double basePt)
{
    const ReceiptWidthSpec width = *ReceiptWidthSpec::forRoll(rollMm);
    PageSpec page;
    page.paper = paper;
    page.paperWidthMm = width.paperMm;
    page.printWidthMm = width.printableMm;
    // The dots across the printable width decide the resolution: 203.2 for both rolls.
    page.dpi = width.dots / (width.printableMm / 25.4);
    page.insets = insets;
    page.basePt = basePt;
    return page;
}

PageSpec sheetSpec(PaperSize paper, double widthMm, double heightMm, PrintInsets insets, double basePt)
{
    PageSpec page;
    page.paper = paper;
    page.paperWidthMm = widthMm;
    page.heightMm = heightMm;
    page.printWidthMm = widthMm;
    page.dpi = 200;
    page.insets = insets;
    page.basePt = basePt;
    return page;
}

} // namespace

std::optional<ReceiptWidthSpec> ReceiptWidthSpec::forRoll(int rollMm)
{
    if (rollMm == 58)
        return ReceiptWidthSpec { 58, 48, 384 };
    if (rollMm == 80)
        return ReceiptWidthSpec { 80, 72, 576 };
    return std::nullopt;
}

PageSpec PageSpec::forPaper(PaperSize paper)
{
    switch (paper) {
    case PaperSize::roll58:
        return rollSpec(paper, 58, { 2, 3 }, 8.5);
    case PaperSize::roll80:
        return rollSpec(paper, 80, { 3, 4 }, 10);
    case PaperSize::a4:
        return sheetSpec(paper, 210, 297, { 18, 16 }, 11);
    case PaperSize::a5:
        return sheetSpec(paper, 148, 210, { 12, 12 }, 10.5);
    }
    return rollSpec(PaperSize::roll80, 80, { 3, 4 }, 10);
}

PageSpec PageSpec::withDpi(double newDpi) const
{
    PageSpec copy = *this;
    copy.dpi = newDpi;
    return copy;
}

PageSpec PageSpec::withColumnMm() const
{
    if (isRoll() || printWidthMm - 2 * insets.horizontalMm <= kColumnMm)
        return *this;
    PageSpec copy = *this;
    copy.insets.horizontalMm = (printWidthMm - kColumnMm) / 2;
    return copy;
}

int PageSpec::widthPx() const
{
    return static_cast<int>(std::lround(printWidthMm * dpi / 25.4));
}

std::optional<int> PageSpec::heightPx() const
{
    if (!heightMm)
        return std::nullopt;
    return static_cast<int>(std::lround(*heightMm * dpi / 25.4));
}

double PageSpec::contentWidthPx() const
{
    return widthPx() - 2 * insets.horizontalMm * dpi / 25.4;
}

} // namespace tarlex::printing
