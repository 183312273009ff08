#pragma once

// The foot of the cart panel: the customer and discount chips, the totals, the pay button
// and, for restaurants, the send-and-pay button and the kitchen row. Built once; each cart
// change hands the parts their new values.

#include "features/pos/state/pos_cart.h"
#include "features/pos/state/pos_setup.h"
#include "features/pos/view/cart/cart_actions.h"

#include <QWidget>

#include <cstdint>
#include <functional>

class QPushButton;

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::pos {

class CartCustomerDiscount;
class CartPayButton;
class CartTotalsView;
class KitchenPendingButton;

struct CartFooterOptions {
    PosSetup setup {};
    CartActions actions {};
    bool big = false;
    bool canCheckout = false;
    bool keyHints = false;
    // Builds the rate chip for the totals, or none.
    std::function<QWidget*(QWidget* parent)> rateChip {};
};

// Where the till stands for the footer's buttons.
struct CartFooterState {
    bool atTable = false;
    // The table's bill is shown instead of new lines.
    bool showsBill = false;
    bool billPayable = false;
    bool headCollapsed = false;
    // The lines not yet sent to the kitchen.
    int64_t unsent = 0;
    // The panel's width, which chooses the pay button's short label.
    int width = 0;
};

class CartPanelFooter final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CartPanelFooter)

public:
    CartPanelFooter(state::ProviderContainer& container, CartFooterOptions options, QWidget* parent = nullptr);
    ~CartPanelFooter() override;

    // `shown` is the cart as the totals show it (a table's bill, or the round without cart
    // discount), taxed with `tax`.
    void setCart(const PosCart& cart, const PosCart& shown, const PosTax& tax, const CartFooterState& state);

    CartCustomerDiscount* chips() const { return m_chips; }
    CartTotalsView* totalsView() const { return m_totals; }
    CartPayButton* payButton() const { return m_pay; }

private:
    void buildKitchenRow();
    void updatePay(const PosCart& cart, const CartTotals& totals, const PosCart& shown, const CartFooterState& state);
    void updateKitchen(const CartFooterState& state);

    state::ProviderContainer& m_container;
    CartFooterOptions m_options;
    CartCustomerDiscount* m_chips = nullptr;
    CartTotalsView* m_totals = nullptr;
    CartPayButton* m_pay = nullptr;
    QPushButton* m_sendPay = nullptr;
    QWidget* m_kitchenRow = nullptr;
    QPushButton* m_kitchenSend = nullptr;
    KitchenPendingButton* m_kitchenPending = nullptr;
};

} // namespace tarlex::pos
