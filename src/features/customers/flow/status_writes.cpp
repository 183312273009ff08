/*
 * Forwards each status change to a single port call and holds no state but the ports, so
 * exceptions reach the caller unchanged.
 */
#include "features/customers/flow/status_writes.h"

#include <utility>

namespace tarlex::customers {

CustomerStatusWrites::CustomerStatusWrites(CustomerPorts ports)
    : m_ports(std::move(ports))
{
}

Watch<std::vector<CustomerStatusRow>> CustomerStatusWrites::watchStatuses(
    WatchListener<std::vector<CustomerStatusRow>> listener) const
{
    // The Watch goes to the caller; no copy is kept here.
    return m_ports.watchStatuses(std::move(listener));
}

QString CustomerStatusWrites::save(
    const std::optional<QString>& colorKey, const std::optional<QString>& name, const std::optional<QString>& id) const
{
    return m_ports.saveStatus(colorKey, name, id);
}

void CustomerStatusWrites::archive(const QString& id) const
{
    // Archiving and restoring share one port, told apart by this flag: true archives, false
    // restores.
    m_ports.archiveStatus(id, true);
}

void CustomerStatusWrites::restore(const QString& id) const
{
    m_ports.archiveStatus(id, false);
}

void CustomerStatusWrites::makeDefault(const QString& id) const
{
    m_ports.setDefaultStatus(id);
}

void CustomerStatusWrites::move(const QString& id, int64_t step) const
{
    m_ports.moveStatus(id, step);
}

} // namespace tarlex::customers
