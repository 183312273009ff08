#pragma once

// The changes the label settings screens make, as pure functions of the present settings and
// one new value. After each of them a set sheet means the PDF language and a set printer fits
// the language: changing the language drops a printer that does not fit, changing the printer
// makes the language follow it.

#include "platform/printing/labels/label_settings.h"

#include <optional>

namespace tarlex::labels {

struct LabelSizeChange {
    std::optional<double> widthMm = std::nullopt;
    std::optional<double> heightMm = std::nullopt;
    std::optional<double> gapMm = std::nullopt;
};

// Each given length rounded to 0.1 mm and brought within its limits; nothing else changes
// (a chosen sheet stays).
LabelSettings labelWithSize(const LabelSettings& settings, const LabelSizeChange& change);
// A sheet means PDF, one column and no raw printer; the roll keeps everything else.
LabelSettings labelWithSheet(const LabelSettings& settings, std::optional<LabelSheet> sheet);
// With a sheet set the language stays PDF; otherwise the language changes and a printer that
// does not fit it goes.
LabelSettings labelWithLanguage(const LabelSettings& settings, LabelLanguage language);
// Raw printers take TSPL or ESC/POS, every other kind takes PDF.
bool printerFitsLanguage(const printing::SavedPrinter& printer, LabelLanguage language);
// The language a newly chosen printer is used with.
LabelLanguage languageForPrinter(const printing::SavedPrinter& printer, LabelLanguage current);
// The printer set, the language following it; a raw printer removes a sheet.
LabelSettings labelWithPrinter(const LabelSettings& settings, const printing::SavedPrinter& printer);

} // namespace tarlex::labels
