#pragma once

// The words and tones of the updater's state, the same on every screen that shows it.

#include "l10n/gen/app_localizations.h"
#include "services/update/update_state.h"
#include "ui/controls/state_views.h"

#include <QString>

#include <optional>

namespace tarlex {

QString updateIssueText(const AppLocalizations& texts, UpdateIssue issue);
ui::StatusTone updateIssueTone(UpdateIssue issue);
// The action of a delivery that the program does not install itself; none for `inApp`
// (the caller then uses its own install label).
std::optional<QString> updateActionLabel(const AppLocalizations& texts, UpdateDelivery delivery);

} // namespace tarlex
