#pragma once

// What a new line passes before it enters the cart: no new sale starts while an update is
// being installed, and a prescription product gets its hint once per sale.

#include <QSet>
#include <QString>

namespace tarlex::pos {

class TillContext;
struct PosProduct;

class NewLineGate final {
public:
    explicit NewLineGate(TillContext& till);

    // True (and the cashier told) when an update is being installed and the cart is empty.
    bool blockNewSale();
    // The prescription hint for `product`, once per product and sale.
    void rxHint(const PosProduct& product);
    const QSet<QString>& rxHinted() const { return m_rxHinted; }

private:
    TillContext& m_till;
    QSet<QString> m_rxHinted;
};

} // namespace tarlex::pos
