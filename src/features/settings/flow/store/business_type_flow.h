#pragma once

// Changing the store's business type from the settings: what the change would strand (open
// table bills, table changes waiting for the push), whether the store has products yet (a
// store without any gets the trade's usual categories unless the owner says no), and the
// change itself, which asks for a sync cycle in cloud mode.

#include "features/settings/state/settings_ports.h"

namespace tarlex::store_settings {

enum class BusinessTypeChange {
    changed,
    changedCloud,
    // The facts changed since they were read and now block the change: nothing was written.
    blocked,
};

class BusinessTypeFlow {
public:
    explicit BusinessTypeFlow(SettingsPorts ports);

    bool cloud() const { return m_ports.cloudMode(); }
    // Pending table changes count in cloud mode only.
    TypeChangeFacts facts() const { return m_ports.businessTypeFacts(cloud()); }
    bool storeHasProducts() const { return m_ports.storeHasProducts(); }
    // `languageCode` names the added categories. Failures other than a block pass on.
    BusinessTypeChange change(const QString& to, bool addCategories, const QString& languageCode) const;

private:
    SettingsPorts m_ports;
};

} // namespace tarlex::store_settings
