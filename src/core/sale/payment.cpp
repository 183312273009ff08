/*
 * Tenders in one or more currencies are converted to the order's currency and weighed against a
 * total, giving what is paid, still due, handed back and lost or gained by cash rounding.
 * computePayment does this work; settle wraps it for sales that may go on credit, and cashDue asks
 * it what a cash payment would still need. quickTenders stands apart and only proposes amounts.
 * Sums go through checked arithmetic, and conversions use 128-bit intermediates before narrowing.
 */
#include "core/sale/payment.h"

#include "core/errors.h"
#include "core/money/checked_math.h"
#include "core/money/format.h"
#include "core/money/js_math.h"

#include <algorithm>
#include <cmath>

namespace tarlex {

namespace {

const QString kCash = QStringLiteral("cash");
const QString kDebt = QStringLiteral("debt");

// n × 10^k, or n ÷ 10^−k truncated when k is negative.
Int128 scaleByDigits(Int128 n, int k)
{
    if (k >= 0) {
        return checkedMul128(n, pow10Int64(k));
    }
    return n / pow10Int64(-k);
}

bool hasCash(const std::vector<Tender>& tenders)
{
    return std::any_of(tenders.begin(), tenders.end(), [](const Tender& t) { return t.methodKey == kCash; });
}

} // namespace

int64_t euclideanMod(int64_t a, int64_t b)
{
    const int64_t r = a % b;
    // C++ gives a remainder the sign of the dividend: −130 % 250 is −130, and adding 250 turns it
    // into 120.
    return r < 0 ? r + b : r;
}

PaymentContext PaymentContext::copyWith(std::optional<int64_t> newCashStep) const
{
    PaymentContext copy = *this;
    // No value keeps the current step, while 0 is a real value that switches cash rounding off.
    if (newCashStep) {
        copy.cashStep = *newCashStep;
    }
    return copy;
}

int64_t tenderInOrderCurrency(const Tender& tender, const PaymentContext& context)
{
    if (tender.currencyCode == context.currencyCode) {
        return tender.amountMinor;
    }
    const int digits = getCurrency(context.currencyCode).minorUnits - getCurrency(tender.currencyCode).minorUnits;
    if (tender.currencyCode == context.secondaryCode) {
        // The digit difference is applied before the micros are divided out, and adding 500000
        // rounds half up. With a rate of 1310 (1310000000 micros), 1000 minor units at 2 digits
        // become 13100 in an order currency with 0 digits.
        const Int128 n = scaleByDigits(checkedMul128(tender.amountMinor, context.rateMicros), digits);
        return narrowToInt64(checkedAdd128(n, 500000) / 1000000);
    }
    // Callers give such tenders only with a rate; a zero rate is refused instead of
    // dividing by it.
    if (context.rateMicros == 0) {
        throw ArgumentError(QStringLiteral("rateMicros"), QStringLiteral("0"), QStringLiteral("Kein Wechselkurs"));
    }
    // This is the inverse of the branch above, dividing by the rate: 13100 units without minor
    // digits become 1000 minor units at 2 digits under the same rate of 1310. Half the rate is
    // added first to round to nearest.
    const Int128 n = scaleByDigits(checkedMul128(tender.amountMinor, 1000000), digits);
    return narrowToInt64(checkedAdd128(n, context.rateMicros / 2) / context.rateMicros);
}

PaymentPlan computePayment(int64_t totalMinor, const std::vector<Tender>& tenders, const PaymentContext& context)
{
    int64_t paid = 0;
    int64_t nonCash = 0;
    for (const Tender& tender : tenders) {
        const int64_t value = tenderInOrderCurrency(tender, context);
        paid = checkedAdd(paid, value);
        if (tender.methodKey != kCash) {
            nonCash = checkedAdd(nonCash, value);
        }
    }

    const int64_t step = context.cashStep;
    const bool anyCash = hasCash(tenders);
    // Only the part not covered by other methods can be paid in notes and coins, so only this part
    // is rounded.
    const int64_t cashPart = checkedSub(totalMinor, nonCash);
    int64_t due = totalMinor;
    if (step > 1 && anyCash && cashPart > 0) {
        const int64_t r = cashPart % step; // cashPart > 0: the remainder is not negative
        if (r != 0) {
            // With a step of 250 and a cash part of 1130, r is 130 and the lower multiple is 1000.
            // Up gives 1250, down stays at 1000, and nearest gives 1250 because 260 reaches the
            // step.
            int64_t rounded = cashPart - r;
            switch (context.roundingMode) {
            case CashRoundingMode::up:
                rounded += step;
                break;
            case CashRoundingMode::down:
                break;
            case CashRoundingMode::nearest:
                if (2 * r >= step) {
                    rounded += step;
                }
                break;
            }
            if (rounded < 1) {
                rounded = step; // cash never rounds to nothing
            }
            due = checkedAdd(nonCash, rounded);
        }
    }

    // The comparison uses the rounded amount, so a total of 1130 rounded down to 1000 is complete
    // once 1000 is paid.
    if (paid < due) {
        return PaymentPlan { paid, due - paid, 0, 0, false };
    }

    int64_t change = 0;
    if (step <= 1 || !anyCash) {
        change = paid - due;
    } else {
        // A cash part below one step was raised to a full step above, and the change has to match
        // that. For a total of 100, step 250 and 250 paid, the surplus of 150 would otherwise
        // round to 250 under nearest and hand all the money back.
        const CashRoundingMode mode = (cashPart > 0 && cashPart < step) ? CashRoundingMode::up : context.roundingMode;
        const int64_t over = checkedSub(paid, totalMinor);
        const int64_t g = euclideanMod(over, step);
        // Subtracting the non-negative remainder first makes this a floor division, also when less
        // than the total was paid. Paying 1000 on 1130 gives over −130, g 120 and q −1; the bump
        // for rounding down then brings the change to 0.
        const int64_t q = (over - g) / step;
        int64_t bump = 0;
        // The amount due rounds a half up, so the change must round it down to agree: total 1125
        // is due as 1250, and paying 1250 leaves a surplus of 125 and no change.
        if (mode == CashRoundingMode::nearest && 2 * g > step) {
            bump = 1; // a half goes down
        } else if (mode == CashRoundingMode::down && g != 0) {
            bump = 1;
        }
        change = std::max<int64_t>(0, checkedMul(step, q + bump));
    }
    return PaymentPlan { paid, 0, change, checkedSub(checkedAdd(totalMinor, change), paid), true };
}

Settlement settle(int64_t totalMinor, const std::vector<Tender>& tenders, const PaymentContext& context)
{
    Settlement settlement;
    settlement.onCredit
        = std::any_of(tenders.begin(), tenders.end(), [](const Tender& t) { return t.methodKey == kDebt; });
    // Debt tenders are only a marker for credit. Taking them out keeps their amounts from counting
    // as paid.
    std::vector<Tender> paying;
    std::copy_if(tenders.begin(), tenders.end(), std::back_inserter(paying),
        [](const Tender& t) { return t.methodKey != kDebt; });
    // A sale that goes on credit is not cash-rounded.
    const PaymentContext effective = settlement.onCredit ? context.copyWith(0) : context;
    settlement.plan = computePayment(totalMinor, paying, effective);
    if (settlement.onCredit) {
        settlement.debtMinor = std::max<int64_t>(0, checkedSub(totalMinor, settlement.plan.paidMinor));
    }
    if (settlement.debtMinor == 0) {
        settlement.paymentStatus = QStringLiteral("paid");
    } else {
        // Less than one minor unit paid makes the whole sale a debt; any positive payment that
        // leaves a rest makes it partial.
        settlement.paymentStatus = settlement.plan.paidMinor < 1 ? QStringLiteral("debt") : QStringLiteral("partial");
    }
    return settlement;
}

int64_t cashDue(int64_t totalMinor, const std::vector<Tender>& tenders, const PaymentContext& context)
{
    std::vector<Tender> withCash = tenders;
    // The zero cash tender adds nothing to the paid sum, but its presence turns cash rounding on.
    withCash.push_back(Tender { kCash, context.currencyCode, 0 });
    return computePayment(totalMinor, withCash, context).dueMinor;
}

std::vector<int64_t> quickTenders(int64_t amountMinor, const QString& currencyCode)
{
    const Currency currency = getCurrency(currencyCode);
    // A minimum of 1 keeps the division at the end from dividing by zero.
    const int64_t step = std::max<int64_t>(currency.roundingStepMinor, 1);
    const int64_t unit = pow10Int64(currency.minorUnits);
    static const std::vector<int64_t> withMinorDigits = { 1, 5, 10, 20, 50, 100 };
    static const std::vector<int64_t> withoutMinorDigits = { 250, 500, 1000, 5000, 10000, 25000, 50000 };
    const std::vector<int64_t>& notes = currency.minorUnits > 0 ? withMinorDigits : withoutMinorDigits;

    std::vector<int64_t> candidates;
    const auto add = [&](int64_t value) {
        if (std::find(candidates.begin(), candidates.end(), value) == candidates.end()) {
            candidates.push_back(value);
        }
    };
    add(roundCash(amountMinor, currencyCode));
    for (int64_t note : notes) {
        const int64_t noteMinor = checkedMul(unit, note);
        // The amount is raised to the next multiple of the note: 12300 with a note of 5000 gives 3
        // notes, or 15000.
        const double multiples = std::ceil(static_cast<double>(amountMinor) / static_cast<double>(noteMinor));
        const int64_t covering = checkedMul(noteMinor, jsRound(multiples));
        if (covering >= amountMinor && covering > 0) {
            add(covering);
        }
        // Notes are tried from small to large and duplicates are skipped, so larger ones are
        // reached only while fewer than five different amounts exist.
        if (candidates.size() >= 5) {
            break;
        }
    }
    std::sort(candidates.begin(), candidates.end());
    if (candidates.size() > 5) {
        candidates.resize(5);
    }
    for (int64_t& value : candidates) {
        value = checkedMul(step, jsRound(static_cast<double>(value) / static_cast<double>(step)));
    }
    return candidates;
}

} // namespace tarlex
