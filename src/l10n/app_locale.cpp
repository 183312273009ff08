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
        {u"in", u"id"}, {u"iw", u"he"}, {u"ji", u"yi"}, {u"jw", u"jv"}, {u"mo", u"ro"},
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
    // bcp47Name() leaves out script and country where they are the language's defaults;
    // the full name keeps the country.
    return fromTag(locale.name());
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
    for (const QString* part : {&m_script, &m_country}) {
        if (!part->isEmpty()) {
            out.append(separator);
            out.append(*part);
        }
    }
    return out;
}

} // namespace tarlex
