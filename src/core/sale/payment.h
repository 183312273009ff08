#pragma once

#include "core/money/currency.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tarlex {

// One tender handed over by the customer. A "debt" tender carries 0.
struct Tender {
    QString methodKey; // "cash", "debt" or another payment method's key
    QString currencyCode;
    int64_t amountMinor = 0;

    friend bool operator==(const Tender&, const Tender&) = default;
};

struct PaymentContext {
    QString currencyCode; // the order's currency
    QString secondaryCode; // the second currency; the order's currency when there is none
    int64_t rateMicros = 1000000; // one unit of the second currency in order-currency units, × 10^6
    int64_t cashStep = 0; // 0 or 1: no cash rounding
    CashRoundingMode roundingMode = CashRoundingMode::up;

    PaymentContext copyWith(std::optional<int64_t> cashStep) const;

    friend bool operator==(const PaymentContext&, const PaymentContext&) = default;
};

// How far the tenders go. `complete` is the flag that matters: a plan that does not cover
// the total has complete == false and a positive dueMinor; nothing may be booked from it
// unless the sale goes on credit (see Settlement).
struct PaymentPlan {
    int64_t paidMinor = 0;
    int64_t dueMinor = 0;
    int64_t changeMinor = 0;
    int64_t roundingMinor = 0; // total + change − paid when complete; negative when cash paid more
    bool complete = false;

    friend bool operator==(const PaymentPlan&, const PaymentPlan&) = default;
};

struct Settlement {
    PaymentPlan plan;
    bool onCredit = false;
    int64_t debtMinor = 0;
    QString paymentStatus; // "paid", "partial" or "debt"

    // Whether the sale may be booked: the tenders cover the total, or the rest goes on the
    // customer's account. Without a debt tender, paymentStatus reads "paid" even while the
    // plan is incomplete, so callers must ask this, not the status.
    bool bookable() const { return plan.complete || onCredit; }

    friend bool operator==(const Settlement&, const Settlement&) = default;
};

// A tender's amount in the order's currency, in exact integer arithmetic.
int64_t tenderInOrderCurrency(const Tender& tender, const PaymentContext& context);

PaymentPlan computePayment(int64_t totalMinor, const std::vector<Tender>& tenders, const PaymentContext& context);

Settlement settle(int64_t totalMinor, const std::vector<Tender>& tenders, const PaymentContext& context);

// What is still due when the rest is paid in cash, cash rounding included.
int64_t cashDue(int64_t totalMinor, const std::vector<Tender>& tenders, const PaymentContext& context);

// Up to five amounts, ascending, for the quick buttons of a cash tender.
std::vector<int64_t> quickTenders(int64_t amountMinor, const QString& currencyCode);

// The remainder of a by b in 0 … b − 1 for b > 0, also for a negative a (C++ % is not).
int64_t euclideanMod(int64_t a, int64_t b);

} // namespace tarlex
