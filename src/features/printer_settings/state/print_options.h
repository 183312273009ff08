#pragma once

// What the option sections offer for one printer: the papers it can take and their hints,
// whether it cuts by command, the feed amounts and the receipt languages.

#include "l10n/gen/app_localizations.h"
#include "platform/printing/printer_settings.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace tarlex::printer_settings {

// A receipt printer driven with ESC/POS bytes: it cuts and feeds by command.
bool cutsByCommand(const printing::SavedPrinter& printer);

// An A4 printer takes A4 and A5; a receipt printer the two rolls, and sheets too unless it is
// driven with ESC/POS.
std::vector<printing::PaperSize> offeredPapers(bool escPos, bool a4);
QString paperLabel(const AppLocalizations& l, printing::PaperSize paper);
// The hint of the current paper with the printer's note appended.
QString paperHint(const AppLocalizations& l, printing::PaperSize paper, bool escPos, bool a4);

inline constexpr std::array<int, 3> kFeedAmounts { 2, 4, 8 };

inline constexpr int kMinCopies = 1;
inline constexpr int kMaxCopies = 3;

struct LanguageEntry {
    QString code; // empty: the store's language
    QString text;

    friend bool operator==(const LanguageEntry&, const LanguageEntry&) = default;
};

inline constexpr std::array<const char*, 5> kPrintLanguages { "ar", "ckb", "kmr", "en", "de" };

// "Same as the store (…)" with the store language's own name set apart in its own
// direction, then the five print languages by their own names.
std::vector<LanguageEntry> printLanguageEntries(const AppLocalizations& l, const QString& storeLanguage);
// The printer with the chosen language; empty or none clears it (the store's language).
printing::SavedPrinter withPrintLanguage(const printing::SavedPrinter& printer, const std::optional<QString>& code);

} // namespace tarlex::printer_settings
