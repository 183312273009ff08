#pragma once

#include <QAbstractListModel>

#include <algorithm>
#include <vector>

namespace tarlex::ui {

// The model of a painted list: the items the list shows, set whole. Setting the same items
// again changes nothing; any other set resets the model and starts a new generation, by which
// a view knows that the heights it measured are stale. A subclass adds its roles.
template <class Item> class ItemListModel : public QAbstractListModel {
public:
    void setItems(std::vector<Item> items)
    {
        if (items == m_items)
            return;
        beginResetModel();
        m_items = std::move(items);
        ++m_generation;
        endResetModel();
    }
    const std::vector<Item>& items() const { return m_items; }
    const Item* itemAt(int row) const
    {
        if (row < 0 || row >= int(m_items.size()))
            return nullptr;
        return &m_items[size_t(row)];
    }
    // Grows with every change of the rows, so that measures made before can be told apart.
    int generation() const { return m_generation; }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_items.size()); }

protected:
    explicit ItemListModel(QObject* parent)
        : QAbstractListModel(parent)
    {
    }

    // The first row whose item `matches`, -1 when none does.
    template <class Matches> int rowWhere(Matches matches) const
    {
        const auto found = std::find_if(m_items.begin(), m_items.end(), matches);
        return found == m_items.end() ? -1 : int(found - m_items.begin());
    }

private:
    std::vector<Item> m_items;
    int m_generation = 0;
};

} // namespace tarlex::ui
