#pragma once

#include "l10n/app_locale.h"

#include <QList>
#include <QString>

#include <optional>

namespace tarlex {

// The application's languages as handed to the window system, Arabic first: ar, ckb, kmr,
// en, de (the catalogue's own list, AppLocalizations::supportedLocales, is sorted instead).
const QList<AppLocale>& tarlexSupportedLocales();

// The application language a locale stands for ("ku" counts as Central Kurdish), compared
// lower-cased; no value for any other language.
std::optional<QString> appLanguageOf(const AppLocale& locale);

// The locale the application runs in: the first preferred locale whose application language
// is among the supported ones (as that supported locale), else the supported Arabic locale,
// else the first supported one, else plain Arabic. An absent list counts as empty.
AppLocale resolveTarlexLocale(const std::optional<QList<AppLocale>>& preferred, const QList<AppLocale>& supported);
// The hook installed as the locale list resolution; same as resolveTarlexLocale.
AppLocale tarlexLocaleListResolution(
    const std::optional<QList<AppLocale>>& preferred, const QList<AppLocale>& supported);

// Right to left: by the script when the locale names one, otherwise by the language.
bool isRtlLocale(const AppLocale& locale);

// The language's name in its own script for the five languages, the language tag otherwise.
QString localeNativeName(const AppLocale& locale);

// The locale that dates and numbers are formatted in: "en", "de", or "ar" for every other
// language (Central and Northern Kurdish included).
QString intlLocaleFor(const AppLocale& locale);

} // namespace tarlex
