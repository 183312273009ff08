#include "l10n/app_locale.h"

#include <QLocale>
#include <QStringList>

namespace tarlex {

namespace {

// Language codes that the registry has retired, with their replacements.
QString replaceDeprecatedLanguage(QString code)
{
    static const struct {
        const char16_t* old;
        const char16_t* current;
    } kReplaced[] = {
        { u"in", u"id" },
        { u"iw", u"he" },
        { u"ji", u"yi" },
        { u"jw", u"jv" },
        { u"mo", u"ro" },
    };
    for (const auto& r : kReplaced)
        if (code == QStringView(r.old))
            return QString::fromUtf16(r.current);
    return code;
}

bool isAlpha(QStringView s)
{
    for (QChar c : s)
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return false;
    return true;
}

bool isDigits(QStringView s)
{
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace

AppLocale::AppLocale(QString languageCode, QString scriptCode, QString countryCode)
    : m_language(replaceDeprecatedLanguage(std::move(languageCode)))
    , m_script(std::move(scriptCode))
    , m_country(std::move(countryCode))
{
}

AppLocale AppLocale::fromTag(QStringView tag)
{
    const QString normalized = tag.toString().replace(QChar(u'-'), QChar(u'_'));
    const QList<QStringView> parts = QStringView(normalized).split(QChar(u'_'));
    QString language = parts.value(0).toString();
    QString script;
    QString country;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QStringView p = parts[i];
        if (script.isEmpty() && country.isEmpty() && p.size() == 4 && isAlpha(p))
            script = p.toString();
        else if (country.isEmpty() && ((p.size() == 2 && isAlpha(p)) || (p.size() == 3 && isDigits(p))))
            country = p.toString();
        else
            break;
    }
    return AppLocale(std::move(language), std::move(script), std::move(country));
}

AppLocale AppLocale::fromQLocale(const QLocale& locale)
{
    // name() carries the country but never the script. Keep the script where it is not the
    // one the language is usually written in ("uz_Arab_AF", "sr_Latn_RS"): that is where the
    // direction depends on it. A language's usual script is left out, as in a plain tag.
    const AppLocale named = fromTag(locale.name());
    const bool usualScript = locale.script() == QLocale(locale.language()).script();
    return AppLocale(
        named.m_language, usualScript ? QString() : QLocale::scriptToCode(locale.script()), named.m_country);
}

QString AppLocale::toString() const
{
    return joined(QChar(u'_'));
}

QString AppLocale::toLanguageTag() const
{
    return joined(QChar(u'-'));
}

QString AppLocale::joined(QChar separator) const
{
    QString out = m_language;
    for (const QString* part : { &m_script, &m_country }) {
        if (!part->isEmpty()) {
            out.append(separator);
            out.append(*part);
        }
    }
    return out;
}

} // namespace tarlex
