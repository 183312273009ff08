#pragma once

// The rules of the start guide: the store switches it edits, the cards that own them, and
// the update that writes only what the owner changed.

#include "data/db/generated/schema_catalog.g.h"

#include <QString>

#include <array>
#include <map>
#include <vector>

namespace tarlex::onboarding {

// In the fixed order used for equality and change detection.
enum class GuideField {
    kitchenPrintEnabled,
    customersEnabled,
    creditSalesEnabled,
    expensesEnabled,
    cashierExpensesAllowed,
    payrollEnabled,
    shiftsEnabled,
    customAmountEnabled,
};
inline constexpr std::array<GuideField, 8> kGuideFields { GuideField::kitchenPrintEnabled, GuideField::customersEnabled,
    GuideField::creditSalesEnabled, GuideField::expensesEnabled, GuideField::cashierExpensesAllowed,
    GuideField::payrollEnabled, GuideField::shiftsEnabled, GuideField::customAmountEnabled };
// The store column's name in code ("kitchenPrintEnabled").
QString guideFieldName(GuideField field);

enum class GuideStep { kitchen, customers, expenses, payroll, shifts, registerStep, done };
// "kitchen", "customers", …, "register", "done".
QString guideStepName(GuideStep step);
// The fields a card owns; skipping the card puts exactly these back.
std::vector<GuideField> guideStepFields(GuideStep step);

// The eight switches; a missing field reads as false.
class GuideValues {
public:
    GuideValues() = default;
    explicit GuideValues(std::map<GuideField, bool> values)
        : m_values(std::move(values))
    {
    }
    static GuideValues fromStore(const StoreRow& store);

    bool operator[](GuideField field) const;
    GuideValues set(GuideField field, bool value) const;
    // What the credit switch shows: on only while customers is on too.
    bool creditShown() const;
    GuideValues resetStep(const GuideValues& initial, GuideStep step) const;
    // Every field that differs from `initial`, with its new value, in field order.
    std::map<GuideField, bool> changesFrom(const GuideValues& initial) const;

    bool operator==(const GuideValues& other) const;

private:
    std::map<GuideField, bool> m_values;
};

// The cards shown: the kitchen card only for a trade with tables or a kitchen.
std::vector<GuideStep> guideSteps(bool kitchen);

// A store update that sets exactly the changed switches.
StoresCompanion guideCompanion(const std::map<GuideField, bool>& changes);

} // namespace tarlex::onboarding
