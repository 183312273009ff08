#pragma once

#include "platform/printing/escpos.h"
#include "platform/printing/print_blocks.h"

#include <QImage>

#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace tarlex::printing {

// The atoms broken into pages of at most `pageContentHeight`; an atom taller than a page
// stays on a page of its own, and a table header is repeated on a page its rows spill onto.
std::vector<std::vector<PrintAtom>> paginate(const std::vector<PrintAtom>& atoms, double pageContentHeight);

// A document laid out for one page spec. Made for one rendering; dispose() afterwards, also
// when rendering failed.
class PrintLayout final {
public:
    static PrintLayout of(const PrintBlocks& blocks, const PageSpec& spec, bool rtl);

    const PageSpec& spec() const { return m_spec; }
    PrintTheme& theme() { return *m_theme; }
    const std::vector<std::vector<PrintAtom>>& pages() const { return m_pages; }
    int heightPx() const { return m_heightPx; }
    int widthPx() const { return m_spec.widthPx(); }

    void paintPage(QPainter& painter, int pageIndex) const;
    // A page as an RGBA image of widthPx × heightPx, white where nothing is drawn.
    QImage renderPage(int pageIndex) const;
    std::vector<QImage> renderAll() const;

    void dispose();

private:
    PrintLayout(PageSpec spec, std::unique_ptr<PrintTheme> theme);

    PageSpec m_spec;
    std::unique_ptr<PrintTheme> m_theme;
    std::vector<std::vector<PrintAtom>> m_pages;
    int m_heightPx = 0;
};

// The store logo scaled into its box for the spec (36 × 16 mm on a 58 mm roll, 48 × 20 mm
// elsewhere) on white; with `dither`, turned into black and white dots for a thermal printer.
// None for an empty image.
std::optional<PrintLogo> preparePrintLogo(const QImage& image, const PageSpec& spec, bool dither);

// Black (0, 0, 0, 255) for each set bit, white for each clear one.
QImage monoToImage(const MonoBitmap& bitmap);

// A rendered page as the 1-bit picture a raster printer receives.
MonoBitmap pageBitmap(const QImage& page);

} // namespace tarlex::printing
