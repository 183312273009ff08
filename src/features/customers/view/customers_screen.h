#pragma once

// "/customers": the store's customers in three views chosen by pills (everyone, those who
// owe money, those away for a while), with the accounts tabs, the total debt card, the
// status and period pills and one search over every view. The screen owns the view state
// and the actions that leave the list: adding a customer, opening one, a WhatsApp reminder
// to a debtor and a call or message to an absent customer.

#include "features/customers/view/customer_list_view.h"
#include "ui/followed_watch.h"

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::app_state {
class AppTimer;
class Router;
} // namespace tarlex::app_state

namespace tarlex::ui {
class KSliverPage;
class ProviderSubscriber;
class SearchField;
} // namespace tarlex::ui

namespace tarlex::customers {

class AbsentView;
class DebtsView;

// How long typing rests before the views and counts are asked again.
inline constexpr std::chrono::milliseconds kCustomerSearchDebounce { 250 };

struct CustomersViewState {
    CustomerFilter filter = CustomerFilter::all;
    QString query; // as the views follow it (typing reaches it after the pause)
    std::optional<QString> statusId;
    int customerPage = 1;
    int debtPage = 1;
    int absentPage = 1;
    int64_t absentDays = 60;
    friend bool operator==(const CustomersViewState&, const CustomersViewState&) = default;
};

// The state the route's query opens the screen in: "filter=debt" or "tab=debts" the debt
// view, "filter=absent" the absent view with "days" of 30, 60 or 90 (else 60).
CustomersViewState stateFromRoute(
    const std::optional<QString>& filter, const std::optional<QString>& tab, const std::optional<QString>& days);

class CustomersScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomersScreen)

public:
    CustomersScreen(state::ProviderContainer& container, app_state::Router* router, QWidget* parent = nullptr);
    ~CustomersScreen() override;

    const CustomersViewState& viewState() const { return m_state; }
    ui::KSliverPage* page() const { return m_page; }

    void setFilter(CustomerFilter filter);
    // As the field does it: the views follow after the pause.
    void typeSearch(const QString& text);
    // At once, pages back to 1.
    void setQuery(const QString& text);
    void setStatus(const std::optional<QString>& statusId);
    void setAbsentDays(int64_t days);
    void goToCustomerPage(int page);
    void goToDebtPage(int page);
    void goToAbsentPage(int page);
    void create(const std::optional<QString>& name = std::nullopt);
    void remind(const QString& name, const QString& phone, const OrderedBalances& balances);
    void whatsAppAbsent(const QString& phone);
    void callAbsent(const QString& phone);
    void openCustomer(const QString& customerId);

    // The counts the pills show now.
    int64_t allCount() const;
    int64_t debtCount() const;
    std::optional<int64_t> absentCount() const;

private:
    struct Chrome {
        QString title;
        bool canCreate = false;
        bool canManageStatuses = false;
        bool operator==(const Chrome&) const = default;
    };
    Chrome chrome() const;
    void buildPage();
    void refresh();
    void refreshPills();
    void keepPillsBeforeSearch();
    void refreshBody();
    void failed();
    QWidget* filters(QWidget& parent);

    state::ProviderContainer& m_container;
    QPointer<app_state::Router> m_router;
    CustomersViewState m_state;
    QString m_typed;
    bool m_compact = false;
    std::optional<Chrome> m_chrome;
    std::unique_ptr<app_state::AppTimer> m_debounce;
    ui::ProviderSubscriber* m_subscriber = nullptr;
    ui::FollowedWatch<int64_t> m_countWatch { m_container, [this] { refreshPills(); }, this };
    QWidget* m_scope = nullptr;
    ui::KSliverPage* m_page = nullptr;
    QPointer<QWidget> m_pillsHost;
    // What the pills in the host show; they are made again only when it changes, so that a
    // refresh of the rows leaves the page's height, and so its scroll, as it was.
    QString m_pillsShown;
    QPointer<QWidget> m_bodyHost;
    QPointer<ui::SearchField> m_search;
    QPointer<CustomerListView> m_listView;
    QPointer<DebtsView> m_debtsView;
    QPointer<AbsentView> m_absentView;
};

} // namespace tarlex::customers
