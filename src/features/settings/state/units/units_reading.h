#pragma once

// What the units screen reads: whether the member may change units, the store's units and
// how many products use each, and from them and the profile's units the two lists it shows.

#include "app_state/session/app_session.h"
#include "app_state/session/store_context.h"
#include "data/providers/store_unit_providers.h"
#include "data/providers/unit_providers.h"
#include "features/settings/state/units/units_view.h"
#include "l10n/gen/app_localizations.h"

#include <optional>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::store_settings {

struct UnitsReading {
    enum class Status { forbidden, failed, loading, ready };
    Status status = Status::loading;
    std::vector<StoreUnitRow> rows;
    QHash<QString, int64_t> usage;
    // The lists as far as the rows and counts have arrived (none yet: empty).
    UnitSections sections;
};

// The providers the screen follows, handed to anything with a `watch` of them.
template <class Watcher> void watchUnitsReads(Watcher& watcher)
{
    watcher.watch(app_state::sessionProvider);
    watcher.watch(storeUnitsProvider);
    watcher.watch(unitUsageCountsProvider);
    watcher.watch(app_state::storeProfileProvider);
}

UnitsReading readUnits(state::ProviderContainer& container);
// Reads the units and their counts again after a failed read.
void retryUnitsRead(state::ProviderContainer& container);
// A store's own unit by its id; none for a built-in key.
std::optional<StoreUnitRow> customUnitRow(state::ProviderContainer& container, const QString& id);
// The unit's full name as the screen shows it.
QString unitLabelIn(state::ProviderContainer& container, const AppLocalizations& l, const QString& key);

} // namespace tarlex::store_settings
