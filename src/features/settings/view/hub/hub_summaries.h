#pragma once

// The short texts the settings index shows under its tiles: what each screen it leads to is
// set to now. Plain functions of the values the tiles read, so that the index stays a layout.

#include "app_state/preferences/preferences.h"
#include "core/rbac/store_features.h"
#include "services/sync/sync_status.h"
#include "ui/controls/state_views.h"
#include "ui/shell/display_sheets.h"

#include <QString>

#include <optional>
#include <vector>

namespace tarlex {
class AppLocalizations;
struct StoreRow;
struct MemberRow;
} // namespace tarlex

namespace tarlex::labels {
struct LabelSettings;
}

namespace tarlex::settings_hub {

// The switched-on features in the order customers, expenses, payroll joined with " · ";
// "All features off" when none is.
QString featuresSummary(const AppLocalizations& texts, const StoreFeatures& features);

// The print stations when kitchen printing is on, then pickup and delivery, joined with
// " · "; the stations joined with the list comma of the catalogue's writing direction. The
// hint when there is nothing to tell.
QString kitchenSummary(const AppLocalizations& texts, const StoreRow& store);

// "Like the device", "Light" or "Dark".
QString themeLabel(const AppLocalizations& texts, app_state::ThemeMode mode);
app_state::ThemeMode themeModeOf(shell::ThemeModeChoice choice);

// "Never" for 0 or less, else "After n minutes".
QString lockLabel(const AppLocalizations& texts, int minutes);
// 0, 5, 10 and 30 together with the current value, without duplicates, ascending.
std::vector<int> lockChoices(int current);

// The sync tile's line: the text, and the tone when it is shown coloured (none: plain).
struct SyncLine {
    QString text;
    std::optional<ui::StatusTone> tone;
    bool operator==(const SyncLine&) const = default;
};
// Before the first status: nothing pending, offline, not syncing.
SyncLine syncLineOf(const AppLocalizations& texts, const std::optional<SyncStatus>& status);

// The own-PIN tile: "Change my PIN" while the member row is unknown or has a PIN, else
// "Set my PIN" with the reason it has none.
struct OwnPinTexts {
    QString title;
    QString subtitle;
    bool operator==(const OwnPinTexts&) const = default;
};
OwnPinTexts ownPinTexts(const AppLocalizations& texts, const std::optional<MemberRow>& member);

// The label settings' summary under the labels tile: the printer language and the label size
// (the tile shows its hint while the settings are loading).
QString hubLabelSummary(const AppLocalizations& texts, const labels::LabelSettings& settings);

} // namespace tarlex::settings_hub
