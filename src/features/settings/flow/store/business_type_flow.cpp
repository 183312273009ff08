/*
 * Changes the business type and turns a block raised during the write into a result, returned
 * before any sync is asked for. The mode is read once, so the write and the answer agree.
 */
#include "features/settings/flow/store/business_type_flow.h"

#include "data/repositories/business_type_repository.h"

#include <utility>

namespace tarlex::store_settings {

BusinessTypeFlow::BusinessTypeFlow(SettingsPorts ports)
    : m_ports(std::move(ports))
{
}

BusinessTypeChange BusinessTypeFlow::change(const QString& to, bool addCategories, const QString& languageCode) const
{
    const bool inCloud = cloud();
    try {
        m_ports.changeBusinessType(to, addCategories, languageCode, inCloud);
    } catch (const BusinessTypeBlockedException&) {
        return BusinessTypeChange::blocked;
    }
    if (!inCloud)
        return BusinessTypeChange::changed;
    m_ports.nudgeSync();
    return BusinessTypeChange::changedCloud;
}

} // namespace tarlex::store_settings
