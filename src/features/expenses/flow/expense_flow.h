#pragma once

// The expense family's writes: recording an expense, voiding one, and adding, renaming and
// archiving the store's own categories. Each write is the repository's one transaction; a
// refusal comes back as a problem the sheets put in words, never as an exception, so the
// sheet stays open with what was typed.

#include "features/expenses/state/expense_ports.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace tarlex {
class AppLocalizations;
}

namespace tarlex::expenses {

enum class ExpenseProblem {
    categoryMissing,
    dateInvalid,
    amountNotPositive,
    needsShift,
    // Another live category has that name (trimmed, ignoring case).
    categoryExists,
    other
};

// The user text of a problem.
QString expenseProblemText(const AppLocalizations& t, ExpenseProblem problem);

// A write's result: the id it gives (when it gives one), or the problem that stopped it.
struct ExpenseOutcome {
    std::optional<QString> id;
    std::optional<ExpenseProblem> problem;
    bool ok() const { return !problem; }
};

// A category added from the expense form, with the categories as they are after it.
struct CategoryAdded {
    ExpenseOutcome outcome;
    CategoryRows categories;
};

class ExpenseFlow final {
public:
    explicit ExpenseFlow(ExpensePorts ports);

    ExpenseOutcome record(const ExpenseDraft& draft);
    ExpenseOutcome voidExpense(const QString& expenseId, const QString& reasonKey);

    CategoryRows categories() const;
    Watch<CategoryRows> watchCategories(WatchListener<CategoryRows> listener) const;
    // The store category named `name` (trimmed) among `known` ignoring case, else a new one.
    // A blank name writes nothing and gives neither id nor problem.
    CategoryAdded addCategory(const QString& name, const CategoryRows& known);
    // Renames `row` to the trimmed `name`. The same name writes nothing; a name that another
    // of `shown` carries is refused.
    ExpenseOutcome renameCategory(const ExpenseCategoryRow& row, const QString& name, const CategoryRows& shown);
    ExpenseOutcome archiveCategory(const QString& categoryId);

    // The open shift a drawer expense of the member is paid from.
    std::optional<QString> openShiftId(const QString& userId) const;

private:
    ExpensePorts m_ports;
};

} // namespace tarlex::expenses
