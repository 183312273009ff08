/*
 * Checks how a backup's own units are read from JSON, matched against the units a store already
 * has, and looked up for imported rows. readFileUnits yields FileUnit entries, planUnitImport
 * takes such entries together with the store's units, and importedUnit resolves a row's unit
 * through the map in the resulting plan. Units that are still to be created stand in that map
 * under placeholder keys drawn from counter().
 */
#include "data/backup/import_units.h"

#include <gtest/gtest.h>

namespace tarlex::backup {
namespace import_units_test {
namespace {

using Json = nlohmann::ordered_json;

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// The count sits behind a shared pointer, so copies of the returned function continue one sequence
// and do not hand out the same key twice.
std::function<QString()> counter()
{
    auto next = std::make_shared<int>(0);
    return [next] { return QChar(u'\0') + QStringLiteral("neu-%1").arg((*next)++); };
}

TEST(ImportUnitsTest, OnlyUsableOwnUnitsOfTheFileAreRead)
{
    // Three rows survive: u1, u5 and u6. Dropped are the row with a builtinKey, the 65-character
    // id, the 25-letter name, the empty name, the second u1, the id kg and the bare string.
    const Json rows = Json::array({ Json { { "id", "u1" }, { "name", "  Sack " }, { "allowsDecimal", true } },
        Json { { "id", "u2" }, { "name", "Box" }, { "builtinKey", "box" } },
        Json { { "id", std::string(65, 'a') }, { "name", "Long" } },
        Json { { "id", "u3" }, { "name", "abcdefghijklmnopqrstuvwxy" } }, Json { { "id", "u4" }, { "name", "" } },
        Json { { "id", "u1" }, { "name", "Again" } }, Json { { "id", "kg" }, { "name", "Kilo" } }, "row",
        Json { { "id", "u5" }, { "name", "Tray" }, { "isActive", false }, { "allowsDecimal", "true" } },
        Json { { "id", "u6" }, { "name", "Crate" }, { "isActive", "no" } } });
    const std::vector<FileUnit> units = readFileUnits(rows);
    ASSERT_EQ(units.size(), 3u);
    EXPECT_EQ(units[0].id, s("u1"));
    EXPECT_EQ(units[0].name, s("Sack"));
    EXPECT_TRUE(units[0].allowsDecimal);
    EXPECT_EQ(units[1].id, s("u5"));
    EXPECT_FALSE(units[1].active);
    EXPECT_FALSE(units[1].allowsDecimal) << "only the boolean true allows decimals";
    EXPECT_TRUE(units[2].active) << "only the boolean false makes a unit inactive";
}

TEST(ImportUnitsTest, UnitsMatchByIdOrByNameAndDecimalsElseTheyAreCreatedUnderAFreeName)
{
    const std::vector<TargetUnit> store { { s("s1"), s("Sack"), false }, { s("s2"), s("Bottle"), true } };
    const std::vector<FileUnit> file { { s("s1"), s("Other name"), true, true }, { s("f1"), s("  SACK"), false, true },
        { s("f2"), s("Bottle"), false, false }, { s("f3"), s("Tray"), false, true },
        { s("f4"), s("tray"), false, true } };
    const UnitImportPlan plan = planUnitImport(file, store, counter());
    // Counted are s1 by its id, despite another name and other decimals, f1 by its name without
    // regard to spaces and case, and f4 by the Tray planned just before it.
    EXPECT_EQ(plan.matched, 3);
    EXPECT_EQ(plan.map.at(s("s1")), s("s1"));
    EXPECT_EQ(plan.map.at(s("f1")), s("s1"));
    ASSERT_EQ(plan.creates.size(), 2u);
    EXPECT_EQ(plan.creates[0].name, s("Bottle (2)")) << "same name, other decimals";
    EXPECT_FALSE(plan.creates[0].active);
    EXPECT_EQ(plan.creates[1].name, s("Tray"));
    EXPECT_EQ(plan.map.at(s("f4")), plan.creates[1].key) << "maps onto the placeholder planned before";
    EXPECT_TRUE(plan.creates[0].key.startsWith(QChar(u'\0')));
}

TEST(ImportUnitsTest, LongNamesAreCutBeforeTheSuffixAndTheLimitSkipsTheRest)
{
    const QString long24 = s("abcdefghijklmnopqrstuvwx");
    std::vector<TargetUnit> store { { s("a"), long24, true } };
    // Names hold at most 24 characters: the suffixes (2) to (9) take 4 with their space and leave
    // 20, while (10) takes 5 and leaves 19.
    for (int n = 2; n <= 9; ++n)
        store.push_back({ QStringLiteral("a%1").arg(n), long24.left(24 - 4) + QStringLiteral(" (%1)").arg(n), true });
    const UnitImportPlan cut = planUnitImport({ { s("f"), long24, false, true } }, store, counter());
    ASSERT_EQ(cut.creates.size(), 1u);
    EXPECT_EQ(cut.creates[0].name, long24.left(19) + s(" (10)"));

    std::vector<TargetUnit> full;
    // With 48 units in the store, two more reach the limit of 50 and the third is skipped.
    for (int i = 0; i < 48; ++i)
        full.push_back({ QStringLiteral("u%1").arg(i), QStringLiteral("Unit %1").arg(i), false });
    const UnitImportPlan limited
        = planUnitImport({ { s("n1"), s("New 1"), false, true }, { s("n2"), s("New 2"), false, true },
                             { s("n3"), s("New 3"), false, true } },
            full, counter());
    EXPECT_EQ(limited.creates.size(), 2u);
    EXPECT_EQ(limited.skipped, std::vector<QString> { s("n3") });
    // A skipped unit has no entry in the map and falls back to piece, whereas a row without a unit
    // field gives no value at all.
    EXPECT_EQ(importedUnit(Json { { "unit", "n3" } }, limited.map), s("piece"));
    EXPECT_EQ(importedUnit(Json { { "unit", " kg " } }, limited.map), s("kg"));
    EXPECT_EQ(importedUnit(Json { { "unit", "n1" } }, limited.map), limited.creates[0].key);
    EXPECT_EQ(importedUnit(Json { { "unitKey", "box" } }, limited.map), std::nullopt);
}

} // namespace
} // namespace import_units_test
} // namespace tarlex::backup
