#pragma once

// The absent view of the customers screen: customers not seen for 30, 60 or 90 days, most
// days away first, 50 a page, each on a card (painted by one item model's delegate) with the
// time since the last visit and buttons that call or message them; and the period pills
// above it.

#include "data/customers/customer_queries.h"
#include "data/customers/customers_env.h"
#include "ui/followed_watch.h"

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
enum class CustomerRowPart;

inline constexpr int64_t kAbsentPeriods[] { 30, 60, 90 };

struct AbsentActions {
    std::function<void(const QString&)> open;
    std::function<void(int)> page;
    std::function<void(const QString& phone)> call;
    std::function<void(const QString& phone)> whatsApp;
};

class AbsentView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AbsentView)

public:
    AbsentView(state::ProviderContainer& container, AbsentActions actions, QWidget* parent = nullptr);
    void display(const AbsentQuery& query);
    const std::optional<AbsentPage>& lastPage() const { return m_lastPage; }
    // The cards of the page shown; none while another state stands.
    ui::AdaptiveListView* rowsView() const { return m_rowsView; }

private:
    void follow();
    void rebuild();
    void dropContent();
    void showRows(const AbsentPage& page, const CustomersEnv& env);
    void activate(int row, CustomerRowPart part);

    state::ProviderContainer& m_container;
    AbsentActions m_actions;
    AbsentQuery m_query;
    std::optional<AbsentPage> m_lastPage;
    ui::ProviderSubscriber* m_subscriber = nullptr;
    ui::FollowedWatch<AbsentQuery> m_pageWatch { m_container, [this] { rebuild(); }, this };
    QWidget* m_content = nullptr;
    // Set while the content holds the cards.
    CustomerRowsModel* m_rowsModel = nullptr;
    ui::AdaptiveListView* m_rowsView = nullptr;
    QWidget* m_pager = nullptr;
};

// One absent customer as its card shows it. Without a phone (or without `canCall`) it has no
// call button; without a WhatsApp number (or without `canMessage`) no WhatsApp button.
CustomerRowItem absentRowItem(
    const AbsentItem& item, const CustomersEnv& env, bool canCall, bool canMessage, const QWidget& context);

QWidget* absentDaysChips(int64_t days, std::function<void(int64_t)> onChange, QWidget* parent);

} // namespace tarlex::customers
