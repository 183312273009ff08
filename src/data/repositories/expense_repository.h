#pragma once

// The store's expenses (recorded once, voided at most once, never edited) and its own
// expense categories beside the eight built-in ones.

#include "core/back_office/net_profit.h"
#include "data/repositories/expense_models.h"
#include "data/repositories/repo_support.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarlex {

class ExpenseRepository {
public:
    // Recording needs the right to record expenses (cashiers only where the store allows it),
    // voiding "expense.void", changing categories "expense.categories", all of the session's
    // active member; nobody signed in is refused.
    explicit ExpenseRepository(AppDatabase& database, AppClock* clock = nullptr, const SessionActor* session = nullptr);

    QString createExpense(const ExpenseDraft& draft);
    void voidExpense(const QString& expenseId, const QString& reasonKey);
    std::optional<ExpenseRow> byId(const QString& expenseId);

    // Both days included, voided expenses too; newest day first, then newest recorded.
    std::vector<ExpenseRow> between(const QString& firstDay, const QString& lastDay);
    Watch<std::vector<ExpenseRow>> watchBetween(
        const QString& firstDay, const QString& lastDay, WatchListener<std::vector<ExpenseRow>> listener);

    // By name, then id.
    std::vector<ExpenseCategoryRow> categories(bool includeArchived = false);
    Watch<std::vector<ExpenseCategoryRow>> watchCategories(
        WatchListener<std::vector<ExpenseCategoryRow>> listener, bool includeArchived = false);
    // Adds a category (as the expense form does on the fly) or renames one; gives its id.
    QString saveCategory(const QString& name, const std::optional<QString>& id = std::nullopt);
    void archiveCategory(const QString& categoryId);

private:
    void require(const QString& permission) const;
    void requireRecording() const;

    RepoContext m_ctx;
    AppDatabase& m_app;
};

// The net-profit inputs of expense rows, in order.
std::vector<NetProfitExpense> netProfitExpenses(const std::vector<ExpenseRow>& rows);

} // namespace tarlex
