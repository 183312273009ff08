#pragma once

#include "ui/responsive.h"

namespace tarlex::ui {

// The width of a page and the side padding of its content column.
struct KPageLayout {
    double width = 0;
    double padding = 0;

    FormFactor formFactor() const { return formFactorOf(width); }
    bool compact() const { return formFactor() == FormFactor::compact; }
    double contentWidth() const { return width - 2 * padding; }
    // The whole pixels a content segment is laid out across: the page's width less the side
    // padding on each side, rounded as the page's column rounds it. A segment made at this
    // width before it is put in place is laid out once.
    int segmentWidth() const;
    FormFactor contentFormFactor() const { return formFactorOf(contentWidth()); }

    bool operator==(const KPageLayout&) const = default;
};

// The least distance of the content from a page's edges: 16 compact, 24 medium, 32 expanded.
double pageGutter(FormFactor formFactor);

// The content column is at most `maxWidth` wide and centred, never closer than the gutter
// to the edges.
KPageLayout pageLayoutFor(double width, double maxWidth = 1280);

} // namespace tarlex::ui
