#pragma once

// "/orders": the receipts of the store, newest first, 25 a page, for a period of store days
// or for a search over all dates. Typing waits a moment before the list is asked again, and
// the previous rows stay in view while the next page loads. A tap opens the receipt's detail.

#include "features/orders/state/order_list.h"
#include "features/orders/state/order_range.h"
#include "ui/followed_watch.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::app_state {
class AppTimer;
class Router;
} // namespace tarlex::app_state

namespace tarlex::ui {
class ColumnList;
class KSliverPage;
class ProviderSubscriber;
class SearchField;
} // namespace tarlex::ui

namespace tarlex::orders {

class OrderDetailOpener;

// How long typing rests before the list is asked again.
inline constexpr std::chrono::milliseconds kOrderSearchDebounce { 250 };

class OrdersScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OrdersScreen)

public:
    OrdersScreen(state::ProviderContainer& container, app_state::Router* router, QWidget* parent = nullptr);
    ~OrdersScreen() override;

    const OrderRange& range() const { return m_range; }
    // The search the list follows (typing reaches it after the pause).
    const QString& search() const { return m_search; }
    int page() const { return m_page; }
    const std::optional<OrderPage>& lastPage() const { return m_lastPage; }
    // The query of the present state; none before the store is known.
    std::optional<OrderListQuery> query() const;

    void setRange(const OrderRange& range);
    // As the field does it: the list follows after the pause.
    void typeSearch(const QString& text);
    void clearSearch();
    void goTo(int page);
    void openOrder(const QString& orderId);
    void pickDates();
    // The description under the title; empty before the first page.
    QString description() const;

private:
    void follow();
    std::optional<OrderListQuery> followed() const { return m_pageWatch.key().value_or(std::nullopt); }
    void refresh();
    void applySearch();
    QWidget* header(QWidget& parent);
    QWidget* filters(QWidget& parent);
    QWidget* rangeSelector(QWidget& parent);
    void fillList();
    QWidget* emptyState(QWidget& parent);
    // The receipts' list in the host, the one already there while its form holds.
    ui::ColumnList* listView(QWidget& parent);

    state::ProviderContainer& m_container;
    QPointer<app_state::Router> m_router;
    OrderRange m_range;
    QString m_search;
    QString m_typed;
    int m_page = 1;
    std::optional<OrderPage> m_lastPage;
    std::unique_ptr<app_state::AppTimer> m_debounce;
    ui::KSliverPage* m_sliverPage = nullptr;
    ui::ProviderSubscriber* m_subscriber = nullptr;
    OrderDetailOpener* m_opener = nullptr;
    // Follows the query; a query of none (no range yet) watches nothing.
    ui::FollowedWatch<std::optional<OrderListQuery>> m_pageWatch { m_container, [this] { refresh(); }, this };
    QPointer<QLabel> m_subtitle;
    QPointer<QWidget> m_rangeHost;
    QPointer<QWidget> m_listHost;
    QPointer<ui::SearchField> m_searchField;
    QPointer<ui::ColumnList> m_list;
    bool m_compact = false;
    // The form the list was made for.
    bool m_listCompact = false;
};

} // namespace tarlex::orders
