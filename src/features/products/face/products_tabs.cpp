/*
 * Builds the bar that switches between the product list and the offers list by changing the
 * router's location. The bar keeps no selection of its own: the tab given at construction stays
 * the current one, and a tap on the other only navigates. Permission and window width are read
 * once, while the bar is built.
 */
#include "features/products/face/products_tabs.h"

#include "app_state/router/router.h"
#include "app_state/router/routes.h"
#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "ui/catalogue.h"
#include "ui/controls/overview_icons.h"
#include "ui/controls/segmented_choice.h"
#include "ui/kit_icons.h"
#include "ui/responsive.h"

#include <QHBoxLayout>

namespace tarlex::product_list {

QString productsTabPath(const QString& tab)
{
    return tab == u"offers" ? app_state::Routes::productOffers().path() : app_state::Routes::products().path();
}

ProductsTabs::ProductsTabs(
    state::ProviderContainer& container, app_state::Router* router, QString current, QWidget* parent)
    : QWidget(parent)
    , m_current(std::move(current))
    , m_router(router)
{
    setObjectName(QStringLiteral("products-tabs-bar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // Without the permission the widget stays an empty, explicitly hidden child, which Qt does not
    // show along with its parent.
    if (!container.read(app_state::canProvider(QStringLiteral("promotion.write")))) {
        setVisible(false);
        return;
    }
    const AppLocalizations t = ui::catalogueOf(parent);
    auto* bar = new ui::SegmentedChoice(
        { { QStringLiteral("items"), t.catalogProductsTitle(), ui::icons::package.codePoint },
            { QStringLiteral("offers"), t.promotionsTabOffers(), catalog::overview_icons::offers.codePoint } },
        m_current,
        [this](const QString& tab) {
            // The QPointer turns null when the router is destroyed, so a late tap does nothing.
            if (tab != m_current && m_router)
                m_router->go(productsTabPath(tab));
        },
        this);
    bar->setObjectName(QStringLiteral("products-tabs"));
    // A compact window gives the bar the full width; otherwise it keeps its own width at the
    // leading edge, which is the right one in a right-to-left layout.
    if (ui::windowFormFactor(parent) == ui::FormFactor::compact)
        row->addWidget(bar, 1);
    else
        row->addWidget(bar, 0, Qt::AlignLeading);
}

} // namespace tarlex::product_list
