/*
 * Saves the store's kitchen fields and the print stations in one transaction, then asks for a
 * single sync in cloud mode, and looks up products with a fixed result limit.
 */
#include "features/settings/flow/kitchen/kitchen_save_flow.h"

#include "features/settings/flow/store/store_save_flow.h"

#include <utility>

namespace tarlex::store_settings {

namespace {

constexpr int kSearchHits = 20;

} // namespace

KitchenSaveFlow::KitchenSaveFlow(SettingsPorts ports)
    : m_ports(std::move(ports))
{
}

bool KitchenSaveFlow::save(const KitchenSavePlan& plan, const StoreRow& current) const
{
    const bool inCloud = cloud();
    const StoreSaveFlow store(m_ports);
    const bool changed = m_ports.inTransaction([&] {
        bool any = store.save(plan.store, current, SyncNudge::later);
        // The call stands left of `|| any` so that every group is assigned; the other way round an
        // earlier change would skip it.
        for (const StationAssignment& group : plan.assignments)
            any = m_ports.assignPrintStation(group.choice, group.categoryIds, group.productIds) > 0 || any;
        return any;
    });
    if (inCloud && changed)
        m_ports.nudgeSync();
    return changed;
}

std::vector<ProductRow> KitchenSaveFlow::search(const QString& query) const
{
    return m_ports.searchProducts(query, kSearchHits);
}

} // namespace tarlex::store_settings
