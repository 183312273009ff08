#pragma once

// The absent view of the customers screen: customers not seen for 30, 60 or 90 days, most
// days away first, 50 a page, each on a card with the time since the last visit and buttons
// that call or message them; and the period pills above it.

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
class ProviderSubscriber;
}

namespace tarlex::customers {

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

private:
    void follow();
    void rebuild();

    state::ProviderContainer& m_container;
    AbsentActions m_actions;
    AbsentQuery m_query;
    std::optional<AbsentPage> m_lastPage;
    ui::ProviderSubscriber* m_subscriber = nullptr;
    ui::FollowedWatch<AbsentQuery> m_pageWatch { m_container, [this] { rebuild(); }, this };
    QWidget* m_content = nullptr;
};

// One absent customer; "absent-" and the id. Without a phone it has no buttons; without a
// WhatsApp number only the call button.
QWidget* absentCard(const AbsentItem& item, const CustomersEnv& env, std::function<void()> onOpen,
    std::function<void()> onCall, std::function<void()> onWhatsApp, QWidget* parent);

QWidget* absentDaysChips(int64_t days, std::function<void(int64_t)> onChange, QWidget* parent);

} // namespace tarlex::customers
