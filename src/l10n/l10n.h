#pragma once

#include "l10n/gen/app_localizations.h"

#include <QObject>

namespace tarlex {

// The catalogue that a part of the object tree reads its texts from. The application root
// and the customer-display window each own one (as a child object); a change of language
// replaces the catalogue and emits changed(), so that the screens below rebuild their texts.
class LocalizationScope final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LocalizationScope)

public:
    LocalizationScope(AppLocalizations catalogue, QObject* owner);

    const AppLocalizations& catalogue() const { return m_catalogue; }
    void setCatalogue(AppLocalizations catalogue);

Q_SIGNALS:
    void changed();

private:
    AppLocalizations m_catalogue;
};

// The catalogue of the nearest scope at or above the context: the scope is a direct child of
// the context or of one of its ancestors. Throws std::logic_error when there is none, which
// is a programming error (every screen lives below the application root).
const AppLocalizations& l10n(const QObject* context);

} // namespace tarlex
