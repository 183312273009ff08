/*
 * Maps a locale to an application language, a writing direction, a display name and a formatting
 * locale. Language codes pass through lowerLanguage() before the table lookups, so "DE" and "de"
 * give the same answer. The static tables are built once and then only read.
 */
#include "l10n/locale_rules.h"

namespace tarlex {

namespace {

QString lowerLanguage(const AppLocale& locale)
{
    return locale.languageCode().toLower();
}

// Taking the array by reference lets N be deduced, so the loop covers a table of any length. The
// comparison is case-sensitive.
template <std::size_t N> bool isOneOf(const QString& value, const char16_t* const (&set)[N])
{
    for (const char16_t* s : set)
        if (value == QStringView(s))
            return true;
    return false;
}

} // namespace

const QList<AppLocale>& tarlexSupportedLocales()
{
    // Static, so the returned reference stays valid after the call.
    static const QList<AppLocale> locales { AppLocale(QStringLiteral("ar")), AppLocale(QStringLiteral("ckb")),
        AppLocale(QStringLiteral("kmr")), AppLocale(QStringLiteral("en")), AppLocale(QStringLiteral("de")) };
    return locales;
}

std::optional<QString> appLanguageOf(const AppLocale& locale)
{
    const QString code = lowerLanguage(locale);
    if (code == u"ku")
        return QStringLiteral("ckb");
    static const char16_t* const kLanguages[] = { u"ar", u"ckb", u"kmr", u"en", u"de" };
    if (isOneOf(code, kLanguages))
        return code;
    return std::nullopt;
}

AppLocale resolveTarlexLocale(const std::optional<QList<AppLocale>>& preferred, const QList<AppLocale>& supported)
{
    if (preferred) {
        for (const AppLocale& candidate : *preferred) {
            // With preferred fr, ku and all five languages supported, fr has no application
            // language and is skipped, ku becomes "ckb", and the supported ckb entry is returned.
            const std::optional<QString> language = appLanguageOf(candidate);
            if (!language)
                continue;
            // The order of preference decides, not the order of the supported list. Supported
            // codes are compared as they stand, without lower-casing.
            for (const AppLocale& s : supported)
                if (s.languageCode() == *language)
                    return s;
        }
    }
    // Reached when the preferred list is absent, empty or without a match.
    for (const AppLocale& s : supported)
        if (s.languageCode() == u"ar")
            return s;
    if (!supported.isEmpty())
        return supported.first();
    return AppLocale(QStringLiteral("ar"));
}

AppLocale tarlexLocaleListResolution(
    const std::optional<QList<AppLocale>>& preferred, const QList<AppLocale>& supported)
{
    return resolveTarlexLocale(preferred, supported);
}

bool isRtlLocale(const AppLocale& locale)
{
    // A script overrides the language: "ar" with script "Latn" is left to right, although "ar" is
    // in the language table below.
    if (!locale.scriptCode().isEmpty()) {
        static const char16_t* const kScripts[] = { u"Arab", u"Hebr", u"Thaa", u"Syrc", u"Nkoo", u"Adlm", u"Rohg" };
        return isOneOf(locale.scriptCode(), kScripts);
    }
    static const char16_t* const kLanguages[]
        = { u"ar", u"ckb", u"kmr", u"fa", u"he", u"iw", u"ps", u"sd", u"ug", u"ur", u"yi", u"dv" };
    return isOneOf(lowerLanguage(locale), kLanguages);
}

QString localeNativeName(const AppLocale& locale)
{
    const QString code = lowerLanguage(locale);
    if (code == u"ar")
        return QStringLiteral("العربية");
    if (code == u"ckb")
        return QStringLiteral("کوردی (سۆرانی)");
    if (code == u"kmr")
        return QStringLiteral("کوردی (بادینی)");
    if (code == u"en")
        return QStringLiteral("English");
    if (code == u"de")
        return QStringLiteral("Deutsch");
    return locale.toLanguageTag();
}

QString intlLocaleFor(const AppLocale& locale)
{
    const QString code = lowerLanguage(locale);
    if (code == u"en" || code == u"de")
        return code;
    // Unknown languages end here too, so "fr" formats as "ar".
    return QStringLiteral("ar");
}

} // namespace tarlex
