#pragma once

// The payment methods the system knows, one record each: what kind of money it is, where a
// member may choose it, its icon, the catalogue message of its name and what the receipt
// prints. Every screen, the labels and the printed receipt read this one table, so that a new
// method is one record here and its messages.

#include "core/kind_icon.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <span>
#include <vector>

namespace tarlex {

enum class PaymentKind : std::uint8_t {
    cash, // counted into the drawer; cash rounding applies
    credit, // left on the customer's account
    electronic, // a card, a wallet or a transfer: no drawer, no change
};

// Where a method is offered for choosing, as bits. A method offered nowhere is still named,
// drawn and printed where a stored record holds its key.
enum class PaymentOffer : unsigned {
    none = 0,
    tillProvider = 1, // the till's choice of electronic provider
    accountPayment = 2, // a customer paying off their debt
};

constexpr unsigned operator|(PaymentOffer a, PaymentOffer b)
{
    return static_cast<unsigned>(a) | static_cast<unsigned>(b);
}

struct PaymentMethod {
    const char16_t* key; // as stored in payments, tenders and ledger entries
    PaymentKind kind;
    unsigned offers; // PaymentOffer bits
    KindIcon icon;
    const char16_t* labelKey; // the catalogue message of its name on screens
    const char16_t* receiptKey; // the catalogue message the receipt prints; null for a brand
    const char16_t* receiptBrand; // a brand's own name, printed alike in every language

    bool offeredFor(PaymentOffer where) const { return (offers & static_cast<unsigned>(where)) != 0; }
};

// Every method, in the order the lists that offer them show them.
std::span<const PaymentMethod> paymentMethods();

// The record of a stored key (compared exactly), or null for a key the table does not hold.
const PaymentMethod* paymentMethodOf(QStringView key);

// The keys of the methods offered there, in the table's order.
std::vector<QString> paymentMethodsOffered(PaymentOffer where);

// The icon of a method; a key the table does not hold wears the one every other method shares.
KindIcon paymentMethodIcon(QStringView key);

} // namespace tarlex
