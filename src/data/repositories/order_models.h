#pragma once

// The records that cross the order repository: a confirmed sale as the till hands it over, the
// booking's result, an order with its lines and payments, and the repository's refusals.

#include "core/pos/fulfillment.h"
#include "data/db/column_values.h"
#include "data/db/generated/order_tables.g.h"
#include "data/repositories/repo_support.h"

#include <QString>

#include <optional>
#include <vector>

namespace tarlex {

// One cart line. Quantities count the sold unit (a pack counts as one).
struct SaleLineDraft {
    QString id; // becomes the order line's id
    std::optional<QString> productId; // none: a custom amount line
    I18nMap productNameI18n;
    int64_t quantityMilli = 0;
    int64_t unitPriceMinor = 0;
    int64_t subtotalMinor = 0; // gross minus the line discount, at least 0
    int64_t discountMinor = 0;
    int64_t taxMinor = 0;
    int64_t taxBp = 0;
    std::optional<int64_t> costMinor;
    int64_t packQty = 1;
    std::optional<QString> packNameKey;
    std::optional<QString> packLabel;
    std::optional<QString> promotionId;
    int64_t promoDiscountMinor = 0;
};

// One tender; the part left on account is one more entry with method "debt".
struct SalePaymentDraft {
    QString methodKey;
    QString currencyCode;
    int64_t amountMinor = 0;
    std::optional<int64_t> tenderedMinor;
    int64_t changeMinor = 0;
    std::optional<QString> changeCurrencyCode;
    std::optional<int64_t> rateMicros;
};

// A confirmed payment. `id` is made once per payment session, so a repeated confirmation
// carries the same id.
struct SaleDraft {
    QString id;
    QString cashierId;
    QString currencyCode;
    std::vector<SaleLineDraft> lines;
    std::vector<SalePaymentDraft> payments;
    int64_t subtotalMinor = 0;
    int64_t totalMinor = 0;
    std::optional<QString> shiftId;
    std::optional<QString> terminalId;
    std::optional<QString> customerId;
    int64_t discountMinor = 0; // line, cart and code discounts together
    int64_t discountBp = 0;
    int64_t taxMinor = 0;
    int64_t taxBp = 0;
    int64_t roundingMinor = 0;
    std::optional<QString> secondaryCurrencyCode;
    std::optional<int64_t> secondaryTotalMinor;
    std::optional<int64_t> rateMicros;
    QString paymentStatusKey; // "paid", "partial" or "debt"
    QString channelKey;
    int64_t debtMinor = 0;
    std::optional<QString> deviceId;
    std::optional<QString> discountApprovedByUserId;
    int64_t serviceFeeBp = 0;
    int64_t serviceFeeMinor = 0;
    int64_t serviceTaxBp = 0;
    int64_t serviceTaxMinor = 0;
    std::optional<Fulfillment> fulfillment;
    std::optional<QString> promotionCodeId;
    std::optional<QString> couponCode;
    int64_t codeDiscountMinor = 0;
};

struct SaleResult {
    QString orderId;
    QString invoiceNumber;
    bool replayed = false; // the order existed already and nothing was written
    bool operator==(const SaleResult&) const = default;
};

// Lines of a sale name products this store does not have; `productIds` sorted ascending.
class UnknownProductsException : public TarlexError {
public:
    explicit UnknownProductsException(std::vector<QString> productIds);
    const std::vector<QString>& productIds() const noexcept { return m_productIds; }

private:
    std::vector<QString> m_productIds;
};

// A refusal of the order repository. Codes: "forbidden" (the acting member may not do it),
// "discountNotApproved" (a discount beyond the cashier's policy without a valid approval),
// "creditLimitExceeded" (a debt beyond the customer's limit by a cashier who may not exceed it),
// "voidNotApproved" (a void that needs an owner's approval without a PIN just verified for an
// active owner).
class OrderException : public RepositoryException {
public:
    explicit OrderException(QString code)
        : RepositoryException(QStringLiteral("OrderException"), std::move(code))
    {
    }
};

// An order with its lines by sort order and its payments in the order they were stored.
struct OrderDetail {
    OrderRow order;
    std::vector<OrderItemRow> items;
    std::vector<OrderPaymentRow> payments;
    bool operator==(const OrderDetail&) const = default;
};

// The amounts of a confirmed sale or a table settlement as its order row stores them; both
// drafts carry them under the same names.
template <class Draft> void putDraftAmounts(OrdersCompanion& order, const Draft& draft)
{
    order.subtotalMinor = draft.subtotalMinor;
    order.discountMinor = draft.discountMinor;
    order.discountBp = draft.discountBp;
    order.taxMinor = draft.taxMinor;
    order.taxBp = draft.taxBp;
    order.totalMinor = draft.totalMinor;
    order.roundingMinor = draft.roundingMinor;
    order.secondaryCurrencyCode = draft.secondaryCurrencyCode;
    order.secondaryTotalMinor = draft.secondaryTotalMinor;
    order.rateMicros = draft.rateMicros;
    order.paymentStatusKey = draft.paymentStatusKey;
}

} // namespace tarlex
