/*
 * Finds the catalogue by climbing QObject parents, so objects that are not widgets work as
 * contexts too.
 */
#include "ui/catalogue.h"

#include "l10n/app_locale.h"
#include "l10n/l10n.h"

namespace tarlex::ui {

AppLocalizations catalogueOf(const QObject* context)
{
    // A null context skips the loop and gets English.
    for (const QObject* o = context; o != nullptr; o = o->parent()) {
        if (const auto* scope = o->findChild<const LocalizationScope*>(QString(), Qt::FindDirectChildrenOnly)) {
            return scope->catalogue();
        }
    }
    return lookupAppLocalizations(AppLocale::fromTag(u"en"));
}

} // namespace tarlex::ui
