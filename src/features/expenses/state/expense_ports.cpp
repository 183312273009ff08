/*
 * Builds a struct of functions through which the expense flows reach the repositories without
 * knowing the container. Each function looks its repository up in the container at the moment it
 * is called, not when the struct is made. The category and expense functions pass straight on;
 * openShiftId also joins the till's identity with the shift lookup.
 */
#include "features/expenses/state/expense_ports.h"

#include "core/state/provider_container.h"
#include "data/providers/expense_repository_provider.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/shift_repository_provider.h"
#include "data/repositories/expense_repository.h"
#include "data/repositories/kv_repository.h"
#include "data/repositories/shift_repository.h"
#include "features/shifts/flow/open_shift_gate.h"

namespace tarlex::expenses {

ExpensePorts expensePorts(state::ProviderContainer& container)
{
    // The functions copy this pointer, so the container must outlive the returned struct and its
    // copies.
    state::ProviderContainer* c = &container;
    ExpensePorts ports;
    ports.createExpense
        = [c](const ExpenseDraft& draft) { return c->read(expenseRepositoryProvider)->createExpense(draft); };
    ports.voidExpense = [c](const QString& expenseId, const QString& reasonKey) {
        c->read(expenseRepositoryProvider)->voidExpense(expenseId, reasonKey);
    };
    ports.categories = [c] { return c->read(expenseRepositoryProvider)->categories(); };
    ports.watchCategories = [c](WatchListener<CategoryRows> listener) {
        return c->read(expenseRepositoryProvider)->watchCategories(std::move(listener), false);
    };
    ports.saveCategory = [c](const QString& name, const std::optional<QString>& id) {
        return c->read(expenseRepositoryProvider)->saveCategory(name, id);
    };
    ports.archiveCategory
        = [c](const QString& categoryId) { c->read(expenseRepositoryProvider)->archiveCategory(categoryId); };
    // The till id is read first, at call time, because openShiftHere needs it beside the user.
    // Only the shift's id is passed on; no open shift gives nullopt.
    ports.openShiftId = [c](const QString& userId) -> std::optional<QString> {
        const std::optional<QString> terminal = c->read(kvRepositoryProvider)->identity().terminalId().get();
        const std::optional<ShiftRow> shift
            = shifts::openShiftHere(*c->read(shiftRepositoryProvider), terminal, userId);
        return shift ? std::optional<QString>(shift->id) : std::nullopt;
    };
    return ports;
}

} // namespace tarlex::expenses
