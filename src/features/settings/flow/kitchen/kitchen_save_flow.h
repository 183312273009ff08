#pragma once

// The kitchen settings' save and product search. The store's kitchen fields and the station
// of every category and product are one change: a failure half-way leaves neither in place,
// and a sync cycle is asked for once, after the whole change, in cloud mode.

#include "features/settings/state/kitchen/kitchen_edit.h"
#include "features/settings/state/settings_ports.h"

namespace tarlex::store_settings {

class KitchenSaveFlow {
public:
    explicit KitchenSaveFlow(SettingsPorts ports);

    bool cloud() const { return m_ports.cloudMode(); }
    // Writes `plan` against the store row `current`; true when anything changed. Failures
    // pass on with nothing written.
    bool save(const KitchenSavePlan& plan, const StoreRow& current) const;
    // The first products whose name or code holds `query`, inactive ones too.
    std::vector<ProductRow> search(const QString& query) const;

private:
    SettingsPorts m_ports;
};

} // namespace tarlex::store_settings
