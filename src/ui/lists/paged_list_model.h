#pragma once

// The item model of a long list over a provider of pages. The provider's value arrives as a
// listing (the list's identity, its rows, whether more can be asked for); the model turns
// each new listing into the smallest change a view can follow: a reset only when the
// identity changes (a new search, another category), rows appended or dropped at the end,
// and rows that now hold another value reported in place. Views ask for the next page
// through canFetchMore/fetchMore, which the model passes on to the provider.

#include "ui/lists/shared_pages.h"

#include <QAbstractListModel>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace tarlex::ui {

// Ranges of rows, first and last included.
using RowRanges = std::vector<std::pair<int, int>>;
// The given rows, sorted, as ranges of neighbouring rows.
RowRanges rowRangesOf(std::vector<int> rows);

class PagedListModel : public QAbstractListModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PagedListModel)

public:
    explicit PagedListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // More rows stand behind the last page and none is on its way.
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    const QVariant& identity() const { return m_identity; }
    bool hasMore() const { return m_hasMore; }
    bool loadingMore() const { return m_loadingMore || m_requested; }
    // How often the model asked its provider for another page.
    int64_t pageRequests() const { return m_pageRequests; }

protected:
    // One value of the list's provider.
    struct Listing {
        QVariant identity {};
        int64_t count = 0;
        bool hasMore = false;
        bool loadingMore = false;
    };

    // Takes the provider's new value. `changed` are the rows, among those both the old and
    // the new value hold, whose value differs (ignored on a reset); `commit` makes the
    // model's rows those of the new value, and runs between the begin and end of the change.
    void applyListing(const Listing& next, const RowRanges& changed, const std::function<void()>& commit);
    // Rows whose look depends on more than their value (what is in the cart, say) changed.
    void announceChanged(const RowRanges& rows, const QList<int>& roles = {});
    // Whether a listing was taken yet.
    bool started() const { return m_started; }

    // Asks the provider for one page more; its rows arrive through applyListing.
    virtual void requestMore() = 0;

private:
    // Marks the rows as changing while it lives (nested changes included).
    struct ChangeScope {
        explicit ChangeScope(int& depth)
            : m_depth(depth)
        {
            ++m_depth;
        }
        ~ChangeScope() { --m_depth; }
        ChangeScope(const ChangeScope&) = delete;
        ChangeScope& operator=(const ChangeScope&) = delete;
        int& m_depth;
    };

    QVariant m_identity {};
    int m_count = 0;
    int m_changing = 0;
    bool m_started = false;
    bool m_hasMore = false;
    bool m_loadingMore = false;
    // Asked for a page that no listing has answered yet.
    bool m_requested = false;
    int64_t m_pageRequests = 0;
};

// A paged model whose rows are values of type T held in shared pages. A page that both the
// old and the new listing share is skipped when looking for changed rows; the others are
// compared row by row with T's operator==. A screen gives it what a row shows under a role
// and how to ask for the next page; a model with more to it overrides the two.
template <class T> class PagedItemsModel : public PagedListModel {
public:
    // What row `row` (holding `item`) shows under `role`.
    using Roles = std::function<QVariant(const T& item, int row, int role)>;

    explicit PagedItemsModel(QObject* parent = nullptr)
        : PagedListModel(parent)
    {
    }
    PagedItemsModel(Roles roles, std::function<void()> requestMore, QObject* parent = nullptr)
        : PagedListModel(parent)
        , m_roles(std::move(roles))
        , m_requestMore(std::move(requestMore))
    {
    }

    const SharedPages<T>& rows() const { return m_rows; }
    const T* itemAt(int row) const { return row >= 0 && row < m_rows.size() ? &m_rows[row] : nullptr; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const T* item = index.isValid() && index.column() == 0 ? itemAt(index.row()) : nullptr;
        return item ? itemData(*item, index.row(), role) : QVariant();
    }

    // Takes the provider's new value: `identity` names the list (a new one resets), `rows`
    // are its rows so far, `hasMore` tells whether more stand behind them and `loadingMore`
    // whether the next page is on its way.
    void setRows(QVariant identity, SharedPages<T> rows, bool hasMore, bool loadingMore)
    {
        setRows(std::move(identity), std::move(rows), hasMore, loadingMore, {});
    }
    // The same, with the changed rows whose new value `announced` declines left unannounced:
    // a row let go while far from view keeps what the view made of it (its measured height)
    // until it comes back with a value.
    void setRows(QVariant identity, SharedPages<T> rows, bool hasMore, bool loadingMore,
        const std::function<bool(const T&)>& announced)
    {
        const bool same = started() && identity == this->identity();
        const RowRanges changed = same ? changedRows(m_rows, rows, announced) : RowRanges();
        applyListing({ std::move(identity), rows.size(), hasMore, loadingMore }, changed,
            [this, &rows] { m_rows = std::move(rows); });
    }

    using PagedListModel::announceChanged;

protected:
    virtual QVariant itemData(const T& item, int row, int role) const
    {
        return m_roles ? m_roles(item, row, role) : QVariant();
    }
    void requestMore() override
    {
        if (m_requestMore)
            m_requestMore();
    }

    static RowRanges changedRows(
        const SharedPages<T>& before, const SharedPages<T>& after, const std::function<bool(const T&)>& announced = {})
    {
        RowRanges ranges;
        const int64_t overlap = std::min(before.size(), after.size());
        int64_t row = 0;
        while (row < overlap) {
            const size_t page = before.pageOf(row);
            if (before.samePage(after, page)) {
                row = before.pageStart(page) + int64_t(before.pages()[page]->size());
                continue;
            }
            if (!(before[row] == after[row]) && (!announced || announced(after[row]))) {
                if (!ranges.empty() && ranges.back().second == int(row) - 1)
                    ranges.back().second = int(row);
                else
                    ranges.emplace_back(int(row), int(row));
            }
            ++row;
        }
        return ranges;
    }

private:
    Roles m_roles {};
    std::function<void()> m_requestMore {};
    SharedPages<T> m_rows {};
};

} // namespace tarlex::ui
