#include "platform/printing/labels/label_settings_rules.h"

#include "core/labels/label_units.h"

namespace tarlex::labels {

using printing::PrinterKind;
using printing::SavedPrinter;

LabelSettings labelWithSize(const LabelSettings& settings, const LabelSizeChange& change)
{
    LabelSettings next = settings;
    if (change.widthMm) {
        next.widthMm = clampLabelMm(*change.widthMm, kMinWidthMm, kMaxWidthMm);
    }
    if (change.heightMm) {
        next.heightMm = clampLabelMm(*change.heightMm, kMinHeightMm, kMaxHeightMm);
    }
    if (change.gapMm) {
        next.gapMm = clampLabelMm(*change.gapMm, kMinGapMm, kMaxGapMm);
    }
    return next;
}

LabelSettings labelWithSheet(const LabelSettings& settings, std::optional<LabelSheet> sheet)
{
    if (!sheet) {
        return settings.copyWith({ .clearSheet = true });
    }
    const bool rawPrinter = settings.printer && settings.printer->kind == PrinterKind::escPos;
    return settings.copyWith(
        { .language = LabelLanguage::pdf, .columns = 1, .sheet = sheet, .clearPrinter = rawPrinter });
}

LabelSettings labelWithLanguage(const LabelSettings& settings, LabelLanguage language)
{
    if (settings.sheet) {
        return settings.copyWith({ .language = LabelLanguage::pdf });
    }
    const bool unfitting = settings.printer && !printerFitsLanguage(*settings.printer, language);
    return settings.copyWith({ .language = language, .clearPrinter = unfitting });
}

bool printerFitsLanguage(const SavedPrinter& printer, LabelLanguage language)
{
    return (language == LabelLanguage::pdf) == (printer.kind != PrinterKind::escPos);
}

LabelLanguage languageForPrinter(const SavedPrinter& printer, LabelLanguage current)
{
    if (printer.kind != PrinterKind::escPos) {
        return LabelLanguage::pdf;
    }
    return current == LabelLanguage::pdf ? LabelLanguage::tspl : current;
}

LabelSettings labelWithPrinter(const LabelSettings& settings, const SavedPrinter& printer)
{
    if (printer.kind == PrinterKind::escPos && settings.sheet) {
        return settings.copyWith({ .language = LabelLanguage::tspl, .printer = printer, .clearSheet = true });
    }
    return settings.copyWith({ .language = languageForPrinter(printer, settings.language), .printer = printer });
}

} // namespace tarlex::labels
