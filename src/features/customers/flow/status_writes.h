#pragma once

// The writes of the store's customer statuses, from the sheet that keeps them: adding one,
// renaming and recolouring, archiving and restoring, the default and the order. Each is one
// repository call with its checks; a refusal propagates as the repository's exception, which
// the sheet puts in words.

#include "features/customers/state/customer_ports.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tarlex::customers {

class CustomerStatusWrites {
public:
    explicit CustomerStatusWrites(CustomerPorts ports);

    // Archived statuses included.
    Watch<std::vector<CustomerStatusRow>> watchStatuses(WatchListener<std::vector<CustomerStatusRow>> listener) const;
    // Adds a status (no id) or changes the given name and colour of one; gives its id.
    QString save(const std::optional<QString>& colorKey, const std::optional<QString>& name,
        const std::optional<QString>& id = std::nullopt) const;
    void archive(const QString& id) const;
    void restore(const QString& id) const;
    void makeDefault(const QString& id) const;
    // Swaps the status with its neighbour (-1 up, +1 down).
    void move(const QString& id, int64_t step) const;

private:
    CustomerPorts m_ports;
};

} // namespace tarlex::customers
