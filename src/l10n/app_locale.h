#pragma once

#include <QString>
#include <QStringView>

class QLocale;

namespace tarlex {

// A locale as the localization rules see it: language code, optional script and country code.
// The language code is kept with deprecated codes replaced by their current ones ("iw" is
// reported as "he"), exactly as written otherwise (no case folding: the rules that want it
// lower-case do so themselves).
class AppLocale {
public:
    AppLocale() = default;
    explicit AppLocale(QString languageCode, QString scriptCode = {}, QString countryCode = {});

    // Reads a tag such as "de", "de_AT", "ku-IQ" or "sr-Latn-RS": a four-letter part is the
    // script, a two-letter or three-digit part the country; anything after those is ignored.
    static AppLocale fromTag(QStringView tag);
    static AppLocale fromQLocale(const QLocale& locale);

    const QString& languageCode() const { return m_language; }
    const QString& scriptCode() const { return m_script; }
    const QString& countryCode() const { return m_country; }

    // Language, script and country joined by underscores ("de_AT").
    QString toString() const;
    // Language, script and country joined by hyphens ("de-AT").
    QString toLanguageTag() const;

    friend bool operator==(const AppLocale&, const AppLocale&) = default;

private:
    QString joined(QChar separator) const;

    QString m_language;
    QString m_script;
    QString m_country;
};

} // namespace tarlex
