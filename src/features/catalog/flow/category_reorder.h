#pragma once

// Reorder mode of the categories screen: the order list the user moves entries in, and the
// finish that writes it. A write that fails leaves the mode usable with the moved order, so
// that the user can try again or leave; nothing is written when the order did not change.

#include "data/db/generated/catalog_tables.g.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace tarlex::catalog {

class CategoryReorder {
public:
    using Write = std::function<void(const std::vector<QString>&)>;
    enum class Finish { ignored, unchanged, saved, failed };

    bool active() const { return m_order.has_value(); }
    bool saving() const { return m_saving; }
    // Present exactly in reorder mode.
    const std::optional<std::vector<QString>>& order() const { return m_order; }

    // Enters reorder mode with the categories as shown.
    void start(const std::vector<CategoryRow>& shown);
    // Moves the entry at `index` by `delta`; nothing outside the list or while saving.
    void move(int index, int delta);
    // With the categories as the stream shows them now: nothing without an order or while a
    // save runs; leaves the mode without writing when the order is theirs already; otherwise
    // writes the order and leaves the mode, or stays in it when the write fails.
    Finish finish(const std::vector<CategoryRow>& current, const Write& write);
    // Leaves the mode without writing.
    void cancel();

private:
    std::optional<std::vector<QString>> m_order;
    bool m_saving = false;
};

} // namespace tarlex::catalog
