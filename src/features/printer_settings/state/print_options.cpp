/*
 * Works out the choices the option sections show for a printer and applies the chosen language to
 * it. The papers and their hints depend on the same two flags, escPos and a4, so a caller should
 * pass the same pair to both. The language entries and withPrintLanguage share one convention: an
 * empty code stands for the store's language.
 */
#include "features/printer_settings/state/print_options.h"

#include "platform/printing/test_page.h"

namespace tarlex::printer_settings {

using printing::PaperSize;
using printing::PrinterKind;
using printing::PrinterType;
using printing::SavedPrinter;

bool cutsByCommand(const SavedPrinter& printer)
{
    return printer.kind == PrinterKind::escPos && printer.type != PrinterType::a4;
}

std::vector<PaperSize> offeredPapers(bool escPos, bool a4)
{
    // A4 is tested first and wins over ESC/POS: with both flags set the answer is the two sheets,
    // not the rolls.
    if (a4) {
        return { PaperSize::a4, PaperSize::a5 };
    }
    if (escPos) {
        return { PaperSize::roll80, PaperSize::roll58 };
    }
    return { PaperSize::roll80, PaperSize::roll58, PaperSize::a4, PaperSize::a5 };
}

QString paperLabel(const AppLocalizations& l, PaperSize paper)
{
    switch (paper) {
    case PaperSize::roll80:
        return l.printingPaper80();
    case PaperSize::roll58:
        return l.printingPaper58();
    case PaperSize::a4:
        return l.printingPaperA4();
    case PaperSize::a5:
        break;
    }
    return l.printingPaperA5();
}

QString paperHint(const AppLocalizations& l, PaperSize paper, bool escPos, bool a4)
{
    QString hint;
    switch (paper) {
    case PaperSize::roll80:
        hint = l.printingPaperHint80();
        break;
    case PaperSize::roll58:
        hint = l.printingPaperHint58();
        break;
    case PaperSize::a4:
        hint = l.printingPaperHintA4();
        break;
    case PaperSize::a5:
        hint = l.printingPaperHintA5();
        break;
    }
    // Same precedence as offeredPapers, so the note fits the papers on offer. A printer with
    // neither flag can take all four and gets the plain hint.
    if (a4) {
        return hint + QLatin1Char(' ') + l.printingPaperA4Only();
    }
    if (escPos) {
        return hint + QLatin1Char(' ') + l.printingPaperRollOnly();
    }
    return hint;
}

std::vector<LanguageEntry> printLanguageEntries(const AppLocalizations& l, const QString& storeLanguage)
{
    // U+2068 and U+2069 isolate the name, so that a left-to-right name inside a right-to-left
    // sentence, or the reverse, does not reorder the brackets and words around it.
    const QString storeName = QChar(0x2068) + printing::printLanguageName(storeLanguage) + QChar(0x2069);
    std::vector<LanguageEntry> entries { { QString(), l.printingLanguageStore(storeName) } };
    for (const char* code : kPrintLanguages) {
        const QString text = QString::fromLatin1(code);
        entries.push_back({ text, printing::printLanguageName(text) });
    }
    return entries;
}

SavedPrinter withPrintLanguage(const SavedPrinter& printer, const std::optional<QString>& code)
{
    // None and the empty code of the first language entry both clear the locale, so this function
    // does not store an empty one.
    if (!code || code->isEmpty()) {
        return printer.copyWith({ .clearLocale = true });
    }
    return printer.copyWith({ .locale = *code });
}

} // namespace tarlex::printer_settings
