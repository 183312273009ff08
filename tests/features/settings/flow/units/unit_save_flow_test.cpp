/*
 * Follows one custom unit through creation, renaming and a series of refused saves, then checks
 * that a cashier cannot create one. UnitSaveFlow answers with either a row or a refusal code, and
 * the tests read the unit rows back to confirm that a refusal wrote nothing. The steps of the
 * first test build on each other within a single store.
 */
#include "features/settings/flow/units/unit_save_flow.h"
#include "features/settings/settings_store.h"

#include <gtest/gtest.h>

namespace tarlex::store_settings {
namespace unit_save_flow_test {
namespace {

using settings_window::SettingsStore;

std::vector<StoreUnitRow> customUnits(SettingsStore& s)
{
    std::vector<StoreUnitRow> custom;
    // Rows with a builtinKey belong to built-in units and are skipped, leaving the units made by
    // the store itself.
    for (const StoreUnitRow& row : storeUnitRows(s.app(), QStringLiteral("s1")))
        if (!row.builtinKey)
            custom.push_back(row);
    return custom;
}

TEST(UnitSaveFlow, MakesAndRenamesAUnitOrGivesTheRefusalWithNothingWritten)
{
    SettingsStore s("OWNER");
    const UnitSaveFlow flow(unitSavePorts(*s.container));
    const std::vector<QString> builtins { QStringLiteral("Piece"), QStringLiteral("Kilogram") };

    // No row as the first argument means a new unit; the built-in names are passed in so that the
    // flow can refuse them.
    const UnitSaved made = flow.save(std::nullopt, true, QStringLiteral("Crate"), builtins);
    ASSERT_TRUE(made.row.has_value());
    EXPECT_TRUE(made.row->allowsDecimal);
    EXPECT_EQ(made.row->name, std::optional<QString>(QStringLiteral("Crate")));

    // Passing the saved row turns the call into a rename: the id must stay the same while the name
    // changes from "Crate" to "Box".
    const UnitSaved renamed = flow.save(made.row, true, QStringLiteral("Box"), builtins);
    ASSERT_TRUE(renamed.row.has_value());
    EXPECT_EQ(renamed.row->id, made.row->id);
    EXPECT_EQ(renamed.row->name, std::optional<QString>(QStringLiteral("Box")));

    struct Refusal {
        const char* name;
        bool rename;
        const char* unitName;
        const char* code;
    };
    // The order of the steps matters: "Box" counts as taken only because the rename above
    // succeeded. A name of three spaces counts as no name at all.
    const std::vector<Refusal> refusals {
        { "a new unit without a name", false, "   ", "unitNameRequired" },
        { "a new unit under a name in use", false, "Box", "unitNameTaken" },
        { "a new unit under a built-in name", false, "Kilogram", "unitNameTaken" },
        { "a rename to a built-in name", true, "Piece", "unitNameTaken" },
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        const UnitSaved refused
            = flow.save(r.rename ? renamed.row : std::nullopt, false, QString::fromLatin1(r.unitName), builtins);
        EXPECT_FALSE(refused.row.has_value());
        EXPECT_EQ(refused.refusal, QString::fromLatin1(r.code));
    }
    // Four refusals later there is still one custom unit and it is still called "Box", so neither
    // the creations nor the rename left a trace.
    const std::vector<StoreUnitRow> custom = customUnits(s);
    ASSERT_EQ(custom.size(), 1u);
    EXPECT_EQ(custom.front().name, std::optional<QString>(QStringLiteral("Box")));
}

TEST(UnitSaveFlow, ACashierIsRefused)
{
    SettingsStore s("CASHIER");
    // "Crate" is a valid name and the list of built-in names is empty, so the role is the only
    // reason left for a refusal.
    const UnitSaved refused
        = UnitSaveFlow(unitSavePorts(*s.container)).save(std::nullopt, false, QStringLiteral("Crate"), {});
    EXPECT_FALSE(refused.row.has_value());
    EXPECT_EQ(refused.refusal, QStringLiteral("forbidden"));
    EXPECT_TRUE(customUnits(s).empty());
}

} // namespace
} // namespace unit_save_flow_test
} // namespace tarlex::store_settings
