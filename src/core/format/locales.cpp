/*
 * Cuts a locale tag down to its language; the right-to-left test compares exactly and so needs
 * that result, as "ar-IQ" or "AR" gives false.
 */
#include "core/format/locales.h"

namespace tarlex {

QString languageOf(const QString& localeTag)
{
    qsizetype end = 0;
    while (end < localeTag.size() && localeTag.at(end) != QLatin1Char('-') && localeTag.at(end) != QLatin1Char('_'))
        ++end;
    return localeTag.left(end).toLower();
}

bool isRtlLocale(const QString& languageCode)
{
    return languageCode == QLatin1String("ar") || languageCode == QLatin1String("ckb")
        || languageCode == QLatin1String("kmr");
}

} // namespace tarlex
