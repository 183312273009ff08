#pragma once

#include "l10n/app_locale.h"

#include <QString>

namespace tarlex {

// The process-wide defaults of date and number formatting: the default formatting locale
// and, per formatting locale, whether native digits are used by default. Formatting code
// that is given no locale reads intlDefaultLocale(). Only configureTarlexIntl writes them,
// on the UI thread, each time the resources for a locale are loaded; the last one wins.
//
// Qt's QLocale is left alone on purpose: it has no switch for native digits and would write
// Arabic-Indic digits for Arabic, where the system shows ASCII digits in every language.
QString intlDefaultLocale();
bool intlUsesNativeDigits(const QString& formattingLocale);

// Sets native digits off for "ar", "en" and "de", makes intlLocaleFor(locale) the default
// formatting locale and returns it.
QString configureTarlexIntl(const AppLocale& locale);

} // namespace tarlex
