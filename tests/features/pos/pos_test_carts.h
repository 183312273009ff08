#pragma once

// Small carts for the tests of the payment and the drafts: product and custom lines, and a
// cart with a customer, a cart discount or a table.

#include "features/pos/state/pos_cart.h"

namespace tarlex::pos::test {

// `quantityMilli` thousandths of a product at `unitPriceMinor`, taxed at the store's rate.
inline PosCartLine productLine(const char* id, const char* productId, int64_t unitPriceMinor, int64_t quantityMilli)
{
    PosCartLine line;
    line.id = QString::fromLatin1(id);
    line.productId = QString::fromLatin1(productId);
    line.nameI18n = { { QStringLiteral("en"), QStringLiteral("Item ") + line.id } };
    line.unitPriceMinor = unitPriceMinor;
    line.quantityMilli = quantityMilli;
    line.costMinor = unitPriceMinor / 2;
    return line;
}

// A custom amount: one unit without product.
inline PosCartLine customLine(const char* id, int64_t amountMinor)
{
    PosCartLine line;
    line.id = QString::fromLatin1(id);
    line.nameI18n = { { QStringLiteral("en"), QStringLiteral("Amount") } };
    line.unitPriceMinor = amountMinor;
    line.quantityMilli = 1000;
    line.stockTracked = false;
    return line;
}

inline PosCartPtr cartOf(std::vector<PosCartLine> lines)
{
    PosCart cart;
    cart.lines = std::move(lines);
    return makeCart(std::move(cart));
}

inline PosCartPtr withCustomer(const PosCartPtr& cart, const char* customerId)
{
    PosCart next = *cart;
    next.customer = PosCustomerRef { .id = QString::fromLatin1(customerId),
        .name = QStringLiteral("Ali"),
        .phone = std::nullopt,
        .creditLimitMinor = 0,
        .creditLimitCurrency = std::nullopt };
    return makeCart(std::move(next));
}

inline PosCartPtr withCartDiscountBp(const PosCartPtr& cart, int64_t bp, std::optional<QString> approvedBy = {})
{
    PosCart next = *cart;
    next.cartDiscountBp = bp;
    next.discountApprovedBy = std::move(approvedBy);
    next.discountApprovedBp = next.discountApprovedBy ? bp : 0;
    return makeCart(std::move(next));
}

inline PosCartPtr atTable(const PosCartPtr& cart, const char* tableId)
{
    PosCart next = *cart;
    next.tableId = QString::fromLatin1(tableId);
    return makeCart(std::move(next));
}

} // namespace tarlex::pos::test
