#pragma once

// The all view of the customers screen (one page of 50 customers as cards on a compact
// width, else as a table, painted by one item model's delegate, with a pager, its loading,
// error and empty states), and the two rows of pills above the views: the views with their
// counts and the status filter.

#include "data/customers/customer_queries.h"
#include "ui/followed_watch.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {
class AdaptiveListView;
class ProviderSubscriber;
template <class T> class ListModel;
}

namespace tarlex::customers {

struct CustomerRowItem;
using CustomerRowsModel = ui::ListModel<CustomerRowItem>;

enum class CustomerFilter { all, debt, absent };
// "CustomerFilter.debt"
QString toString(CustomerFilter filter);
// "all", "debt", "absent"
QString filterName(CustomerFilter filter);

struct CustomerViewActions {
    std::function<void(const QString&)> open;
    std::function<void(int)> page;
    // Only the all view creates; none: the member may not.
    std::function<void(std::optional<QString>)> create;
};

class CustomerListView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomerListView)

public:
    CustomerListView(state::ProviderContainer& container, CustomerViewActions actions, QWidget* parent = nullptr);

    // The search as typed (trimmed here), the status and the page; `compact` picks cards.
    void display(const QString& query, const std::optional<QString>& statusId, int page, bool compact);
    const std::optional<CustomerPage>& lastPage() const { return m_lastPage; }
    void setCanCreate(bool canCreate);
    // The rows of the page shown; none while another state stands.
    ui::AdaptiveListView* rowsView() const { return m_rowsView; }

private:
    void follow();
    void rebuild();
    // The page's rows into the list standing, or a new list when none stands in this form.
    void showRows(const CustomerPage& page);
    void dropContent();
    QWidget* emptyState();

    state::ProviderContainer& m_container;
    CustomerViewActions m_actions;
    CustomerListQuery m_query;
    QString m_typed;
    bool m_compact = false;
    bool m_canCreate = false;
    std::optional<CustomerPage> m_lastPage;
    ui::ProviderSubscriber* m_subscriber = nullptr;
    ui::FollowedWatch<CustomerListQuery> m_pageWatch { m_container, [this] { rebuild(); }, this };
    QWidget* m_content = nullptr;
    // Set while the content is the list: its model, view and pager, and the form it was built in.
    CustomerRowsModel* m_rowsModel = nullptr;
    ui::AdaptiveListView* m_rowsView = nullptr;
    QWidget* m_pager = nullptr;
    bool m_rowsCompact = false;
};

// The three view pills; without an absent count there is no absent pill.
QWidget* customerFilterChips(CustomerFilter current, int64_t allCount, int64_t debtCount,
    std::optional<int64_t> absentCount, std::function<void(CustomerFilter)> onChange, QWidget* parent);

// The status pills of the statuses customers carry (and the selected one); nothing while
// the statuses load or when none is carried.
class StatusFilterChips final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatusFilterChips)

public:
    StatusFilterChips(state::ProviderContainer& container, std::optional<QString> selected,
        std::function<void(std::optional<QString>)> onChange, QWidget* parent = nullptr);

    // Called each time the pills are made again (their counts read or changed).
    void setOnRebuilt(std::function<void()> rebuilt) { m_rebuilt = std::move(rebuilt); }

private:
    void rebuild();

    std::optional<QString> m_selected;
    std::function<void(std::optional<QString>)> m_onChange;
    std::function<void()> m_rebuilt;
    ui::ProviderSubscriber* m_subscriber = nullptr;
    QWidget* m_pills = nullptr;
};

// Icons the customer views share, so that one role has one glyph everywhere.
inline constexpr char32_t kCustomersIcon = 0xE1A4; // users
inline constexpr char32_t kCustomerAddIcon = 0xE1A2; // user-plus
inline constexpr char32_t kNoMatchIcon = 0xE151; // search
inline constexpr char32_t kWhatsAppIcon = 0xE163; // smartphone

} // namespace tarlex::customers
