/*
 * Both saves end in one write: the form given the current row first cuts the patch down, then the
 * other writes it and decides on the sync.
 */
#include "features/settings/flow/store/store_save_flow.h"

#include "data/sync/store_fields.h"

#include <utility>

namespace tarlex::store_settings {

StoreSaveFlow::StoreSaveFlow(SettingsPorts ports)
    : m_ports(std::move(ports))
{
}

bool StoreSaveFlow::save(const StoresCompanion& patch, const StoreRow& current, SyncNudge nudge) const
{
    return save(onlyStoreFieldsChangedFrom(patch, current), nudge);
}

bool StoreSaveFlow::save(const StoresCompanion& patch, SyncNudge nudge) const
{
    // Read once, so the write and the nudge go by the same mode.
    const bool inCloud = cloud();
    const QStringList changed = m_ports.updateStoreSettings(patch, inCloud);
    if (inCloud && nudge == SyncNudge::now && !changed.isEmpty())
        nudgeSync();
    return !changed.isEmpty();
}

} // namespace tarlex::store_settings
