#pragma once

// What every cart panel of the till is told from outside: the till's table state and the
// kitchen counts (items not yet sent, tickets waiting to print again). One feed per till
// screen follows their providers and hands the present values to the panels it serves.

#include "features/pos/state/pos_tables.h"
#include "features/pos/view/cart/table_chip.h"

#include <QPointer>

#include <cstdint>
#include <memory>
#include <vector>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {
class ProviderSubscriber;
}

namespace tarlex::pos {

class CartPanel;

class PosCartFeed final {
public:
    explicit PosCartFeed(state::ProviderContainer& container);
    ~PosCartFeed();
    PosCartFeed(const PosCartFeed&) = delete;
    PosCartFeed& operator=(const PosCartFeed&) = delete;

    // Serves the panel from now on (at once with the present values) while it lives.
    void serve(CartPanel* panel);

private:
    void push();

    state::ProviderContainer& m_container;
    std::unique_ptr<ui::ProviderSubscriber> m_subscriber;
    std::vector<QPointer<CartPanel>> m_panels;
};

} // namespace tarlex::pos
