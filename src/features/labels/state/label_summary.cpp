/*
 * Puts the label settings into one localized line: the size text comes from the sheet when one is
 * set, otherwise from the width and height in millimetres, and is then joined with the short
 * language name.
 */
#include "features/labels/state/label_summary.h"

#include "core/labels/label_units.h"

namespace tarlex::labels {

QString languageShort(const AppLocalizations& l, LabelLanguage language)
{
    switch (language) {
    case LabelLanguage::tspl:
        return l.labelsLangShortTspl();
    case LabelLanguage::escpos:
        return l.labelsLangShortEscpos();
    case LabelLanguage::pdf:
        // Leaves the switch for the return below, which so also covers a value outside the enum.
        break;
    }
    return l.labelsLangShortPdf();
}

QString labelSummary(const AppLocalizations& l, const LabelSettings& settings)
{
    QString size;
    if (!settings.sheet)
        size = l.labelsSizeMm(mmText(settings.widthMm), mmText(settings.heightMm));
    else if (*settings.sheet == LabelSheet::a4_3x8)
        size = l.labelsSheet3x8();
    else
        size = l.labelsSheet4x10();
    return l.labelsTileValue(size, languageShort(l, settings.language));
}

} // namespace tarlex::labels
