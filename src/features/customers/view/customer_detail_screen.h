#pragma once

// "/customers/<id>": one customer's account. Who the customer is, what they owe or have in
// credit per currency, the credit limit, the age of the debt, the status, and the journal of
// every ledger entry newest first, page by page; from here a member takes a payment, gives
// on debt, corrects the balance or enters an opening one, edits the customer, prints or
// shares a statement and calls or messages the customer. Wide: the cards in a column of
// their own beside the journal; narrow: one scrolling column.

#include "data/customers/customer_queries.h"
#include "data/customers/customers_env.h"
#include "features/customers/flow/account_writes.h"
#include "features/customers/view/more_menu.h"
#include "ui/followed_watch.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::app_state {
class Router;
}

namespace tarlex::ui {
class KSliverPage;
class ProviderSubscriber;
} // namespace tarlex::ui

namespace tarlex::customers {

class CustomerDetailActions;

// The side padding and whether the content is wide enough for two columns, for a width.
struct DetailLayout {
    int gutter = 16;
    int padding = 16;
    bool wide = false;
    friend bool operator==(const DetailLayout&, const DetailLayout&) = default;
};
DetailLayout detailLayoutFor(int width);

class CustomerDetailScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomerDetailScreen)

public:
    CustomerDetailScreen(
        state::ProviderContainer& container, app_state::Router* router, QString customerId, QWidget* parent = nullptr);
    ~CustomerDetailScreen() override;

    const QString& customerId() const { return m_customerId; }
    int ledgerPage() const { return m_page; }
    const std::optional<LedgerPage>& keptPage() const { return m_keptPage; }
    const AccountRights& rights() const { return m_rights; }
    bool wide() const { return m_layout.wide; }
    CustomerDetailActions& actions() const { return *m_actions; }
    MoreMenuButton* menuButton() const { return m_menu; }

    void goToLedgerPage(int page);
    void menuChosen(const QString& key);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void follow();
    void refresh();
    void rebuild();
    QWidget* statePage(QWidget* content);
    QWidget* accountView(const CustomerDetailData& detail);
    QWidget* journal(const CustomerDetailData& detail, QWidget* parent);
    MoreMenuButton* moreMenu(bool outlined, QWidget* parent);
    std::optional<QRect> menuRect() const;

    state::ProviderContainer& m_container;
    QPointer<app_state::Router> m_router;
    QString m_customerId;
    int m_page = 1;
    std::optional<LedgerPage> m_keptPage;
    std::optional<CustomerDetailData> m_shown;
    // The balances shown until the data changed, for the balance card to fade from; only
    // the build right after the change uses them.
    std::optional<OrderedBalances> m_balancesBefore;
    AccountRights m_rights;
    DetailLayout m_layout;
    bool m_built = false;
    std::unique_ptr<CustomerDetailActions> m_actions;
    ui::ProviderSubscriber* m_subscriber = nullptr;
    ui::FollowedWatch<int> m_pageWatch { m_container, [this] { refresh(); }, this };
    QWidget* m_content = nullptr;
    QPointer<MoreMenuButton> m_menu;
    QPointer<QWidget> m_journalHeading;
    QPointer<ui::KSliverPage> m_narrowPage;
};

} // namespace tarlex::customers
