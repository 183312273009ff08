#pragma once

// What the expense flows need from the program: the expense repository's writes and the
// category reads around them, and the open shift a drawer expense is paid from. Each
// function reads its repository when it runs, so a member signing in again meanwhile is
// the one who writes.

#include "data/db/generated/expense_tables.g.h"
#include "data/db/watched_query.h"
#include "data/repositories/expense_models.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::expenses {

using CategoryRows = std::vector<ExpenseCategoryRow>;

struct ExpensePorts {
    std::function<QString(const ExpenseDraft&)> createExpense;
    std::function<void(const QString& expenseId, const QString& reasonKey)> voidExpense;
    // The live store categories, by name then id.
    std::function<CategoryRows()> categories;
    std::function<Watch<CategoryRows>(WatchListener<CategoryRows>)> watchCategories;
    // Adds a category (no id) or renames one; gives its id.
    std::function<QString(const QString& name, const std::optional<QString>& id)> saveCategory;
    std::function<void(const QString& categoryId)> archiveCategory;
    // The open shift of this till, or on a device without a till id of the member.
    std::function<std::optional<QString>(const QString& userId)> openShiftId;
};

ExpensePorts expensePorts(state::ProviderContainer& container);

} // namespace tarlex::expenses
