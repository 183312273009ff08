#pragma once

// The days of the expenses screen: a label per day over one card of its expenses, each with
// its category, note, who recorded it, its amount and, while it counts, its menu.

#include "features/expenses/state/expense_period_view.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace tarlex::expenses {

struct ExpenseRights {
    bool record = false;
    bool voiding = false;
    bool manageCategories = false;
};

struct ExpenseListActions {
    std::function<void(const ExpenseRow&)> repeat;
    std::function<void(const ExpenseRow&)> voidExpense;
};

class ExpenseTile final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExpenseTile)

public:
    ExpenseTile(const ExpenseRow& row, const ExpensePeriodData& data, const ExpenseRights& rights,
        ExpenseListActions actions, QWidget* parent = nullptr);
};

// The days to show under a filter: those with an expense of the category, with only those.
std::vector<ExpenseDay> filteredDays(const ExpensePeriodData& data, const std::optional<QString>& filter);

// The list of days, or its empty state; `today` and `yesterday` are store days.
QWidget* buildExpenseDays(const ExpensePeriodData& data, const std::optional<QString>& filter,
    const ExpenseRights& rights, const ExpenseListActions& actions, const QString& today, const QString& yesterday,
    QWidget* parent);

} // namespace tarlex::expenses
