#pragma once

#include "l10n/gen/app_localizations.h"

class QObject;

namespace tarlex::ui {

// The catalogue of the nearest localization scope above `context`; the English one for a
// control shown outside the application root (a test, a lone preview), where a missing
// scope is no error.
AppLocalizations catalogueOf(const QObject* context);

} // namespace tarlex::ui
