/*
 * Carries out the expense writes through the ports and turns whatever they throw into an outcome
 * value. Each write catches at its own boundary and hands the current exception to one mapping,
 * which picks the problem by the exception's code. Some cases are settled before a port is called:
 * blank, unchanged and already used category names. The plain reads, `categories`,
 * `watchCategories` and `openShiftId`, have no such guard, so an exception from them reaches the
 * caller.
 */
#include "features/expenses/flow/expense_flow.h"

#include "l10n/gen/app_localizations.h"

#include <exception>

namespace tarlex::expenses {

namespace {

// The problem of a refused write; refusals the sheets do not explain are "other".
ExpenseProblem problemOf(const std::exception_ptr& error)
{
    // Rethrowing is how the stored exception gets its type back for the catch clauses. A null
    // pointer, an unlisted code and an exception of another type all end at `other` below.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const ExpenseException& e) {
        const QString& code = e.code();
        if (code == QLatin1String("expenseCategoryMissing"))
            return ExpenseProblem::categoryMissing;
        if (code == QLatin1String("expenseDateInvalid"))
            return ExpenseProblem::dateInvalid;
        if (code == QLatin1String("amountPositive"))
            return ExpenseProblem::amountNotPositive;
        if (code == QLatin1String("cashOutNeedsShift"))
            return ExpenseProblem::needsShift;
    } catch (...) {
    }
    return ExpenseProblem::other;
}

ExpenseOutcome refused(const std::exception_ptr& error)
{
    return { std::nullopt, problemOf(error) };
}

// Names compared for sameness: trimmed and lower-cased.
QString normName(const QString& name)
{
    return name.trimmed().toLower();
}

} // namespace

QString expenseProblemText(const AppLocalizations& t, ExpenseProblem problem)
{
    switch (problem) {
    case ExpenseProblem::categoryMissing:
        return t.expensesErrorCategory();
    case ExpenseProblem::dateInvalid:
        return t.expensesErrorDate();
    case ExpenseProblem::amountNotPositive:
        return t.expensesErrorAmount();
    case ExpenseProblem::needsShift:
        return t.customersGiveCashNeedsShift();
    case ExpenseProblem::categoryExists:
        return t.expensesCategoryExists();
    // Leaves the switch for the generic text. There is no default label, so a compiler that checks
    // enum switches can point out a newly added problem that has no text here.
    case ExpenseProblem::other:
        break;
    }
    return t.commonErrorGeneric();
}

ExpenseFlow::ExpenseFlow(ExpensePorts ports)
    : m_ports(std::move(ports))
{
}

ExpenseOutcome ExpenseFlow::record(const ExpenseDraft& draft)
{
    try {
        return { m_ports.createExpense(draft), std::nullopt };
    } catch (...) {
        return refused(std::current_exception());
    }
}

ExpenseOutcome ExpenseFlow::voidExpense(const QString& expenseId, const QString& reasonKey)
{
    try {
        m_ports.voidExpense(expenseId, reasonKey);
        // Neither an id nor a problem: `ok()` is true, and callers must not expect an id after a
        // void.
        return {};
    } catch (...) {
        return refused(std::current_exception());
    }
}

CategoryRows ExpenseFlow::categories() const
{
    return m_ports.categories();
}

Watch<CategoryRows> ExpenseFlow::watchCategories(WatchListener<CategoryRows> listener) const
{
    return m_ports.watchCategories(std::move(listener));
}

CategoryAdded ExpenseFlow::addCategory(const QString& text, const CategoryRows& known)
{
    const QString name = text.trimmed();
    // Here `ok()` is true although nothing was saved, so a caller has to check the id before
    // selecting the category.
    if (name.isEmpty())
        return { {}, known };
    for (const ExpenseCategoryRow& category : known) {
        // Typing " taxi " when "Taxi" is known gives back that category's id and writes nothing,
        // so the form can select it as if it had just been added.
        if (category.name.compare(name, Qt::CaseInsensitive) == 0)
            return { { category.id, std::nullopt }, known };
    }
    try {
        QString id = m_ports.saveCategory(name, std::nullopt);
        // The categories are read again after the save, so the returned list comes from the store
        // and not from `known`, which predates the new entry.
        return { { std::move(id), std::nullopt }, m_ports.categories() };
    } catch (...) {
        return { refused(std::current_exception()), known };
    }
}

ExpenseOutcome ExpenseFlow::renameCategory(
    const ExpenseCategoryRow& row, const QString& text, const CategoryRows& shown)
{
    const QString name = text.trimmed();
    // An exact comparison, so changing only the case, such as "taxi" to "Taxi", goes on to be
    // saved.
    if (name == row.name)
        return { row.id, std::nullopt };
    for (const ExpenseCategoryRow& other : shown) {
        // The row's own entry is skipped, as otherwise a change of case would clash with the row
        // itself. Only the names in `shown` are checked here; a refusal by the port is handled
        // below.
        if (other.id != row.id && normName(other.name) == normName(name))
            return { std::nullopt, ExpenseProblem::categoryExists };
    }
    try {
        return { m_ports.saveCategory(name, row.id), std::nullopt };
    } catch (...) {
        return refused(std::current_exception());
    }
}

ExpenseOutcome ExpenseFlow::archiveCategory(const QString& categoryId)
{
    try {
        m_ports.archiveCategory(categoryId);
        return {};
    } catch (...) {
        return refused(std::current_exception());
    }
}

std::optional<QString> ExpenseFlow::openShiftId(const QString& userId) const
{
    return m_ports.openShiftId(userId);
}

} // namespace tarlex::expenses
