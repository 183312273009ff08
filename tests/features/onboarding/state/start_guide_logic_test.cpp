/*
 * Covers the guide's logic without ports or a database: the edited values, the list of cards and
 * the patch for the store's row. GuideValues is used as a value, with set and resetStep returning
 * changed copies. Its changesFrom yields a map of fields to booleans, the same shape that
 * guideCompanion turns into columns.
 */
#include "features/onboarding/state/start_guide_logic.h"

#include <gtest/gtest.h>

namespace tarlex::onboarding {
namespace start_guide_logic_test {
namespace {

using F = GuideField;

TEST(GuideValues, MissingFieldsReadFalseAndCompareByTheEightFields)
{
    const GuideValues empty;
    const GuideValues explicitOff({ { F::customersEnabled, false }, { F::payrollEnabled, false } });
    EXPECT_FALSE(empty[F::customersEnabled]);
    // Equality goes by what each field reads as, so an absent field and one stored as false are
    // the same.
    EXPECT_EQ(empty, explicitOff);
    EXPECT_FALSE(empty == empty.set(F::shiftsEnabled, true));
}

TEST(GuideValues, CreditShowsOnlyWithCustomersButKeepsItsOwnValue)
{
    const GuideValues values = GuideValues().set(F::customersEnabled, true).set(F::creditSalesEnabled, true);
    EXPECT_TRUE(values.creditShown());
    const GuideValues customersOff = values.set(F::customersEnabled, false);
    EXPECT_FALSE(customersOff.creditShown());
    // Customers went from false to true and back, which equals the base and is left out. Credit is
    // still true and stays in the map.
    const std::map<F, bool> changes = customersOff.changesFrom(GuideValues());
    EXPECT_EQ(changes, (std::map<F, bool> { { F::creditSalesEnabled, true } }))
        << "credit's edited value is saved although the row shows it off";
}

TEST(GuideValues, SkippingACardRestoresExactlyItsFields)
{
    const GuideValues stored({ { F::customersEnabled, true }, { F::creditSalesEnabled, false } });
    const GuideValues edited
        = stored.set(F::kitchenPrintEnabled, true).set(F::customersEnabled, false).set(F::creditSalesEnabled, true);
    // The customers card covers both customers and credit, so both return to their stored values,
    // true and false. Kitchen printing belongs to another card and is not touched.
    const GuideValues skipped = edited.resetStep(stored, GuideStep::customers);
    EXPECT_TRUE(skipped[F::customersEnabled]);
    EXPECT_FALSE(skipped[F::creditSalesEnabled]);
    EXPECT_TRUE(skipped[F::kitchenPrintEnabled]) << "an earlier card's change survives";
    EXPECT_EQ(skipped.changesFrom(stored), (std::map<F, bool> { { F::kitchenPrintEnabled, true } }));
}

TEST(GuideSteps, TheKitchenCardComesOnlyWithTablesOrKitchen)
{
    // The argument adds the kitchen card in front of the other six; the closing done step is
    // counted in both lists.
    EXPECT_EQ(guideSteps(true).size(), 7u);
    EXPECT_EQ(guideSteps(true).front(), GuideStep::kitchen);
    EXPECT_EQ(guideSteps(false).size(), 6u);
    EXPECT_EQ(guideSteps(false).front(), GuideStep::customers);
    EXPECT_EQ(guideSteps(false).back(), GuideStep::done);
}

TEST(GuideCompanion, SetsOnlyTheChangedColumns)
{
    // A false is a change to be written, not a missing one: payroll is present with the value
    // false, while columns outside the map stay absent.
    const StoresCompanion patch = guideCompanion({ { F::shiftsEnabled, true }, { F::payrollEnabled, false } });
    EXPECT_TRUE(patch.shiftsEnabled.present());
    EXPECT_TRUE(patch.shiftsEnabled.value());
    EXPECT_TRUE(patch.payrollEnabled.present());
    EXPECT_FALSE(patch.payrollEnabled.value());
    EXPECT_FALSE(patch.kitchenPrintEnabled.present());
    EXPECT_FALSE(patch.customersEnabled.present());
    EXPECT_FALSE(patch.name.present());
}

} // namespace
} // namespace start_guide_logic_test
} // namespace tarlex::onboarding
