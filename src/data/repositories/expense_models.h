#pragma once

// The records that cross the expense repository: the draft of a new expense and the
// repository's refusals.

#include "data/repositories/repo_support.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <utility>

namespace tarlex {

// A refusal with one code: "expenseCategoryMissing", "amountPositive", "cashOutNeedsShift",
// "expenseDateInvalid", "voidReasonUnknown", "forbidden", "expenseMissing",
// "expenseAlreadyVoided", "expenseCategoryNameRequired".
class ExpenseException : public RepositoryException {
public:
    explicit ExpenseException(QString code)
        : RepositoryException(QStringLiteral("ExpenseException"), std::move(code))
    {
    }
};

struct ExpenseDraft {
    std::optional<QString> categoryKey; // a built-in category
    std::optional<QString> categoryId; // a store category
    QString currencyCode;
    int64_t amountMinor = 0;
    QString spentOn; // the store-local day, "YYYY-MM-DD"
    QString note; // blank means none
    bool fromDrawer = false;
    std::optional<QString> shiftId; // needed when paid from the drawer
    std::optional<int64_t> rateMicros; // to the primary currency, for a foreign currency
};

} // namespace tarlex
