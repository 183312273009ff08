#pragma once

// Cart-wide commands: parking and recalling held carts, clearing the cart, the customer, the
// exchange rate, a custom amount, a product created from the till, and the header's way
// back and lock.

#include "features/pos/flow/till_context.h"

#include <QString>

#include <optional>

namespace tarlex::pos {

class CodeEntryActions;
class NewLineGate;

class CartCommandActions final {
public:
    CartCommandActions(TillContext& till, NewLineGate& gate, CodeEntryActions& codes);

    void park(Done done = {});
    void recall(Done done = {});
    void clearCart(Done done = {});
    void chooseCustomer(Done done = {});
    void editRate(Done done = {});
    void customAmount(Done done = {});
    // The product form (with the scanned `barcode`); the new product enters the cart.
    void createProduct(const std::optional<QString>& barcode = std::nullopt, Done done = {});
    void goBack();
    void lock();
    void openLock();

private:
    // Takes the held cart `id` in place of the open sale, which was parked first.
    void takeHeld(const QString& id, Done done);
    // Adds the product the form created for `barcode` and says so.
    void addCreated(const QString& productId, const QString& barcode, Done done);

    TillContext& m_till;
    NewLineGate& m_gate;
    CodeEntryActions& m_codes;
};

} // namespace tarlex::pos
