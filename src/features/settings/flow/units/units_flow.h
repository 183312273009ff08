#pragma once

// Switching a unit on or off for the store: a built-in unit by its key, a custom unit by its
// id. The repository refuses with a code (the last active unit, a unit in use) that the
// screen words; any other failure is logged and worded as the generic error.

#include "features/settings/state/settings_ports.h"

namespace tarlex::store_settings {

struct UnitSwitch {
    enum class Outcome { written, refused, failed };
    Outcome outcome = Outcome::written;
    // The repository's refusal code when `refused`.
    QString code;
};

class UnitsFlow {
public:
    explicit UnitsFlow(SettingsPorts ports);

    UnitSwitch setActive(const QString& keyOrId, bool active) const;

private:
    SettingsPorts m_ports;
};

} // namespace tarlex::store_settings
