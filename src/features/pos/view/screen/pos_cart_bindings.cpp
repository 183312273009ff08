/*
 * Fills the record of callbacks for a cart panel, each going to a till action or straight to the
 * cart's controller. Entries wrapped in first, and billLineTap by its own code, run the before
 * step ahead of their work. The callbacks hold plain pointers to the actions and the cart, so none
 * may be called after those have gone.
 */
#include "features/pos/view/screen/pos_cart_bindings.h"

#include "core/state/provider_container.h"
#include "features/pos/flow/pos_actions.h"
#include "features/pos/state/pos_cart_controller.h"
#include "features/pos/state/pos_providers.h"
#include "features/pos/state/pos_setup_providers.h"

namespace tarlex::pos {

CartActions tillCartActions(state::ProviderContainer& container, PosActions& actions, bool canCheckout,
    std::function<void()> before, std::function<void()> findProduct)
{
    // The returned closure has its own copies of before and step, so it works after this function
    // has returned; an empty before is skipped.
    auto first = [before](auto step) {
        return [before, step] {
            if (before)
                before();
            step();
        };
    };
    PosActions* a = &actions;
    PosCartController* cart = &container.notifier(posCartProvider);
    CartActions out;
    // Read once, when the record is made: payOnDebt stays empty unless the setup has loaded, is
    // present and has both credit sales and customers on. A later change needs a new record.
    const auto setup = container.read(posSetupProvider);
    if (setup.hasValue() && setup.value() && setup.value()->store.creditSalesEnabled
        && setup.value()->store.customersEnabled) {
        out.payOnDebt = first([a, canCheckout] { a->payment().pay(canCheckout, false, QStringLiteral("debt")); });
    }
    // Written out because first makes callbacks without arguments, and this one takes the bill
    // line.
    out.billLineTap = [a, before](const OrderItemRow& line) {
        if (before)
            before();
        a->tables().billLineActions(line);
    };
    out.pay = first([a, canCheckout] { a->payment().pay(canCheckout); });
    out.chooseCustomer = [a] { a->cart().chooseCustomer(); };
    out.clearCustomer = [cart] { cart->setCustomer(std::nullopt); };
    out.cartDiscount = [a] { a->discounts().cartDiscount(); };
    out.clearDiscount = [a, cart] {
        // Clearing covers both kinds: the cart's own discount goes to zero and the coupon is
        // removed as well.
        cart->setCartDiscount(0, 0);
        a->discounts().removeCoupon();
    };
    // The cart empties and its header, the button pressed with it, is built again: on a desktop
    // the keys go to the search, where the next customer's first code or name is typed.
    out.park = [a] {
        a->cart().park([a] {
            if (a->context().desktop())
                a->context().focusSearch();
        });
    };
    out.recall = [a] { a->cart().recall(); };
    out.clearCart = [a] { a->cart().clearCart(); };
    out.lineActions = [a](const PosCartLine& line) { a->lines().lineActions(line); };
    out.editQuantity = [a](const PosCartLine& line) { a->lines().editQuantity(line); };
    out.step = [cart](const PosCartLine& line, int delta) { cart->step(line.id, delta); };
    out.removeLine = [cart](const PosCartLine& line) { cart->remove(line.id); };
    out.findProduct = first([findProduct] {
        if (findProduct)
            findProduct();
    });
    out.removeCoupon = [a] { a->discounts().removeCoupon(); };
    out.switchUnit = [a](const PosCartLine& line) { a->lines().switchUnit(line); };
    out.chooseTable = [a] { a->tables().chooseTable(); };
    out.sendAndPay = first([a, canCheckout] { a->payment().sendAndPay(canCheckout); });
    out.sendToKitchen = first([a] { a->kitchen().sendToKitchenNow(); });
    out.printKitchenPending = [a] { a->kitchen().printKitchenPending(); };
    out.chooseFulfillment = [a] { a->kitchen().chooseFulfillment(); };
    return out;
}

} // namespace tarlex::pos
