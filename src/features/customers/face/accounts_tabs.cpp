/*
 * Builds a segmented bar from the tabs that the signed-in user's role and the accounts features
 * allow, and turns a choice into a router location. The constructor installs the layout and the
 * two provider watches, then runs the first rebuild; the subscriber's callback runs the same
 * function again later. A rebuild replaces the whole bar instead of editing it, and a choice
 * leaves the selected tab as it was given.
 */
#include "features/customers/face/accounts_tabs.h"

#include "app_state/router/router.h"
#include "app_state/router/routes.h"
#include "app_state/session/app_session.h"
#include "features/customers/state/accounts_features.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/segmented_choice.h"
#include "ui/icons.h"
#include "ui/kit_icons.h"
#include "ui/provider_subscriber.h"
#include "ui/responsive.h"

#include <QHBoxLayout>

namespace tarlex::customers {

// A key other than the two tested here, an empty one included, gives the customers location.
QString accountsTabPath(const QString& tab)
{
    if (tab == u"expenses")
        return app_state::Routes::expenses().path();
    if (tab == u"payroll")
        return app_state::Routes::payroll().path();
    return app_state::Routes::customers().path();
}

AccountsTabs::AccountsTabs(
    QString current, state::ProviderContainer& container, app_state::Router* router, QWidget* parent)
    : QWidget(parent)
    , m_current(std::move(current))
    , m_router(router)
    , m_subscriber(new ui::ProviderSubscriber(
          container, [this] { rebuild(); }, this))
{
    setObjectName(QStringLiteral("accounts-tabs-bar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_subscriber->watch(app_state::currentUserProvider);
    m_subscriber->watch(accountsFeaturesProvider);
    rebuild();
}

// The row layout must exist before this runs, because the new bar is added to it.
void AccountsTabs::rebuild()
{
    state::ProviderContainer& container = m_subscriber->container();
    const std::optional<app_state::SessionUser> user = container.read(app_state::currentUserProvider);
    // Without a signed-in user the list is empty, which hides the widget below.
    m_tabs = user ? accountsTabs(user->role, container.read(accountsFeaturesProvider)) : std::vector<QString>();
    if (m_bar) {
        ui::retireWidget(m_bar);
        // Cleared at once, since the early return below would otherwise keep a pointer to the
        // retired bar.
        m_bar = nullptr;
    }
    if (m_tabs.size() < 2) {
        setVisible(false);
        return;
    }
    const AppLocalizations t = ui::catalogueOf(this);
    std::vector<ui::SegmentedChoiceItem> items;
    for (const QString& tab : m_tabs) {
        if (tab == u"customers")
            items.push_back({ tab, t.customersTitle(), ui::icons::users.codePoint });
        else if (tab == u"expenses")
            items.push_back({ tab, t.expensesTitle(), ui::icons::receipt.codePoint });
        else
            items.push_back({ tab, t.payrollTitle(), ui::icons::wallet.codePoint });
    }
    auto* bar = new ui::SegmentedChoice(
        std::move(items), m_current,
        [this](const QString& tab) {
            // The router is held by a QPointer, so this test also covers one destroyed after
            // construction.
            if (tab != m_current && m_router)
                m_router->go(accountsTabPath(tab));
        },
        this);
    bar->setObjectName(QStringLiteral("accounts-tabs"));
    auto* row = static_cast<QHBoxLayout*>(layout());
    if (ui::windowFormFactor(this) == ui::FormFactor::compact)
        row->addWidget(bar, 1);
    else
        row->addWidget(bar, 0, Qt::AlignLeading);
    m_bar = bar;
    setVisible(true);
}

} // namespace tarlex::customers
