#include "l10n/intl_defaults.h"

#include "l10n/locale_rules.h"

#include <QSet>

namespace tarlex {

namespace {

struct IntlState {
    QString defaultLocale = QStringLiteral("ar");
    // Locales whose native digits have not been switched off.
    QSet<QString> nativeDigitsOff;
};

IntlState& state()
{
    static IntlState s;
    return s;
}

} // namespace

QString intlDefaultLocale()
{
    return state().defaultLocale;
}

bool intlUsesNativeDigits(const QString& formattingLocale)
{
    // Before any configuration Arabic, like the formatting library, would use its own digits.
    return formattingLocale.startsWith(u"ar") && !state().nativeDigitsOff.contains(formattingLocale);
}

QString configureTarlexIntl(const AppLocale& locale)
{
    const QString formatting = intlLocaleFor(locale);
    for (const char* code : { "ar", "en", "de" })
        state().nativeDigitsOff.insert(QString::fromLatin1(code));
    state().defaultLocale = formatting;
    return formatting;
}

} // namespace tarlex
