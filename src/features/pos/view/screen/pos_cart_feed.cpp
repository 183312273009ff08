/*
 * Hands the table state and two kitchen counts to the cart panels. A change in a watched provider,
 * or a panel added by serve, leads to push, which reads all the values anew and sets them on the
 * panels still alive. Panels are held weakly, so their owners may delete them without telling the
 * feed.
 */
#include "features/pos/view/screen/pos_cart_feed.h"

#include "core/state/provider_container.h"
#include "features/pos/state/kitchen_pending.h"
#include "features/pos/state/kitchen_send.h"
#include "features/pos/state/kitchen_setup.h"
#include "features/pos/state/pos_cart_controller.h"
#include "features/pos/view/cart/cart_panel.h"
#include "ui/provider_subscriber.h"

#include <algorithm>

namespace tarlex::pos {

PosCartFeed::PosCartFeed(state::ProviderContainer& container)
    : m_container(container)
    , m_subscriber(std::make_unique<ui::ProviderSubscriber>(container, [this] { push(); }))
{
    m_subscriber->watch(posTablesProvider);
    m_subscriber->watch(posCartProvider);
    m_subscriber->watch(kitchenSetupProvider);
    m_subscriber->watch(kitchenCategoryStationsProvider);
    m_subscriber->watch(kitchenPendingProvider);
}

// Defined here, where ProviderSubscriber is a complete type, as deleting it through the unique_ptr
// requires.
PosCartFeed::~PosCartFeed() = default;

void PosCartFeed::serve(CartPanel* panel)
{
    if (!panel)
        return;
    // Dead panels are taken out here; push merely skips them.
    m_panels.erase(std::remove_if(m_panels.begin(), m_panels.end(), [](const QPointer<CartPanel>& p) { return !p; }),
        m_panels.end());
    m_panels.emplace_back(panel);
    push();
}

void PosCartFeed::push()
{
    const PosTables tables = m_container.read(posTablesProvider);
    const CartTables cartTables = cartTablesOf(tables);
    const KitchenSetup kitchen = m_container.read(kitchenSetupProvider);
    // Stays 0 while the kitchen is off. With no value for the stations yet, the count is made with
    // an empty set of them.
    int64_t unsent = 0;
    if (kitchen.enabled) {
        const auto stations = m_container.read(kitchenCategoryStationsProvider);
        const CategoryStations none {};
        unsent = kitchenUnsentCount(*m_container.read(posCartProvider), kitchen,
            stations.hasValue() ? stations.value() : none, cartTables.atTable());
    }
    const int64_t pending = kitchenPendingTickets(m_container.read(kitchenPendingProvider));
    for (const QPointer<CartPanel>& panel : m_panels) {
        if (!panel)
            continue;
        panel->setTables(cartTables);
        panel->setKitchenCounts(unsent, pending);
    }
}

} // namespace tarlex::pos
