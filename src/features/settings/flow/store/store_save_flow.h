#pragma once

// Saving the store's settings: a patch is cut to the columns that differ from the row on
// screen, written through the store repository, and in cloud mode a sync cycle is asked for
// once something changed.

#include "features/settings/state/settings_ports.h"

namespace tarlex::store_settings {

// Whether a save asks for a sync itself (`now`) or leaves it to a caller that writes more in
// the same transaction (`later`).
enum class SyncNudge { now, later };

class StoreSaveFlow {
public:
    explicit StoreSaveFlow(SettingsPorts ports);

    bool cloud() const { return m_ports.cloudMode(); }
    void nudgeSync() const { m_ports.nudgeSync(); }

    // Writes the columns of `patch` whose values differ from `current`; true when something
    // changed. Failures pass on.
    bool save(const StoresCompanion& patch, const StoreRow& current, SyncNudge nudge = SyncNudge::now) const;
    // The same for a patch that holds only what is to be written, as it stands.
    bool save(const StoresCompanion& patch, SyncNudge nudge = SyncNudge::now) const;

private:
    SettingsPorts m_ports;
};

} // namespace tarlex::store_settings
