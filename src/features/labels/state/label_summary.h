#pragma once

// The one-line summary of the label settings that the settings hub's labels tile shows.

#include "l10n/gen/app_localizations.h"
#include "platform/printing/labels/label_settings.h"

#include <QString>

namespace tarlex::labels {

// "TSPL", "ESC/POS" or "PDF".
QString languageShort(const AppLocalizations& l, LabelLanguage language);

// The short language and the label size, width first as the job has it: "TSPL · 50 × 30 mm" or "PDF · A4 · 3 × 8".
QString labelSummary(const AppLocalizations& l, const LabelSettings& settings);

} // namespace tarlex::labels
