#pragma once

#include "l10n/app_locale.h"
#include "l10n/gen/app_localizations.h"

#include <QString>

#include <memory>
#include <optional>

class QTranslator;

namespace tarlex {

// Loads one kind of resource for a locale. For each kind the first delegate in the installed
// order that supports the locale serves it. Loading is synchronous and never waits.
template <typename T> class LocalizationsDelegate {
public:
    virtual ~LocalizationsDelegate() = default;

    virtual bool isSupported(const AppLocale& locale) const = 0;
    virtual T load(const AppLocale& locale) const = 0;
    // Whether a rebuilt application should reload with this delegate instead of `old`.
    virtual bool shouldReload(const LocalizationsDelegate<T>& old) const = 0;
    // The name of the resource kind ("AppLocalizations").
    virtual QString resourceName() const = 0;
};

// The catalogue's delegate: the five languages, by language code.
class AppLocalizationsDelegate final : public LocalizationsDelegate<AppLocalizations> {
public:
    bool isSupported(const AppLocale& locale) const override;
    AppLocalizations load(const AppLocale& locale) const override;
    bool shouldReload(const LocalizationsDelegate<AppLocalizations>&) const override { return false; }
    QString resourceName() const override { return QStringLiteral("AppLocalizations"); }
};

// The catalogue's delegate as installed by the application root and the customer display.
const AppLocalizationsDelegate& appLocalizationsDelegate();

// Marker: loading it configures date and number formatting for the locale.
struct TarlexIntlSetup { };

class TarlexIntlDelegate final : public LocalizationsDelegate<TarlexIntlSetup> {
public:
    bool isSupported(const AppLocale&) const override { return true; }
    TarlexIntlSetup load(const AppLocale& locale) const override;
    bool shouldReload(const LocalizationsDelegate<TarlexIntlSetup>&) const override { return false; }
    QString resourceName() const override { return QStringLiteral("TarlexIntlSetup"); }
};

// Qt's own texts for its standard controls and dialogs (qtbase_<language>.qm, which also
// carries the layout direction), loaded into a translator for the application to install.
using QtStandardTexts = std::shared_ptr<QTranslator>;

// Where Qt's translations are installed (Debian: qt6-translations-l10n).
QString qtTranslationsDir();

class QtStandardTextsDelegate final : public LocalizationsDelegate<QtStandardTexts> {
public:
    explicit QtStandardTextsDelegate(QString translationsDir = qtTranslationsDir());

    // True when Qt ships texts for the locale's language.
    bool isSupported(const AppLocale& locale) const override;
    // A translator with the language's texts (null when the file cannot be read).
    QtStandardTexts load(const AppLocale& locale) const override;
    bool shouldReload(const LocalizationsDelegate<QtStandardTexts>&) const override { return false; }
    QString resourceName() const override { return QStringLiteral("QtStandardTexts"); }

private:
    QString m_dir;
};

// Serves Central and Northern Kurdish, which Qt has no texts for, with the wrapped delegate's
// Arabic resource. Installed after the delegate it wraps, so it only serves what that lacks.
template <typename T> class ArabicFallbackDelegate final : public LocalizationsDelegate<T> {
public:
    explicit ArabicFallbackDelegate(const LocalizationsDelegate<T>& wrapped)
        : m_wrapped(wrapped)
    {
    }

    bool isSupported(const AppLocale& locale) const override
    {
        return locale.languageCode() == u"ckb" || locale.languageCode() == u"kmr";
    }
    T load(const AppLocale&) const override { return m_wrapped.load(AppLocale(QStringLiteral("ar"))); }
    bool shouldReload(const LocalizationsDelegate<T>&) const override { return false; }
    QString resourceName() const override { return m_wrapped.resourceName(); }
    QString toString() const { return QStringLiteral("ArabicFallbackDelegate<") + m_wrapped.resourceName() + u'>'; }

    const LocalizationsDelegate<T>& wrapped() const { return m_wrapped; }

private:
    const LocalizationsDelegate<T>& m_wrapped;
};

// Loads the standard texts for an application language into `translator`: Qt's own file for
// the language, or the Arabic one for Central and Northern Kurdish. False when there is none.
bool loadQtStandardTexts(
    QTranslator& translator, const QString& languageCode, const QString& translationsDir = qtTranslationsDir());

// What the delegates load for one locale.
struct LocaleResources {
    std::optional<AppLocalizations> catalogue; // absent for a language the catalogue lacks
    std::optional<TarlexIntlSetup> intl;
    QtStandardTexts standardTexts; // null when no delegate serves the language
};

// The delegates in the order the application root and the customer-display window install
// them: the catalogue, date and number formatting, Qt's standard texts, and the Arabic
// fallback for those texts. (Qt has one kind of standard texts where other toolkits split
// them by control family, so there is one standard delegate and one fallback.)
class TarlexLocalizationDelegates {
public:
    explicit TarlexLocalizationDelegates(QString translationsDir = qtTranslationsDir());

    LocaleResources load(const AppLocale& locale) const;

    const AppLocalizationsDelegate& catalogue() const { return appLocalizationsDelegate(); }
    const TarlexIntlDelegate& intl() const { return m_intl; }
    const QtStandardTextsDelegate& standardTexts() const { return m_standardTexts; }
    const ArabicFallbackDelegate<QtStandardTexts>& standardTextsFallback() const { return m_standardTextsFallback; }

private:
    TarlexIntlDelegate m_intl;
    QtStandardTextsDelegate m_standardTexts;
    ArabicFallbackDelegate<QtStandardTexts> m_standardTextsFallback;
};

} // namespace tarlex
