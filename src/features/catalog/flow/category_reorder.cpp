/*
 * Runs reorder mode on two pieces of state, an optional order and a saving flag: start fills the
 * order, move replaces it, and a finish that does not fail, or a cancel, empties it.
 */
#include "features/catalog/flow/category_reorder.h"

#include "features/catalog/state/catalog_groups_state.h"

namespace tarlex::catalog {

void CategoryReorder::start(const std::vector<CategoryRow>& shown)
{
    if (m_saving)
        return;
    m_order = categoryIds(shown);
}

void CategoryReorder::move(int index, int delta)
{
    if (!m_order || m_saving)
        return;
    m_order = movedOrder(*m_order, index, delta);
}

CategoryReorder::Finish CategoryReorder::finish(const std::vector<CategoryRow>& current, const Write& write)
{
    if (!m_order || m_saving)
        return Finish::ignored;
    // Compared with the current rows, not those at the start, so an entry moved down and back up
    // counts as unchanged.
    if (categoryIds(current) == *m_order) {
        m_order.reset();
        return Finish::unchanged;
    }
    // Set before the callback, so that a start, move or finish called from within it is turned
    // away.
    m_saving = true;
    try {
        write(*m_order);
    } catch (...) {
        m_saving = false;
        return Finish::failed;
    }
    m_saving = false;
    m_order.reset();
    return Finish::saved;
}

void CategoryReorder::cancel()
{
    m_order.reset();
    m_saving = false;
}

} // namespace tarlex::catalog
