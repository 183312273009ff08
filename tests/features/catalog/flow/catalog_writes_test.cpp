#include "features/catalog/flow/catalog_writes.h"
#include "features/settings/settings_store.h"

#include "data/db/generated/catalog_tables.g.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tarlex::catalog::catalog_writes_test {
namespace {

using store_settings::settings_window::pricedProduct;
using store_settings::settings_window::SettingsStore;

ProductRow productRow(SettingsStore& s, const QString& id)
{
    return selectRows(s.app().db(), s.app().products(), QStringLiteral("WHERE id = ?"), { id }).at(0);
}

// The live categories' ids, first first.
std::vector<QString> categoryOrder(SettingsStore& s)
{
    std::vector<QString> ids;
    for (const CategoryRow& row : selectRows(s.app().db(), s.app().categories(),
             QStringLiteral("WHERE deleted_at IS NULL ORDER BY sort_order, id"), {}))
        ids.push_back(row.id);
    return ids;
}

CategoryDraft category(const char* name, int64_t sortOrder)
{
    CategoryDraft draft;
    draft.nameI18n = { { QStringLiteral("en"), QString::fromLatin1(name) } };
    draft.sortOrder = sortOrder;
    return draft;
}

// Hiding or showing gives an undo that writes the other way, as often as the notice's button
// is pressed; a product deleted from the overview is gone from the live ones.
TEST(CatalogWrites, HidingOrShowingAProductGivesAnUndoThatWritesTheOtherWay)
{
    struct Case {
        const char* name;
        bool active;
    };
    for (const Case& c : std::vector<Case> { { "hide", false }, { "show", true } }) {
        SCOPED_TRACE(c.name);
        SettingsStore s("OWNER");
        pricedProduct(s.app(), QStringLiteral("IQD"));
        const CatalogWrites writes(catalogPorts(*s.container));
        if (c.active)
            writes.setProductActive(QStringLiteral("p1"), false);
        const std::function<void()> undo = writes.setProductActive(QStringLiteral("p1"), c.active);
        EXPECT_EQ(productRow(s, QStringLiteral("p1")).isActive, c.active);
        undo();
        EXPECT_EQ(productRow(s, QStringLiteral("p1")).isActive, !c.active);
    }
    SettingsStore s("OWNER");
    pricedProduct(s.app(), QStringLiteral("IQD"));
    CatalogWrites(catalogPorts(*s.container)).softDeleteProduct(QStringLiteral("p1"));
    EXPECT_TRUE(productRow(s, QStringLiteral("p1")).deletedAt.has_value());
}

// A new category from the picker and the order of the reorder mode land as given; a member
// without the right to write the catalog is refused with nothing written.
TEST(CatalogWrites, CategoriesAreMadeAndOrderedAsGivenAndACashierIsRefused)
{
    SettingsStore s("OWNER");
    const CatalogWrites writes(catalogPorts(*s.container));
    const std::vector<QString> before = categoryOrder(s);
    const QString drinks = writes.createCategory(category("Drinks", 1000));
    const QString bread = writes.createCategory(category("Bread", 1001));
    std::vector<QString> order = categoryOrder(s);
    ASSERT_EQ(order.size(), before.size() + 2);
    std::vector<QString> wanted { bread, drinks };
    wanted.insert(wanted.end(), before.begin(), before.end());
    writes.reorderCategories(wanted);
    EXPECT_EQ(categoryOrder(s), wanted);
    writes.deleteGroup(CatalogGroupKind::category, bread);
    order = categoryOrder(s);
    EXPECT_EQ(std::count(order.begin(), order.end(), bread), 0);

    SettingsStore cashier("CASHIER");
    const std::vector<QString> cashierBefore = categoryOrder(cashier);
    EXPECT_ANY_THROW(CatalogWrites(catalogPorts(*cashier.container)).createCategory(category("Sweets", 5)));
    EXPECT_EQ(categoryOrder(cashier), cashierBefore);
}

} // namespace
} // namespace tarlex::catalog::catalog_writes_test
