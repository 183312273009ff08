#include "core/sale/payment_methods.h"

namespace tarlex {

namespace {

constexpr unsigned kTill = static_cast<unsigned>(PaymentOffer::tillProvider);
constexpr unsigned kAccount = static_cast<unsigned>(PaymentOffer::accountPayment);
constexpr unsigned kNowhere = static_cast<unsigned>(PaymentOffer::none);

// Cash, debt, card, bank and transfer each have a picture of their own; the wallets and every
// key the table does not hold share the one payment picture. The credit badge of an order
// wears the debt's.
constexpr KindIcon kSharedIcon = KindIcon::wallet;

constexpr PaymentMethod kMethods[] = {
    { u"cash", PaymentKind::cash, kAccount, KindIcon::banknote, u"commonPaymentCash", u"printingMethodCash", nullptr },
    { u"debt", PaymentKind::credit, kNowhere, KindIcon::bookOpen, u"commonPaymentDebt", u"printingMethodDebt",
        nullptr },
    { u"fib", PaymentKind::electronic, kTill | kAccount, kSharedIcon, u"commonPaymentFib", nullptr, u"FIB" },
    { u"zaincash", PaymentKind::electronic, kTill | kAccount, kSharedIcon, u"commonPaymentZaincash", nullptr,
        u"ZainCash" },
    { u"qi", PaymentKind::electronic, kTill | kAccount, kSharedIcon, u"commonPaymentQi", nullptr, u"Qi" },
    { u"card", PaymentKind::electronic, kTill, KindIcon::creditCard, u"commonPaymentCard", u"printingMethodCard",
        nullptr },
    { u"bank", PaymentKind::electronic, kNowhere, KindIcon::landmark, u"commonPaymentBank", u"printingMethodBank",
        nullptr },
    { u"transfer", PaymentKind::electronic, kAccount, KindIcon::arrowLeftRight, u"commonPaymentTransfer",
        u"printingMethodTransfer", nullptr },
    // Cash named with its currency, as older receipts stored it.
    { u"cash_iqd", PaymentKind::cash, kNowhere, KindIcon::banknote, u"printingMethodCashIqd", u"printingMethodCashIqd",
        nullptr },
    { u"cash_usd", PaymentKind::cash, kNowhere, KindIcon::banknote, u"printingMethodCashUsd", u"printingMethodCashUsd",
        nullptr },
};

} // namespace

std::span<const PaymentMethod> paymentMethods()
{
    return kMethods;
}

const PaymentMethod* paymentMethodOf(QStringView key)
{
    for (const PaymentMethod& method : kMethods) {
        if (QStringView(method.key) == key)
            return &method;
    }
    return nullptr;
}

std::vector<QString> paymentMethodsOffered(PaymentOffer where)
{
    std::vector<QString> keys;
    for (const PaymentMethod& method : kMethods) {
        if (method.offeredFor(where))
            keys.push_back(QString::fromUtf16(method.key));
    }
    return keys;
}

KindIcon paymentMethodIcon(QStringView key)
{
    const PaymentMethod* method = paymentMethodOf(key);
    return method ? method->icon : kSharedIcon;
}

} // namespace tarlex
