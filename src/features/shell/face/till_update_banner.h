#pragma once

// The band the till shows about the updater: while an update is downloaded, checked or
// installed, and, while no sale is open, an important or required update on offer with its
// install button. A normal update never interrupts the till.

#include "l10n/gen/app_localizations.h"
#include "services/update/update_state.h"
#include "ui/controls/state_views.h"

#include <functional>
#include <optional>

namespace tarlex {

// The banner's options for ui::AppBanner, or none. `install` runs when the offer's button is
// pressed (the till passes UpdateService::installNow).
std::optional<ui::AppBanner::Options> tillUpdateBanner(const AppLocalizations& texts,
    const std::optional<UpdateState>& state, bool cartEmpty, std::function<void()> install);

// The whole percent of a download's progress, 0 to 100; 0 while it is unknown.
int updateProgressPercent(std::optional<double> progress);

} // namespace tarlex
