/*
 * Works out how much cash a shift's drawer should hold in each currency, compares that with the
 * count, and totals the shift's orders by payment method. expectedCash files the movements under
 * their currencies in Accumulators, and its result feeds countCash and drawerCurrencies;
 * varianceSeverity grades a difference such as countCash yields. summarize works from the orders
 * alone but shares changeCurrencyOf with expectedCash, so both take change out of the currency it
 * was handed back in.
 */
#include "core/back_office/shift.h"

#include "core/money/checked_math.h"
#include "core/money/js_math.h"

#include <QHashFunctions>

#include <algorithm>

namespace tarlex {

namespace {

const QString kCash = QStringLiteral("cash");
const QString kDebt = QStringLiteral("debt");

// The running sums of one currency; the map keeps them sorted by code.
class Accumulators {
public:
    CashExpectation& of(const QString& code)
    {
        // Asking for a currency creates its entry, so even a zero amount makes it appear in the
        // result. References into a std::map stay valid when later currencies are added.
        auto [it, inserted] = m_byCode.try_emplace(code);
        if (inserted)
            it->second.currencyCode = code;
        return it->second;
    }

    std::vector<CashExpectation> finish()
    {
        std::vector<CashExpectation> out;
        out.reserve(m_byCode.size());
        for (auto& [code, e] : m_byCode) {
            // Opening 50000, cash in 20000 and debt payments 5000, less change 3000, refunds 2000,
            // expenses 4000 and pay-outs 1000, give 65000.
            int64_t expected = checkedAdd(checkedAdd(e.openingMinor, e.cashInMinor), e.debtPaymentsMinor);
            expected = checkedSub(expected, e.changeGivenMinor);
            expected = checkedSub(expected, e.refundsMinor);
            expected = checkedSub(expected, e.expensesMinor);
            e.expectedMinor = checkedSub(expected, e.cashOutMinor);
            out.push_back(e);
        }
        return out;
    }

private:
    std::map<QString, CashExpectation> m_byCode;
};

// The running total of a (method, currency) pair, added in first-seen order.
int64_t& totalOf(std::vector<MethodTotal>& totals, const QString& methodKey, const QString& currencyCode)
{
    auto it = std::find_if(totals.begin(), totals.end(),
        [&](const MethodTotal& t) { return t.methodKey == methodKey && t.currencyCode == currencyCode; });
    // Inserting may move the elements, so a returned reference holds only until the next call that
    // adds a pair.
    if (it == totals.end())
        it = totals.insert(totals.end(), { methodKey, currencyCode, 0 });
    return it->amountMinor;
}

} // namespace

QString changeCurrencyOf(const QString& currencyCode, const std::optional<QString>& changeCurrencyCode)
{
    // An empty code counts as absent; otherwise the change would open a currency without a name.
    return changeCurrencyCode && !changeCurrencyCode->isEmpty() ? *changeCurrencyCode : currencyCode;
}

bool CashExpectation::hasMovement() const
{
    // The parts are tested one by one because they can cancel out: 5000 in and 5000 of expenses
    // expect 0, yet cash moved.
    return openingMinor != 0 || cashInMinor != 0 || changeGivenMinor != 0 || debtPaymentsMinor != 0 || refundsMinor != 0
        || expensesMinor != 0 || cashOutMinor != 0;
}

QString MethodTotal::toString() const
{
    // The arg call with several strings fills all places in one pass, so a "%2" inside a method
    // key is not taken for a placeholder.
    return QStringLiteral("MethodTotal(%1, %2, %3)").arg(methodKey, currencyCode, QString::number(amountMinor));
}

size_t qHash(const MethodTotal& total, size_t seed) noexcept
{
    return qHashMulti(seed, total.methodKey, total.currencyCode, total.amountMinor);
}

std::vector<CashExpectation> expectedCash(const std::vector<ShiftPayment>& payments,
    const std::map<QString, int64_t>& openingFloats, const DrawerMovements& movements)
{
    Accumulators acc;
    for (const auto& [code, opening] : openingFloats)
        acc.of(code).openingMinor = opening;

    for (const ShiftPayment& p : payments) {
        if (p.methodKey != kCash)
            continue;
        // The full amount handed over goes in here and the change is booked apart, since it may
        // leave in another currency: a payment in USD with change in IQD raises cash in for USD
        // and change given for IQD.
        addTo(acc.of(p.currencyCode).cashInMinor, p.amountMinor);
        if (p.changeMinor > 0)
            addTo(acc.of(changeCurrencyOf(p.currencyCode, p.changeCurrencyCode)).changeGivenMinor, p.changeMinor);
    }
    for (const DrawerDebtPayment& d : movements.debtPayments) {
        if (d.methodKey == kCash)
            addTo(acc.of(d.currencyCode).debtPaymentsMinor, d.amountMinor);
    }
    for (const ShiftPayment& r : movements.refunds) {
        if (r.methodKey != kCash)
            continue;
        addTo(acc.of(r.currencyCode).refundsMinor, r.amountMinor);
        // Change handed back by the customer on a refund returns to the drawer.
        if (r.changeMinor >= 1) {
            int64_t& refunds = acc.of(changeCurrencyOf(r.currencyCode, r.changeCurrencyCode)).refundsMinor;
            // A refund of 10000 with 2000 handed back counts as 8000. If the change came in
            // another currency, that currency's refunds can turn negative, and finish then raises
            // its expected amount.
            refunds = checkedSub(refunds, r.changeMinor);
        }
    }
    for (const DrawerOutflow& e : movements.expenses)
        addTo(acc.of(e.currencyCode).expensesMinor, e.amountMinor);
    for (const DrawerDebtPayment& c : movements.customerCashOuts) {
        if (c.methodKey == kCash)
            addTo(acc.of(c.currencyCode).cashOutMinor, c.amountMinor);
    }
    return acc.finish();
}

std::vector<CashCount> countCash(
    const std::vector<CashExpectation>& expectations, const std::map<QString, int64_t>& counted)
{
    std::vector<CashCount> out;
    out.reserve(expectations.size());
    for (const CashExpectation& e : expectations) {
        // The expectations drive the result, so a counted currency without one is dropped.
        // Expected 65000 and counted 64500 give -500: a negative difference is missing cash.
        const auto it = counted.find(e.currencyCode);
        const int64_t amount = it == counted.end() ? 0 : it->second;
        out.push_back({ e.currencyCode, e.expectedMinor, amount, checkedSub(amount, e.expectedMinor) });
    }
    return out;
}

VarianceSeverity varianceSeverity(int64_t differenceMinor, int64_t expectedMinor)
{
    if (differenceMinor == 0)
        return VarianceSeverity::ok;
    // Negating the lowest int64_t would overflow, so the magnitude is taken in 128 bits.
    const Int128 magnitude = differenceMinor < 0 ? -Int128(differenceMinor) : Int128(differenceMinor);
    // An expected 50000 gives 1 % = 500, so 1000 applies; 250000 gives 2500, where a difference of
    // 2500 is still small and 2501 serious. A negative expectation also falls back to 1000.
    const int64_t threshold = std::max<int64_t>(1000, jsRound(static_cast<double>(expectedMinor) * 0.01));
    return magnitude > threshold ? VarianceSeverity::serious : VarianceSeverity::small;
}

std::vector<QString> drawerCurrencies(
    const std::vector<QString>& codes, const QString& primaryCode, const std::vector<CashExpectation>& expected)
{
    std::vector<QString> out { primaryCode };
    const auto append = [&out](const QString& code) {
        if (std::find(out.begin(), out.end(), code) == out.end())
            out.push_back(code);
    };
    for (const QString& code : codes)
        append(code);
    for (const CashExpectation& e : expected) {
        // Only this list is filtered by movement; the given codes appear even when nothing moved
        // in them.
        if (e.hasMovement())
            append(e.currencyCode);
    }
    return out;
}

bool isBlankForeignCount(const QString& currencyCode, const QString& primaryCode, int64_t openingMinor,
    int64_t expectedMinor, std::optional<int64_t> countedMinor, std::optional<int64_t> differenceMinor)
{
    // A missing count or difference is treated like 0, and the primary currency is never blank,
    // even with all amounts at zero.
    return currencyCode != primaryCode && openingMinor == 0 && expectedMinor == 0 && countedMinor.value_or(0) == 0
        && differenceMinor.value_or(0) == 0;
}

ShiftSummary summarize(const std::vector<ShiftOrder>& orders, const QString& primaryCode)
{
    ShiftSummary summary;
    // (method, currency) pairs in first-seen order; sorted at the end.
    std::vector<MethodTotal> totals;
    for (const ShiftOrder& order : orders) {
        if (order.voidedAtIso && !order.voidedAtIso->isEmpty()) {
            ++summary.voidedCount;
            continue;
        }
        ++summary.orderCount;
        addTo(summary.totalMinor, order.totalMinor);
        for (const ShiftOrderPayment& p : order.payments) {
            addTo(totalOf(totals, p.methodKey, p.currencyCode), p.amountMinor);
            if (p.methodKey == kCash && p.changeMinor > 0) {
                // Cash of 20000 with 3000 change leaves 17000 kept. Change in another currency
                // lowers that currency's cash total, which goes below zero if less cash came in
                // than went out.
                int64_t& kept = totalOf(totals, kCash, changeCurrencyOf(p.currencyCode, p.changeCurrencyCode));
                kept = checkedSub(kept, p.changeMinor);
            }
            if (p.methodKey == kDebt)
                addTo(summary.debtMinor, p.amountMinor);
        }
    }
    // Primary currency first, then by currency code, then by method. Each pair occurs once in the
    // list, so no two elements compare equal and the unstable sort still gives a fixed order.
    std::sort(totals.begin(), totals.end(), [&primaryCode](const MethodTotal& a, const MethodTotal& b) {
        const bool aPrimary = a.currencyCode == primaryCode;
        const bool bPrimary = b.currencyCode == primaryCode;
        if (aPrimary != bPrimary)
            return aPrimary;
        if (const int c = QString::compare(a.currencyCode, b.currencyCode); c != 0)
            return c < 0;
        return QString::compare(a.methodKey, b.methodKey) < 0;
    });
    summary.methodTotals = std::move(totals);
    return summary;
}

} // namespace tarlex
