/*
 * Finds the texts for an object by walking up its parents to the nearest catalogue holder, whose
 * catalogue can be swapped while running.
 */
#include "l10n/l10n.h"

#include <stdexcept>

namespace tarlex {

LocalizationScope::LocalizationScope(AppLocalizations catalogue, QObject* owner)
    : QObject(owner)
    , m_catalogue(catalogue)
{
}

void LocalizationScope::setCatalogue(AppLocalizations catalogue)
{
    // Stored before the signal, so slots that read catalogue() during changed() get the new texts.
    m_catalogue = catalogue;
    Q_EMIT changed();
}

const AppLocalizations& l10n(const QObject* context)
{
    for (const QObject* o = context; o != nullptr; o = o->parent()) {
        if (const auto* scope = o->findChild<const LocalizationScope*>(QString(), Qt::FindDirectChildrenOnly))
            return scope->catalogue();
    }
    throw std::logic_error("No LocalizationScope above this object: it is not below the application root");
}

const AppLocalizations& AppLocalizations::of(const QObject* context)
{
    return l10n(context);
}

} // namespace tarlex
