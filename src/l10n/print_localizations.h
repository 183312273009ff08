#pragma once

#include "l10n/gen/app_localizations.h"

#include <QStringView>

namespace tarlex {

// The catalogue that a printed document (receipt, shift report, statement, kitchen ticket,
// test page, label) takes its captions from. It follows the print language, never the
// screen: a receipt for a German store reads "KOPIE" while the cashier works in Arabic.
// The printer's own print language wins when it has one, else the store's language; a code
// that is none of "ar", "ckb", "kmr", "en" and "de" (or no code at all) prints in Arabic, so
// a document always prints instead of failing over an odd setting.
AppLocalizations printLocalizations(QStringView printerLanguage, QStringView storeLanguage);

// The same for a document that has one language code only (a label's text language).
AppLocalizations printLocalizations(QStringView languageCode);

} // namespace tarlex
