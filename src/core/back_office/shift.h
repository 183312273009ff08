#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace tarlex {

// One payment of a valid order of the shift, or one refund, as the drawer sees it.
struct ShiftPayment {
    QString methodKey;
    QString currencyCode;
    int64_t amountMinor = 0;
    int64_t changeMinor = 0;
    std::optional<QString> changeCurrencyCode;
};

// Cash moving through the drawer for a customer: a debt payment in, or a pay-out.
struct DrawerDebtPayment {
    QString methodKey; // "cash" when the ledger entry names none
    QString currencyCode;
    int64_t amountMinor = 0;
};

// An expense paid from the drawer.
struct DrawerOutflow {
    QString currencyCode;
    int64_t amountMinor = 0;
};

struct ShiftOrderPayment {
    QString methodKey;
    int64_t amountMinor = 0;
    QString currencyCode;
    // The change handed back on a cash payment: the amount handed over less this is what
    // the shop kept.
    int64_t changeMinor = 0;
    std::optional<QString> changeCurrencyCode {};
};

struct ShiftOrder {
    int64_t totalMinor = 0;
    std::optional<QString> voidedAtIso; // absent (or empty) for a valid order
    std::vector<ShiftOrderPayment> payments;
};

// What one currency's drawer should hold.
struct CashExpectation {
    QString currencyCode;
    int64_t openingMinor = 0;
    int64_t cashInMinor = 0;
    int64_t changeGivenMinor = 0;
    int64_t debtPaymentsMinor = 0;
    int64_t refundsMinor = 0;
    int64_t expensesMinor = 0;
    int64_t cashOutMinor = 0;
    int64_t expectedMinor = 0;

    // Anything moved or opened (the expected amount alone does not count).
    bool hasMovement() const;
    friend bool operator==(const CashExpectation&, const CashExpectation&) = default;
};

struct CashCount {
    QString currencyCode;
    int64_t expectedMinor = 0;
    int64_t countedMinor = 0;
    int64_t differenceMinor = 0; // counted - expected

    friend bool operator==(const CashCount&, const CashCount&) = default;
};

struct MethodTotal {
    QString methodKey;
    QString currencyCode;
    int64_t amountMinor = 0;

    // "MethodTotal(cash, IQD, 5000)"
    QString toString() const;
    friend bool operator==(const MethodTotal&, const MethodTotal&) = default;
};

// Over all three fields, like equality, so totals can key a QSet or QHash.
size_t qHash(const MethodTotal& total, size_t seed = 0) noexcept;

struct ShiftSummary {
    int64_t orderCount = 0; // valid orders (receipts)
    int64_t totalMinor = 0; // sum of their totals
    std::vector<MethodTotal> methodTotals;
    int64_t debtMinor = 0; // their "debt" payments, whatever the currency
    int64_t voidedCount = 0;

    friend bool operator==(const ShiftSummary&, const ShiftSummary&) = default;
};

enum class VarianceSeverity { ok, small, serious };

// The lists a drawer's expectation is built from besides the sales payments.
struct DrawerMovements {
    std::vector<DrawerDebtPayment> customerCashOuts;
    std::vector<DrawerDebtPayment> debtPayments;
    std::vector<DrawerOutflow> expenses;
    std::vector<ShiftPayment> refunds;
};

// The currency a payment's change was handed back in: the one the row names, else the
// tender's own (older and pulled rows name none; their receipts gave it in the tender's).
QString changeCurrencyOf(const QString& currencyCode, const std::optional<QString>& changeCurrencyCode);

// One expectation per currency of the opening map or met in a movement, sorted by code.
// Only cash counts, except expenses, which always leave the drawer. Sums are checked.
std::vector<CashExpectation> expectedCash(const std::vector<ShiftPayment>& payments,
    const std::map<QString, int64_t>& openingFloats, const DrawerMovements& movements = {});

// One count per expectation, in order; a currency without a counted entry counts 0.
std::vector<CashCount> countCash(
    const std::vector<CashExpectation>& expectations, const std::map<QString, int64_t>& counted);

// ok for no difference; small up to the larger of 1000 and 1 % of the expected amount.
VarianceSeverity varianceSeverity(int64_t differenceMinor, int64_t expectedMinor);

// The currencies the count screen shows: primary first, then the given ones, then any
// currency whose expectation moved.
std::vector<QString> drawerCurrencies(
    const std::vector<QString>& codes, const QString& primaryCode, const std::vector<CashExpectation>& expected = {});

// A foreign currency line with nothing in it; the shift report leaves it out.
bool isBlankForeignCount(const QString& currencyCode, const QString& primaryCode, int64_t openingMinor,
    int64_t expectedMinor, std::optional<int64_t> countedMinor, std::optional<int64_t> differenceMinor);

// Cash totals are the cash kept: what was handed over less the change given back, in the
// change's currency.
ShiftSummary summarize(const std::vector<ShiftOrder>& orders, const QString& primaryCode);

} // namespace tarlex
