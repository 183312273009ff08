/*
 * Holds the start guide's switches as values and turns the owner's edits into a store update. A
 * flow takes the initial values with fromStore(), derives edited copies with set() and
 * resetStep(), and passes the result of changesFrom() to guideCompanion(). Nothing here touches
 * the database or keeps shared state. A new switch has to be added to the enum, kGuideFields, the
 * name, its card's fields, fromStore() and guideCompanion() alike.
 */
#include "features/onboarding/state/start_guide_logic.h"

namespace tarlex::onboarding {

QString guideFieldName(GuideField field)
{
    switch (field) {
    case GuideField::kitchenPrintEnabled:
        return QStringLiteral("kitchenPrintEnabled");
    case GuideField::customersEnabled:
        return QStringLiteral("customersEnabled");
    case GuideField::creditSalesEnabled:
        return QStringLiteral("creditSalesEnabled");
    case GuideField::expensesEnabled:
        return QStringLiteral("expensesEnabled");
    case GuideField::cashierExpensesAllowed:
        return QStringLiteral("cashierExpensesAllowed");
    case GuideField::payrollEnabled:
        return QStringLiteral("payrollEnabled");
    case GuideField::shiftsEnabled:
        return QStringLiteral("shiftsEnabled");
    case GuideField::customAmountEnabled:
        return QStringLiteral("customAmountEnabled");
    }
    // Reached just by a value outside the enum; without a default label the compiler can warn when
    // a new field is forgotten above.
    return {};
}

QString guideStepName(GuideStep step)
{
    switch (step) {
    case GuideStep::kitchen:
        return QStringLiteral("kitchen");
    case GuideStep::customers:
        return QStringLiteral("customers");
    case GuideStep::expenses:
        return QStringLiteral("expenses");
    case GuideStep::payroll:
        return QStringLiteral("payroll");
    case GuideStep::shifts:
        return QStringLiteral("shifts");
    case GuideStep::registerStep:
        // The enumerator has a longer name because "register" is a reserved word in C++; the
        // string does not need the suffix.
        return QStringLiteral("register");
    case GuideStep::done:
        return QStringLiteral("done");
    }
    return {};
}

// Each switch belongs to one card, so resetting one card cannot undo a choice made on another.
std::vector<GuideField> guideStepFields(GuideStep step)
{
    switch (step) {
    case GuideStep::kitchen:
        return { GuideField::kitchenPrintEnabled };
    case GuideStep::customers:
        return { GuideField::customersEnabled, GuideField::creditSalesEnabled };
    case GuideStep::expenses:
        return { GuideField::expensesEnabled, GuideField::cashierExpensesAllowed };
    case GuideStep::payroll:
        return { GuideField::payrollEnabled };
    case GuideStep::shifts:
        return { GuideField::shiftsEnabled };
    case GuideStep::registerStep:
        return { GuideField::customAmountEnabled };
    case GuideStep::done:
        return {};
    }
    return {};
}

GuideValues GuideValues::fromStore(const StoreRow& store)
{
    return GuideValues({
        { GuideField::kitchenPrintEnabled, store.kitchenPrintEnabled },
        { GuideField::customersEnabled, store.customersEnabled },
        { GuideField::creditSalesEnabled, store.creditSalesEnabled },
        { GuideField::expensesEnabled, store.expensesEnabled },
        { GuideField::cashierExpensesAllowed, store.cashierExpensesAllowed },
        { GuideField::payrollEnabled, store.payrollEnabled },
        { GuideField::shiftsEnabled, store.shiftsEnabled },
        { GuideField::customAmountEnabled, store.customAmountEnabled },
    });
}

bool GuideValues::operator[](GuideField field) const
{
    // Looks the field up with find() because the map's own operator[] would insert a missing entry
    // and cannot be used on a const map.
    const auto found = m_values.find(field);
    return found != m_values.end() && found->second;
}

// Leaves this object as it is and returns a changed copy, so the initial values stay usable for
// comparison. A caller that ignores the result loses the edit.
GuideValues GuideValues::set(GuideField field, bool value) const
{
    GuideValues next = *this;
    next.m_values[field] = value;
    return next;
}

// Switching customers off hides credit sales without clearing the stored value: with credit on and
// customers off this gives false, and turning customers on again gives true.
bool GuideValues::creditShown() const
{
    return (*this)[GuideField::customersEnabled] && (*this)[GuideField::creditSalesEnabled];
}

GuideValues GuideValues::resetStep(const GuideValues& initial, GuideStep step) const
{
    GuideValues next = *this;
    // The done card owns no fields, so resetting it returns an equal copy.
    for (GuideField field : guideStepFields(step))
        next.m_values[field] = initial[field];
    return next;
}

std::map<GuideField, bool> GuideValues::changesFrom(const GuideValues& initial) const
{
    std::map<GuideField, bool> changes;
    for (GuideField field : kGuideFields) {
        // Both sides are read through operator[], so a missing field and a stored false count as
        // the same. If credit sales went from true to false, the result is that one field with
        // false; a switch turned on and off again does not appear.
        if ((*this)[field] != initial[field])
            changes[field] = (*this)[field];
    }
    return changes;
}

bool GuideValues::operator==(const GuideValues& other) const
{
    // Compares field by field instead of comparing the maps: an empty object equals one that
    // stores false for payroll, though their maps differ.
    for (GuideField field : kGuideFields) {
        if ((*this)[field] != other[field])
            return false;
    }
    return true;
}

// Gives seven cards with the kitchen and six without. The order here is the order of the guide,
// with done last.
std::vector<GuideStep> guideSteps(bool kitchen)
{
    std::vector<GuideStep> steps;
    if (kitchen)
        steps.push_back(GuideStep::kitchen);
    for (GuideStep step : { GuideStep::customers, GuideStep::expenses, GuideStep::payroll, GuideStep::shifts,
             GuideStep::registerStep, GuideStep::done })
        steps.push_back(step);
    return steps;
}

StoresCompanion guideCompanion(const std::map<GuideField, bool>& changes)
{
    StoresCompanion patch;
    // Assigning a column marks it as part of the update, even when the value is false. Fields
    // absent from the map stay unset, and an empty map gives an update without any switch.
    for (const auto& [field, value] : changes) {
        switch (field) {
        case GuideField::kitchenPrintEnabled:
            patch.kitchenPrintEnabled = value;
            break;
        case GuideField::customersEnabled:
            patch.customersEnabled = value;
            break;
        case GuideField::creditSalesEnabled:
            patch.creditSalesEnabled = value;
            break;
        case GuideField::expensesEnabled:
            patch.expensesEnabled = value;
            break;
        case GuideField::cashierExpensesAllowed:
            patch.cashierExpensesAllowed = value;
            break;
        case GuideField::payrollEnabled:
            patch.payrollEnabled = value;
            break;
        case GuideField::shiftsEnabled:
            patch.shiftsEnabled = value;
            break;
        case GuideField::customAmountEnabled:
            patch.customAmountEnabled = value;
            break;
        }
    }
    return patch;
}

} // namespace tarlex::onboarding
