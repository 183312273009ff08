#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tarlex {

struct NetProfitExpense {
    std::optional<QString> categoryKey; // a built-in category key
    std::optional<QString> categoryId; // a store category id
    QString currencyCode;
    int64_t amountMinor = 0;
    std::optional<int64_t> rateMicros; // the rate recorded with the expense
    bool voided = false;
};

struct NetProfitPayout {
    QString currencyCode;
    int64_t amountMinor = 0; // net pay of a salary payout
};

struct NetProfitLine {
    QString code; // "salesProfit", "expenses" or "payroll"
    int64_t amountMinor = 0;

    friend bool operator==(const NetProfitLine&, const NetProfitLine&) = default;
};

struct NetProfitCategory {
    std::optional<QString> key; // only when there is no id
    std::optional<QString> id;
    int64_t amountMinor = 0;

    friend bool operator==(const NetProfitCategory&, const NetProfitCategory&) = default;
};

struct UnconvertedAmount {
    int64_t amountMinor = 0;
    QString currencyCode;

    friend bool operator==(const UnconvertedAmount&, const UnconvertedAmount&) = default;
};

struct NetProfitResult {
    bool hasCosts = false;
    std::vector<NetProfitLine> lines;
    int64_t netMinor = 0;
    std::vector<NetProfitCategory> categories;
    std::vector<UnconvertedAmount> unconvertedExpenses;
    std::vector<UnconvertedAmount> unconvertedPayroll;
};

// The base and quote codes of the store's current rate context.
struct RatePair {
    QString baseCode;
    QString quoteCode;
};

// Sales profit minus the included expenses (converted with their own recorded rate
// where possible) and payroll payouts in the base currency; what cannot be converted is
// listed per currency instead of counted.
NetProfitResult netProfit(const std::vector<NetProfitExpense>& expenses, bool includeExpenses,
    const std::vector<NetProfitPayout>& payouts, bool includePayroll, const QString& baseCode,
    const std::optional<RatePair>& ratePair, int64_t salesProfitMinor);

} // namespace tarlex
