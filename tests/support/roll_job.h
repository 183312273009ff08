#pragma once

// The ESC/POS job a printer on an 80 mm roll is sent for a document, made here the way the print
// engine lays out and draws it, so that a test can hold a printed job against what its own read
// of the document encodes.

#include "platform/printing/escpos.h"
#include "platform/printing/print_layout.h"
#include "platform/printing/printer_settings.h"

#include <QByteArray>

#include <vector>

namespace tarlex::testing {

// `blocks` on an 80 mm roll, each page turned into its 1-bit picture; `pulse` opens the drawer.
inline QByteArray rollJobOf(
    const printing::PrintBlocks& blocks, const printing::SavedPrinter& printer, bool rtl = false, bool pulse = false)
{
    printing::PrintLayout layout
        = printing::PrintLayout::of(blocks, printing::PageSpec::forPaper(printing::PaperSize::roll80), rtl);
    std::vector<printing::MonoBitmap> pages;
    for (size_t i = 0; i < layout.pages().size(); ++i)
        pages.push_back(printing::pageBitmap(layout.renderPage(static_cast<int>(i))));
    layout.dispose();
    return printing::escPosJob(pages, printer.cutAfterPrint, printer.feedLines, pulse);
}

} // namespace tarlex::testing
