/*
 * Builds the foot of the cart panel once and then only pushes new values into the same widgets.
 * The constructor creates the parts in their top to bottom order, with the table and kitchen
 * buttons hidden. After that setCart is the single entry for changes: it refreshes the chips and
 * totals, then passes the same computed totals to updatePay, and lets updateKitchen decide on the
 * kitchen row. Clicks leave through the callbacks held in the options, so no cart state is changed
 * here.
 */
#include "features/pos/view/cart/cart_panel_footer.h"

#include "core/state/provider_container.h"
#include "features/pos/face/pos_icons.h"
#include "features/pos/state/kitchen_pending.h"
#include "features/pos/view/cart/cart_chips.h"
#include "features/pos/view/cart/cart_totals.h"
#include "features/pos/view/cart/kitchen_pending_button.h"
#include "ui/catalogue.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarlex::pos {

namespace {

// Calling an empty std::function throws std::bad_function_call, so an action that was left unset
// makes the click do nothing.
template <class F> void callFooterAction(const F& f)
{
    if (f)
        f();
}

} // namespace

CartPanelFooter::CartPanelFooter(state::ProviderContainer& container, CartFooterOptions options, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_options(std::move(options))
{
    const AppLocalizations l = ui::catalogueOf(this);
    // Refers to the member, because the options parameter has already been moved from at this
    // point.
    const CartActions& a = m_options.actions;
    setObjectName(QStringLiteral("pos-cart-footer"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Starts from an empty cart; the real one arrives with the first setCart.
    m_chips = new CartCustomerDiscount(PosCart {},
        { .chooseCustomer = a.chooseCustomer,
            .clearCustomer = a.clearCustomer,
            .cartDiscount = a.cartDiscount,
            .clearDiscount = a.clearDiscount },
        m_options.keyHints, m_options.setup.currency, true, this);
    layout->addWidget(m_chips);
    m_totals = new CartTotalsView(
        { .setup = m_options.setup, .rateChip = m_options.rateChip ? m_options.rateChip(this) : nullptr }, this);
    layout->addWidget(m_totals);
    m_pay = new CartPayButton({ .currency = m_options.setup.currency }, this);
    layout->addWidget(m_pay);

    m_sendPay = new QPushButton(l.posTablesSendAndPay(), this);
    m_sendPay->setObjectName(QStringLiteral("table-send-pay"));
    m_sendPay->setFlat(true);
    m_sendPay->setMinimumHeight(44);
    connect(m_sendPay, &QPushButton::clicked, this, [this] { callFooterAction(m_options.actions.sendAndPay); });
    m_sendPay->hide();
    layout->addWidget(m_sendPay);
    // Must run before the next line, since it creates the row that is added to the layout.
    buildKitchenRow();
    layout->addWidget(m_kitchenRow);
}

CartPanelFooter::~CartPanelFooter() = default;

// The send to the kitchen and the reprint of pending tickets, side by side.
void CartPanelFooter::buildKitchenRow()
{
    m_kitchenRow = new QWidget(this);
    m_kitchenRow->setObjectName(QStringLiteral("pos-cart-kitchen"));
    auto* row = new QHBoxLayout(m_kitchenRow);
    row->setContentsMargins(12, 0, 12, 8);
    row->setSpacing(8);
    m_kitchenSend = new QPushButton(m_kitchenRow);
    m_kitchenSend->setObjectName(QStringLiteral("kitchen-send"));
    m_kitchenSend->setMinimumHeight(44);
    // Ignored drops the label's width from the layout's reckoning, so a long text with a count
    // cannot widen the panel.
    m_kitchenSend->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    connect(m_kitchenSend, &QPushButton::clicked, this, [this] { callFooterAction(m_options.actions.sendToKitchen); });
    row->addWidget(m_kitchenSend, 1);
    m_kitchenPending
        = new KitchenPendingButton(m_container, m_options.actions.printKitchenPending, false, m_kitchenRow);
    row->addWidget(m_kitchenPending, 1);
    m_kitchenRow->hide();
}

// Two carts are used on purpose. Chips, totals and amounts come from `shown`, while `cart`
// supplies the coupon and tells whether there are new lines to send. At a table the coupon is
// withheld from the totals.
void CartPanelFooter::setCart(
    const PosCart& cart, const PosCart& shown, const PosTax& tax, const CartFooterState& state)
{
    m_chips->setCart(shown, m_options.keyHints, m_options.setup.currency, !state.atTable);
    const CartTotals totals = shown.totals(&tax);
    m_totals->setOptions({ .setup = m_options.setup,
        .totals = totals,
        .coupon = state.atTable ? std::nullopt : cart.coupon,
        .onRemoveCoupon = m_options.actions.removeCoupon });
    // Takes the totals computed above, so the button and the totals view show the same amount.
    updatePay(cart, totals, shown, state);
    m_sendPay->setEnabled(m_options.canCheckout);
    m_sendPay->setVisible(state.atTable && !cart.lines.empty());
    updateKitchen(state);
}

// The pay button: the sale's total away from a table; at a table the send of the new round,
// the payment of the bill, or the idle send.
void CartPanelFooter::updatePay(
    const PosCart& cart, const CartTotals& totals, const PosCart& shown, const CartFooterState& state)
{
    const AppLocalizations l = ui::catalogueOf(this);
    const bool hasLines = !cart.lines.empty();
    std::optional<int64_t> secondary;
    // A second currency amount is worked out only for a non-empty cart that needs it and a total
    // other than zero.
    if (!shown.lines.empty() && shown.needsSecondary() && totals.totalMinor != 0)
        secondary = m_options.setup.secondaryOf(totals.totalMinor);
    // Starts from fresh options on each call, so a label, icon or debt action from an earlier
    // state does not linger in them.
    CartPayButton::Options pay;
    pay.onPay = m_options.actions.pay;
    pay.keyHints = m_options.keyHints;
    pay.currency = m_options.setup.currency;
    pay.big = m_options.big;
    pay.headCollapsed = m_options.big && state.headCollapsed;
    if (secondary && m_options.setup.secondary) {
        pay.secondaryTotal = secondary;
        pay.secondaryCurrency = m_options.setup.secondary;
    }
    // Key hints take 48 off the width available to the label. At a width of 400 that leaves 352,
    // below 360, so the short label is chosen; without hints the full one is kept.
    const double w = state.width - (m_options.keyHints ? 48 : 0);
    if (!state.atTable) {
        pay.enabled = m_options.canCheckout && hasLines;
        if (hasLines)
            pay.total = totals.totalMinor;
        if (m_options.big)
            pay.onDebt = m_options.actions.payOnDebt;
    } else if (hasLines) {
        pay.label = w < 360 ? l.posTablesSendShort() : l.posTablesSend();
        pay.icon = pos_icons::send;
        pay.enabled = m_options.canCheckout;
        pay.total = totals.totalMinor;
    } else if (state.showsBill) {
        pay.label = l.posTablesPay();
        pay.icon = pos_icons::sendAndPay;
        pay.enabled = m_options.canCheckout && state.billPayable;
        pay.total = totals.totalMinor;
    } else {
        pay.label = l.posTablesSendIdle();
        pay.icon = pos_icons::send;
        pay.enabled = false;
    }
    m_pay->setOptions(pay);
}

void CartPanelFooter::updateKitchen(const CartFooterState& state)
{
    const AppLocalizations l = ui::catalogueOf(this);
    // The pending count is the one the reprint button itself shows.
    const int64_t pending = kitchenPendingTickets(m_container.read(kitchenPendingProvider));
    // With nothing unsent the old text stays, which does no harm because the button is hidden just
    // below.
    if (state.unsent > 0) {
        const QString label
            = l.kitchenLabelCount(l.kitchenSend(), QString::number(static_cast<qlonglong>(state.unsent)));
        m_kitchenSend->setText(label);
        m_kitchenSend->setAccessibleName(label);
        m_kitchenSend->setEnabled(m_options.canCheckout);
    }
    m_kitchenSend->setVisible(state.unsent > 0);
    // Either count keeps the row open. With 0 unsent and 2 pending, the row shows while its send
    // button stays hidden.
    m_kitchenRow->setVisible(state.unsent > 0 || pending > 0);
}

} // namespace tarlex::pos
