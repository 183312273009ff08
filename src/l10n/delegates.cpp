/*
 * Finds and loads what a language needs: the catalogue's texts, the date and number formatting,
 * and Qt's own translation file. Callers ask a delegate whether it supports a locale and then have
 * it load; both steps for Qt's file go through one helper, where an empty path means there is
 * none. The bundle and the free function that fills a caller's translator both turn to Arabic for
 * the two Kurdish codes.
 */
#include "l10n/delegates.h"

#include "l10n/intl_defaults.h"

#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

namespace tarlex {

namespace {

// With "de" the result is the directory plus "/qtbase_de.qm", if that file exists. A code such as
// "pt_BR" is refused for its underscore. The disk is asked on each call.
QString standardTextsFile(const QString& dir, const QString& languageCode)
{
    // Only plain language codes name a file: nothing from outside reaches the path.
    for (QChar c : languageCode)
        if (!(c >= u'a' && c <= u'z') && !(c >= u'A' && c <= u'Z'))
            return QString();
    // An empty code passes the loop above, having no character to refuse, and would otherwise ask
    // for "qtbase_.qm".
    if (languageCode.isEmpty())
        return QString();
    const QString path = dir + QStringLiteral("/qtbase_") + languageCode + QStringLiteral(".qm");
    return QFileInfo::exists(path) ? path : QString();
}

} // namespace

bool AppLocalizationsDelegate::isSupported(const AppLocale& locale) const
{
    // Script and country do not count: "de_AT" is supported as soon as the list holds any "de"
    // entry. The comparison is case-sensitive.
    for (const AppLocale& l : AppLocalizations::supportedLocales())
        if (l.languageCode() == locale.languageCode())
            return true;
    return false;
}

AppLocalizations AppLocalizationsDelegate::load(const AppLocale& locale) const
{
    return lookupAppLocalizations(locale);
}

const AppLocalizationsDelegate& appLocalizationsDelegate()
{
    static const AppLocalizationsDelegate delegate;
    return delegate;
}

const AppLocalizationsDelegate& AppLocalizations::delegate()
{
    return appLocalizationsDelegate();
}

TarlexIntlSetup TarlexIntlDelegate::load(const AppLocale& locale) const
{
    configureTarlexIntl(locale);
    return TarlexIntlSetup {};
}

QString qtTranslationsDir()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

QtStandardTextsDelegate::QtStandardTextsDelegate(QString translationsDir)
    : m_dir(std::move(translationsDir))
{
}

bool QtStandardTextsDelegate::isSupported(const AppLocale& locale) const
{
    return !standardTextsFile(m_dir, locale.languageCode()).isEmpty();
}

QtStandardTexts QtStandardTextsDelegate::load(const AppLocale& locale) const
{
    // Looked up afresh, so a load without a prior isSupported, or after the file has gone, gives
    // null.
    const QString path = standardTextsFile(m_dir, locale.languageCode());
    if (path.isEmpty())
        return nullptr;
    auto translator = std::make_shared<QTranslator>();
    if (!translator->load(path))
        return nullptr;
    return translator;
}

bool loadQtStandardTexts(QTranslator& translator, const QString& languageCode, const QString& translationsDir)
{
    QString path = standardTextsFile(translationsDir, languageCode);
    // Arabic steps in only when the language's own file is missing, not when that file exists but
    // fails to load. Without any path the translator is left untouched.
    if (path.isEmpty() && (languageCode == u"ckb" || languageCode == u"kmr"))
        path = standardTextsFile(translationsDir, QStringLiteral("ar"));
    return !path.isEmpty() && translator.load(path);
}

// The fallback refers to the sibling member instead of copying it, so both search the same
// directory.
TarlexLocalizationDelegates::TarlexLocalizationDelegates(QString translationsDir)
    : m_standardTexts(std::move(translationsDir))
    , m_standardTextsFallback(m_standardTexts)
{
}

LocaleResources TarlexLocalizationDelegates::load(const AppLocale& locale) const
{
    LocaleResources out;
    if (catalogue().isSupported(locale))
        out.catalogue = catalogue().load(locale);
    if (m_intl.isSupported(locale))
        out.intl = m_intl.load(locale);
    // Support decides here, not success: if the first delegate finds a file but cannot read it,
    // the texts stay null and the fallback is not tried. For "ckb" without its own file, the
    // fallback loads "ar", which is null again if that file is missing too.
    if (m_standardTexts.isSupported(locale))
        out.standardTexts = m_standardTexts.load(locale);
    else if (m_standardTextsFallback.isSupported(locale))
        out.standardTexts = m_standardTextsFallback.load(locale);
    return out;
}

} // namespace tarlex
