/*
 * Turns a page's width into the side padding that centres its content column.
 */
#include "ui/controls/page_layout.h"

#include <algorithm>
#include <cmath>

namespace tarlex::ui {

double pageGutter(FormFactor formFactor)
{
    switch (formFactor) {
    case FormFactor::compact:
        return 16;
    case FormFactor::medium:
        return 24;
    case FormFactor::expanded:
        return 32;
    }
    return 32;
}

int KPageLayout::segmentWidth() const
{
    return std::max(0, int(std::lround(width)) - 2 * int(std::lround(padding)));
}

KPageLayout pageLayoutFor(double width, double maxWidth)
{
    const double gutter = pageGutter(formFactorOf(width));
    // At 1600 wide with the default 1280, (1600 - 1280) / 2 = 160; a negative half, on narrower
    // pages, loses to the gutter.
    return { width, std::max(gutter, (width - maxWidth) / 2) };
}

} // namespace tarlex::ui
