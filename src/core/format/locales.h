#pragma once

#include <QString>

namespace tarlex {

// The language of a locale tag: the text before the first "-" or "_", lower-cased
// ("ar-IQ" -> "ar", "de_DE" -> "de", "" -> "").
QString languageOf(const QString& localeTag);

// True exactly for the right-to-left languages "ar", "ckb" and "kmr".
bool isRtlLocale(const QString& languageCode);

} // namespace tarlex
