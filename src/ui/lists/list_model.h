#pragma once

// The item model of a list whose rows are set whole: the screen hands it all its rows of a
// value type each time they change, and the model turns the new rows into the smallest change
// a view can follow. Rows are told apart by a key (their record's id): rows whose key is gone
// are removed, new keys are put in at their place, kept rows that moved are moved, and kept
// rows whose value differs are reported in place; so a view keeps its current row, its
// selection and its scroll position over a change. Without a key any other set of rows resets
// the model. What a row shows under a role comes from a function of its value.

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <concepts>
#include <functional>
#include <utility>
#include <vector>

namespace tarlex::ui {

template <class T> class ListModel final : public QAbstractListModel {
public:
    // What a row shows under `role`; an invalid value for a role it does not have.
    using Roles = std::function<QVariant(const T& item, int role)>;
    // What names a row over its changes of value (its record's id).
    using Key = std::function<QString(const T& item)>;
    // Whether two values of the same row look the same (operator== by default).
    using Same = std::function<bool(const T& before, const T& after)>;

    explicit ListModel(Roles roles, Key key = {}, QObject* parent = nullptr)
        : QAbstractListModel(parent)
        , m_roles(std::move(roles))
        , m_key(std::move(key))
    {
        if constexpr (std::equality_comparable<T>)
            m_same = [](const T& a, const T& b) { return a == b; };
    }

    void setSame(Same same) { m_same = std::move(same); }
    // What the rows show and what names them, for another model of the same rows.
    const Roles& rolesOf() const { return m_roles; }
    const Key& keyOf() const { return m_key; }
    // Kept rows that change their order reset the model rather than move (for a view that
    // animates rows coming and going but has no motion for a row moving).
    void setResetsOnReorder(bool resets) { m_resetsOnReorder = resets; }

    // The new rows, as the smallest change (see above).
    void setRows(std::vector<T> rows)
    {
        if (!m_key || !uniqueKeys(rows) || (m_resetsOnReorder && reordered(rows))) {
            if (sameRows(rows))
                return;
            resetRows(std::move(rows));
            return;
        }
        removeGone(rows);
        moveKept(rows);
        // The kept rows now stand in the new order, before any new one: a new row is one whose
        // key none of them has (a look-up per row, so that thousands of rows cost no square).
        const QSet<QString> kept = keysNow();
        std::vector<int> changed;
        for (int row = 0; row < int(rows.size()); ++row) {
            if (row < int(m_rows.size()) && m_key(m_rows[size_t(row)]) == m_key(rows[size_t(row)])) {
                if (!same(m_rows[size_t(row)], rows[size_t(row)])) {
                    m_rows[size_t(row)] = std::move(rows[size_t(row)]);
                    changed.push_back(row);
                }
                continue;
            }
            // New rows standing together come in as one insertion.
            int last = row;
            while (last + 1 < int(rows.size()) && !kept.contains(m_key(rows[size_t(last + 1)])))
                ++last;
            beginInsertRows(QModelIndex(), row, last);
            m_rows.insert(m_rows.begin() + row, std::make_move_iterator(rows.begin() + row),
                std::make_move_iterator(rows.begin() + last + 1));
            ++m_generation;
            endInsertRows();
            row = last;
        }
        if (!changed.empty())
            ++m_generation;
        announceRows(changed);
    }
    // The new rows as a new list (another cart, another search): always a reset.
    void resetRows(std::vector<T> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        ++m_generation;
        endResetModel();
    }

    const std::vector<T>& rows() const { return m_rows; }
    const T* itemAt(int row) const { return row >= 0 && row < int(m_rows.size()) ? &m_rows[size_t(row)] : nullptr; }
    // The row of the key, -1 when none has it.
    int rowOf(const QString& key) const { return m_key ? findKey(key, 0) : -1; }
    // The first row whose item `matches`, -1 when none does.
    template <class Matches> int rowWhere(Matches matches) const
    {
        const auto found = std::find_if(m_rows.begin(), m_rows.end(), matches);
        return found == m_rows.end() ? -1 : int(found - m_rows.begin());
    }
    // Grows with every change of the rows, so that measures made before can be told apart.
    int generation() const { return m_generation; }

    // The rows whose look depends on more than their value (a mode of the screen) changed.
    void announceAll(const QList<int>& roles = {})
    {
        if (m_rows.empty())
            return;
        ++m_generation;
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), roles);
    }
    void announceRows(const std::vector<int>& rows, const QList<int>& roles = {})
    {
        int first = -1;
        int last = -1;
        const auto flush = [&] {
            if (first >= 0)
                Q_EMIT dataChanged(index(first), index(last), roles);
        };
        for (const int row : rows) {
            if (row < 0 || row >= int(m_rows.size()))
                continue;
            if (first >= 0 && row == last + 1) {
                last = row;
                continue;
            }
            flush();
            first = last = row;
        }
        flush();
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        const T* item = index.isValid() && index.column() == 0 ? itemAt(index.row()) : nullptr;
        return item && m_roles ? m_roles(*item, role) : QVariant();
    }

private:
    bool same(const T& a, const T& b) const { return m_same && m_same(a, b); }
    bool sameRows(const std::vector<T>& rows) const
    {
        return rows.size() == m_rows.size()
            && std::equal(
                rows.begin(), rows.end(), m_rows.begin(), [this](const T& a, const T& b) { return same(a, b); });
    }
    // Whether the rows both hold stand in another order in `next`.
    bool reordered(const std::vector<T>& next) const
    {
        QHash<QString, int> before;
        for (int row = 0; row < int(m_rows.size()); ++row)
            before.insert(m_key(m_rows[size_t(row)]), row);
        int last = -1;
        for (const T& row : next) {
            const auto at = before.constFind(m_key(row));
            if (at == before.constEnd())
                continue;
            if (*at < last)
                return true;
            last = *at;
        }
        return false;
    }
    bool uniqueKeys(const std::vector<T>& rows) const
    {
        QSet<QString> keys;
        keys.reserve(qsizetype(rows.size()));
        for (const T& row : rows)
            keys.insert(m_key(row));
        return keys.size() == qsizetype(rows.size());
    }
    QSet<QString> keysNow() const
    {
        QSet<QString> keys;
        keys.reserve(qsizetype(m_rows.size()));
        for (const T& row : m_rows)
            keys.insert(m_key(row));
        return keys;
    }
    int findKey(const QString& key, int from) const
    {
        for (int row = std::max(0, from); row < int(m_rows.size()); ++row) {
            if (m_key(m_rows[size_t(row)]) == key)
                return row;
        }
        return -1;
    }
    // Removes the rows whose key `next` no longer holds, neighbouring rows together.
    void removeGone(const std::vector<T>& next)
    {
        QSet<QString> kept;
        kept.reserve(qsizetype(next.size()));
        for (const T& row : next)
            kept.insert(m_key(row));
        int row = int(m_rows.size()) - 1;
        while (row >= 0) {
            if (kept.contains(m_key(m_rows[size_t(row)]))) {
                --row;
                continue;
            }
            int first = row;
            while (first > 0 && !kept.contains(m_key(m_rows[size_t(first - 1)])))
                --first;
            beginRemoveRows(QModelIndex(), first, row);
            m_rows.erase(m_rows.begin() + first, m_rows.begin() + row + 1);
            ++m_generation;
            endRemoveRows();
            row = first - 1;
        }
    }

    // Puts the kept rows in the order of `next`: the longest run of them already in order
    // stays, each other row moves once, to just after the kept row it follows in `next`.
    void moveKept(const std::vector<T>& next)
    {
        QHash<QString, int> order;
        std::vector<QString> keptOrder;
        const QSet<QString> present = keysNow();
        for (const T& row : next) {
            const QString key = m_key(row);
            if (present.contains(key)) {
                order.insert(key, int(keptOrder.size()));
                keptOrder.push_back(key);
            }
        }
        std::vector<int> targets;
        for (const T& row : m_rows)
            targets.push_back(order.value(m_key(row)));
        const std::vector<bool> stays = longestRising(targets);
        QSet<QString> staying;
        for (size_t row = 0; row < m_rows.size(); ++row) {
            if (stays[row])
                staying.insert(m_key(m_rows[row]));
        }
        for (size_t at = 0; at < keptOrder.size(); ++at) {
            if (staying.contains(keptOrder[at]))
                continue;
            const int from = findKey(keptOrder[at], 0);
            const int to = at == 0 ? 0 : findKey(keptOrder[at - 1], 0) + 1;
            if (to == from || to == from + 1)
                continue;
            beginMoveRows(QModelIndex(), from, from, QModelIndex(), to);
            T moving = std::move(m_rows[size_t(from)]);
            m_rows.erase(m_rows.begin() + from);
            m_rows.insert(m_rows.begin() + (to > from ? to - 1 : to), std::move(moving));
            ++m_generation;
            endMoveRows();
        }
    }
    // Which of `values` make up one longest strictly rising run of them.
    static std::vector<bool> longestRising(const std::vector<int>& values)
    {
        std::vector<int> tails; // the index ending the best run of each length
        std::vector<int> previous(values.size(), -1);
        for (int i = 0; i < int(values.size()); ++i) {
            const auto at = std::lower_bound(tails.begin(), tails.end(), values[size_t(i)],
                [&values](int index, int value) { return values[size_t(index)] < value; });
            if (at != tails.begin())
                previous[size_t(i)] = *(at - 1);
            if (at == tails.end())
                tails.push_back(i);
            else
                *at = i;
        }
        std::vector<bool> in(values.size(), false);
        for (int i = tails.empty() ? -1 : tails.back(); i >= 0; i = previous[size_t(i)])
            in[size_t(i)] = true;
        return in;
    }

    Roles m_roles;
    Key m_key;
    Same m_same;
    bool m_resetsOnReorder = false;
    std::vector<T> m_rows;
    int m_generation = 0;
};

} // namespace tarlex::ui
