#include "ui/lists/paged_list_model.h"

#include <algorithm>

namespace tarlex::ui {

RowRanges rowRangesOf(std::vector<int> rows)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    RowRanges ranges;
    for (const int row : rows) {
        if (!ranges.empty() && ranges.back().second == row - 1)
            ranges.back().second = row;
        else
            ranges.emplace_back(row, row);
    }
    return ranges;
}

PagedListModel::PagedListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

int PagedListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_count;
}

bool PagedListModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_started && m_hasMore && !m_loadingMore && !m_requested;
}

void PagedListModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    // Marked first: a provider may answer before requestMore returns.
    m_requested = true;
    ++m_pageRequests;
    if (m_changing) {
        // Asked while the rows change (by a view answering the change): a provider that answers
        // at once would change the rows inside that change, so the page is asked for after it.
        QMetaObject::invokeMethod(
            this, [this] { requestMore(); }, Qt::QueuedConnection);
        return;
    }
    requestMore();
}

void PagedListModel::applyListing(const Listing& next, const RowRanges& changed, const std::function<void()>& commit)
{
    const int count = int(std::max<int64_t>(0, next.count));
    const auto take = [&] {
        commit();
        m_count = count;
        m_identity = next.identity;
        m_hasMore = next.hasMore;
        m_loadingMore = next.loadingMore;
        m_requested = false;
    };
    const ChangeScope changing(m_changing);
    if (!m_started || next.identity != m_identity) {
        m_started = true;
        beginResetModel();
        take();
        endResetModel();
        return;
    }
    const int before = m_count;
    if (count > before) {
        beginInsertRows(QModelIndex(), before, count - 1);
        take();
        endInsertRows();
    } else if (count < before) {
        beginRemoveRows(QModelIndex(), count, before - 1);
        take();
        endRemoveRows();
    } else {
        take();
    }
    RowRanges kept;
    for (const auto& [first, last] : changed) {
        const int end = std::min(last, std::min(before, count) - 1);
        if (first <= end)
            kept.emplace_back(first, end);
    }
    announceChanged(kept);
}

void PagedListModel::announceChanged(const RowRanges& rows, const QList<int>& roles)
{
    for (const auto& [first, last] : rows) {
        if (first < 0 || last >= m_count || first > last)
            continue;
        Q_EMIT dataChanged(index(first), index(last), roles);
    }
}

} // namespace tarlex::ui
