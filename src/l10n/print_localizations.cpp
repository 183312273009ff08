#include "l10n/print_localizations.h"

#include "l10n/app_locale.h"

#include <array>

namespace tarlex {

AppLocalizations printLocalizations(QStringView printerLanguage, QStringView storeLanguage)
{
    return printLocalizations(printerLanguage.isEmpty() ? storeLanguage : printerLanguage);
}

AppLocalizations printLocalizations(QStringView languageCode)
{
    // Only the exact codes: the screen's lookup maps deprecated codes and throws on others,
    // a printed document must not.
    static constexpr std::array<const char16_t*, 5> printLanguages { u"ar", u"ckb", u"kmr", u"en", u"de" };
    for (const char16_t* code : printLanguages) {
        if (languageCode == QStringView(code))
            return lookupAppLocalizations(AppLocale(languageCode.toString()));
    }
    return AppLocalizationsAr();
}

} // namespace tarlex
