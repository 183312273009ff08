/*
 * Checks the rules behind the category and brand pages without a window or a database. Plain
 * functions over category rows give the next sort order, a free colour, a moved order, the search
 * result and the text shown before a delete. The reorder flow is run through its states with small
 * lambdas in place of the real write, which lets a test count writes, make one fail or catch the
 * order written. The last test turns the values of an edited form into the drafts for a category
 * and a brand.
 */
#include "core/errors.h"
#include "features/catalog/flow/catalog_group_writes.h"
#include "features/catalog/flow/category_reorder.h"
#include "features/catalog/state/catalog_groups_state.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tarlex::catalog {
namespace catalog_groups_rules_test {
namespace {

// Without names the row takes its id as the English name, so tests that do not care about names
// can leave them out.
CategoryRow category(const char* id, int64_t sortOrder, const char* color = "#3B82F6", LocalizedText names = {})
{
    CategoryRow row;
    row.id = QString::fromLatin1(id);
    row.sortOrder = sortOrder;
    row.colorCode = QString::fromLatin1(color);
    row.nameI18n = names.empty() ? LocalizedText { { QStringLiteral("en"), row.id } } : std::move(names);
    return row;
}

std::vector<QString> ids(std::initializer_list<const char*> list)
{
    std::vector<QString> out;
    for (const char* id : list)
        out.push_back(QString::fromLatin1(id));
    return out;
}

TEST(CatalogGroupsRules, NewCategoriesTakeTheStepAfterTheLargestSortOrder)
{
    EXPECT_EQ(nextCategorySortOrder({}), 10);
    // The step of 10 is added to the largest value, wherever it stands: 35 + 10 = 45, not 20 + 10.
    // An empty list counts from 0 and gives 10.
    EXPECT_EQ(nextCategorySortOrder({ category("a", 10), category("b", 35), category("c", 20) }), 45);
}

TEST(CatalogGroupsRules, ANewCategoryTakesTheFirstUnusedPaletteColour)
{
    EXPECT_EQ(freeColorFor({}), u"#3B82F6");
    // The stored colour is in lower case and still counts as used. An exact comparison would offer
    // #3B82F6 again.
    EXPECT_EQ(freeColorFor({ category("a", 10, "#3b82f6"), category("b", 20, "#F59E0B") }), u"#10B981");
}

TEST(CatalogGroupsRules, MovesStayInsideTheList)
{
    const std::vector<QString> order = ids({ "a", "b", "c" });
    struct Case {
        int index;
        int delta;
        std::vector<QString> expected;
    };
    // A move swaps neighbours: index 1 by -1 turns a, b, c into b, a, c. Moves past either end,
    // and the index 5 that is not in the list, return the order unchanged.
    const std::vector<Case> cases {
        { 1, -1, ids({ "b", "a", "c" }) },
        { 1, 1, ids({ "a", "c", "b" }) },
        { 0, -1, order },
        { 2, 1, order },
        { 5, -1, order },
    };
    for (const Case& c : cases)
        EXPECT_EQ(movedOrder(order, c.index, c.delta), c.expected) << c.index << " by " << c.delta;
}

TEST(CatalogGroupsRules, TheOrderListDropsCategoriesThatDisappeared)
{
    // The given order wins over sortOrder, so c with 30 comes before a with 10. The id b has no
    // row and is skipped without leaving a gap.
    const std::vector<CategoryRow> rows = rowsInOrder({ category("a", 10), category("c", 30) }, ids({ "c", "b", "a" }));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id, u"c");
    EXPECT_EQ(rows[1].id, u"a");
}

TEST(CatalogGroupsRules, SearchComparesNamesInSearchForm)
{
    const std::vector<CategoryRow> rows {
        category("drinks", 10, "#3B82F6",
            { { QStringLiteral("ar"), QStringLiteral("مشروبات") },
                { QStringLiteral("en"), QStringLiteral("Drinks") } }),
        category("bread", 20, "#3B82F6", { { QStringLiteral("en"), QStringLiteral("Bread") } }),
    };
    // A search of nothing but spaces counts as no search and keeps both rows. Otherwise part of a
    // name is enough, in any case and in whichever language the name is stored.
    EXPECT_EQ(matchingCategories(rows, QStringLiteral("  ")).size(), 2u);
    ASSERT_EQ(matchingCategories(rows, QStringLiteral("DRI")).size(), 1u);
    EXPECT_EQ(matchingCategories(rows, QStringLiteral("مشروب")).front().id, u"drinks");
    EXPECT_TRUE(matchingCategories(rows, QStringLiteral("milk")).empty());
    // The limit is exclusive: eight categories show no search field, nine do.
    EXPECT_FALSE(categorySearchShown(8));
    EXPECT_TRUE(categorySearchShown(9));
}

TEST(CatalogGroupsRules, DeleteMessagesNameTheAffectedProducts)
{
    // One product and several take different sentences, and zero has a text of its own instead of
    // "0 products".
    const AppLocalizations t = lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en")));
    EXPECT_TRUE(deleteMessage(t, CatalogGroupKind::category, 1).startsWith(u"1 product loses the category"));
    EXPECT_TRUE(deleteMessage(t, CatalogGroupKind::category, 3).startsWith(u"3 products lose the category"));
    EXPECT_EQ(deleteMessage(t, CatalogGroupKind::category, 0), t.catalogDeleteCategoryEmpty());
    EXPECT_EQ(
        deleteMessage(t, CatalogGroupKind::brand, 2), u"2 products lose the brand. The products themselves stay.");
    EXPECT_EQ(deleteMessage(t, CatalogGroupKind::brand, 0), t.catalogDeleteBrandEmpty());
}

TEST(CategoryReorderFlow, FinishWritesOnlyAChangedOrderAndSurvivesAFailedWrite)
{
    const std::vector<CategoryRow> shown { category("a", 10), category("b", 20), category("c", 30) };
    CategoryReorder reorder;
    int writes = 0;
    const auto counting = [&writes](const std::vector<QString>&) { ++writes; };

    // Without start() there is no order to save, so finish() neither calls the writer nor fails.
    EXPECT_EQ(reorder.finish(shown, counting), CategoryReorder::Finish::ignored);
    reorder.start(shown);
    ASSERT_TRUE(reorder.active());
    EXPECT_EQ(reorder.finish(shown, counting), CategoryReorder::Finish::unchanged);
    EXPECT_FALSE(reorder.active());
    EXPECT_EQ(writes, 0);

    reorder.start(shown);
    // Moves build on each other: a, b, c becomes a, c, b and then c, a, b.
    reorder.move(2, -1);
    reorder.move(1, -1);
    EXPECT_EQ(*reorder.order(), ids({ "c", "a", "b" }));
    const auto failing = [](const std::vector<QString>&) { throw StateError(QStringLiteral("forbidden")); };
    // The writer's exception does not leave finish(); it comes back as the result failed.
    EXPECT_EQ(reorder.finish(shown, failing), CategoryReorder::Finish::failed);
    // Still in reorder mode, not saving, with the moved order, so that the user can go on.
    EXPECT_TRUE(reorder.active());
    EXPECT_FALSE(reorder.saving());
    EXPECT_EQ(*reorder.order(), ids({ "c", "a", "b" }));
    // Moves c down by one, so c, a, b becomes a, c, b. This still differs from the shown order, so
    // the second finish() has something to write.
    reorder.move(0, 1);
    std::vector<QString> written;
    EXPECT_EQ(reorder.finish(shown, [&written](const std::vector<QString>& order) { written = order; }),
        CategoryReorder::Finish::saved);
    EXPECT_EQ(written, ids({ "a", "c", "b" }));
    EXPECT_FALSE(reorder.active());
}

TEST(CatalogGroupDrafts, TheStationIsWrittenOnlyWhenPickedAndNamesKeepOtherLanguages)
{
    CatalogGroupSave save;
    save.id = QStringLiteral("c1");
    save.storedNames
        = { { QStringLiteral("de"), QStringLiteral("Brot") }, { QStringLiteral("en"), QStringLiteral("Bread") } };
    // Covers each way a name can be merged: de is stored but not edited and stays, en is replaced,
    // ar is added without its outer spaces, and the empty ckb and kmr add nothing.
    save.editedNames = { { QStringLiteral("ar"), QStringLiteral(" خبز ") }, { QStringLiteral("ckb"), QString() },
        { QStringLiteral("kmr"), QString() }, { QStringLiteral("en"), QStringLiteral("Breads") } };
    save.colorCode = QStringLiteral("#EF4444");
    save.parentId = QStringLiteral("p1");
    save.sortOrder = 35;
    CategoryDraft kept = categoryDraftOf(save);
    // An empty outer optional means the station was not picked, and the draft leaves it alone.
    EXPECT_FALSE(kept.printStationId.has_value());
    EXPECT_EQ(kept.sortOrder, 35);
    EXPECT_EQ(kept.parentId, std::optional<QString>(QStringLiteral("p1")));
    const LocalizedText expected { { QStringLiteral("de"), QStringLiteral("Brot") },
        { QStringLiteral("ar"), QStringLiteral("خبز") }, { QStringLiteral("en"), QStringLiteral("Breads") } };
    EXPECT_EQ(kept.nameI18n, expected);

    save.station = std::optional<QString>(QStringLiteral("none"));
    EXPECT_EQ(categoryDraftOf(save).printStationId, Keep<QString>(QStringLiteral("none")));
    // Sets the outer optional with an empty one inside, which means picked, but without a station.
    // Assigning std::nullopt instead would clear the outer one and read as not picked.
    save.station = std::optional<QString>();
    const CategoryDraft byDefault = categoryDraftOf(save);
    ASSERT_TRUE(byDefault.printStationId.has_value());
    EXPECT_FALSE(byDefault.printStationId->has_value());

    save.kind = CatalogGroupKind::brand;
    const BrandDraft brand = brandDraftOf(save);
    EXPECT_EQ(brand.id, save.id);
    EXPECT_EQ(brand.nameI18n, expected);
}

} // namespace
} // namespace catalog_groups_rules_test
} // namespace tarlex::catalog
