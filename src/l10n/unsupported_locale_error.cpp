/*
 * Builds one error text from the catalogue's name and the locale, then keeps it twice: as the
 * UTF-8 text behind what() and as the QString that message() returns.
 */
#include "l10n/unsupported_locale_error.h"

#include "l10n/app_locale.h"

namespace tarlex {

namespace {

QString unsupportedLocaleMessage(const QString& catalogueName, const AppLocale& locale)
{
    return catalogueName + QStringLiteral(".delegate failed to load unsupported locale \"") + locale.toString()
        + QStringLiteral("\". This is likely an issue with the localizations generation tool. "
                         "Please file an issue on GitHub with a reproducible sample app and the "
                         "gen_l10n configuration that was used.");
}

} // namespace

UnsupportedLocaleError::UnsupportedLocaleError(const QString& catalogueName, const AppLocale& locale)
    : UnsupportedLocaleError(unsupportedLocaleMessage(catalogueName, locale))
{
}

// The base class is initialised first and takes its own converted copy, so moving the text into
// m_message afterwards loses nothing.
UnsupportedLocaleError::UnsupportedLocaleError(QString message)
    : std::runtime_error(message.toStdString())
    , m_message(std::move(message))
{
}

} // namespace tarlex
