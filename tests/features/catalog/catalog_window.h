/*
 * Writes catalog rows directly into the test database through free functions, which serve as
 * building blocks for the seed callback given to CatalogWindow. The window then finds sheets,
 * dialogs and forms by searching its descendants on each call and keeps no pointers to them, so
 * lookups stay right while sheets open and close. Its click and confirm helpers settle after
 * pressing, which lets a test check the screen or the stored rows at once.
 */
#pragma once

// The store settings' test window with a small catalog: categories, a brand and products
// that use them, and the helpers the catalog screen tests share (the newest sheet body, the
// confirmation, a member whose right the repository no longer grants).

#include "../settings/settings_window.h"

#include "data/db/generated/catalog_tables.g.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/confirm_challenge.h"
#include "ui/controls/confirm_dialog.h"

#include <QLineEdit>

#include <vector>

namespace tarlex::catalog::catalog_window {

using store_settings::settings_window::seededAt;
using store_settings::settings_window::SettingsWindow;

// The Arabic name is the English one with a suffix, "Drinks" giving "Drinks ع", so a test can tell
// the two languages apart and see that editing one leaves the other alone.
inline void addCategory(AppDatabase& app, const QString& id, const QString& name, int64_t sortOrder,
    const QString& color = QStringLiteral("#3B82F6"))
{
    CategoriesCompanion category = CategoriesCompanion::insert(id, QStringLiteral("s1"), seededAt(), seededAt());
    category.nameI18n
        = LocalizedText { { QStringLiteral("en"), name }, { QStringLiteral("ar"), name + QStringLiteral(" ع") } };
    category.colorCode = color;
    category.sortOrder = sortOrder;
    insert(app.db(), app.categories(), category);
}

inline void addBrand(AppDatabase& app, const QString& id, const QString& name)
{
    BrandsCompanion brand = BrandsCompanion::insert(id, QStringLiteral("s1"), seededAt(), seededAt());
    brand.nameI18n = LocalizedText { { QStringLiteral("en"), name } };
    insert(app.db(), app.brands(), brand);
}

// The id doubles as the English name and the search text. Passing nullopt as the category stores a
// product that belongs to none.
inline void addProduct(AppDatabase& app, const QString& id, const std::optional<QString>& categoryId,
    const std::optional<QString>& brandId = std::nullopt)
{
    ProductsCompanion product = ProductsCompanion::insert(id, QStringLiteral("s1"), seededAt(), seededAt());
    product.nameI18n = LocalizedText { { QStringLiteral("en"), id } };
    product.nameSearch = id;
    product.categoryId = categoryId;
    product.brandId = brandId;
    insert(app.db(), app.products(), product);
}

// Drinks (two products), Bread (one), Sweets (none); no brand.
inline void seedCategories(AppDatabase& app)
{
    // None of the three colours is the default #3B82F6, which leaves that one free for the next
    // new category. The sort orders end at 30, so a category appended in steps of ten gets 40.
    addCategory(app, QStringLiteral("c-drinks"), QStringLiteral("Drinks"), 10, QStringLiteral("#10B981"));
    addCategory(app, QStringLiteral("c-bread"), QStringLiteral("Bread"), 20, QStringLiteral("#F59E0B"));
    addCategory(app, QStringLiteral("c-sweets"), QStringLiteral("Sweets"), 30, QStringLiteral("#EC4899"));
    addProduct(app, QStringLiteral("p-cola"), QStringLiteral("c-drinks"));
    addProduct(app, QStringLiteral("p-juice"), QStringLiteral("c-drinks"));
    addProduct(app, QStringLiteral("p-roll"), QStringLiteral("c-bread"));
}

class CatalogWindow : public SettingsWindow {
public:
    explicit CatalogWindow(const char* role = "OWNER", const char* locale = "en",
        const std::function<void(AppDatabase&)>& seed = seedCategories)
        : SettingsWindow(role, locale, "offline", seed)
    {
    }

    // Takes the last match in the child order, where a widget added later comes after its older
    // siblings. Returns null when nothing of the type exists, so callers check before using it.
    template <class T> T* newest() const
    {
        const QList<T*> all = window.findChildren<T*>();
        return all.isEmpty() ? nullptr : all.back();
    }
    // Searches the sheets from the last to the first, so a sheet opened over another wins when
    // both hold the name. A name found in no sheet gives null, which tests also use to prove that
    // a control is absent.
    template <class T = QWidget> T* inSheet(const QString& name) const
    {
        const QList<ui::AdaptiveSheet*> sheets = window.findChildren<ui::AdaptiveSheet*>();
        for (auto it = sheets.crbegin(); it != sheets.crend(); ++it) {
            if (T* found = (*it)->findChild<T*>(name))
                return found;
        }
        return nullptr;
    }
    int sheetCount() const { return int(window.findChildren<ui::AdaptiveSheet*>().size()); }

    void click(QWidget* widget)
    {
        // A failed assertion leaves only this helper; the calling test goes on with the failure
        // recorded.
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton);
        settle();
    }
    void confirm()
    {
        ui::ConfirmDialog* dialog = newest<ui::ConfirmDialog>();
        ASSERT_NE(dialog, nullptr);
        // Some dialogs ask for a sum before they accept. For a task of 3 and 4 the helper types
        // "7" and settles, so the answer has been taken in before the button is pressed; a dialog
        // without a challenge goes straight to the button.
        if (ui::ConfirmChallenge* challenge = dialog->challenge()) {
            const auto [a, b] = challenge->task();
            QTest::keyClicks(challenge->input(), QString::number(a + b));
            settle();
        }
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        settle();
    }
    // The repository checks the member's row, not the session: a deactivated owner still sees
    // the write controls, and every write is refused.
    void refuseWrites() { app().db().execute(QStringLiteral("UPDATE \"members\" SET \"is_active\" = 0")); }

    // Reads the stored rows afresh on each call, leaving out those marked as deleted, in the order
    // that the screen is expected to show.
    std::vector<CategoryRow> categories()
    {
        return selectRows(
            app().db(), app().categories(), QStringLiteral("WHERE \"deleted_at\" IS NULL ORDER BY \"sort_order\""));
    }
    std::optional<CategoryRow> categoryNamed(const QString& english)
    {
        // The match is exact and on the English text only. The row is copied out, so it outlives
        // the list it came from but does not follow later writes.
        for (const CategoryRow& row : categories()) {
            for (const auto& [code, text] : row.nameI18n) {
                if (code == u"en" && text == english)
                    return row;
            }
        }
        return std::nullopt;
    }
};

} // namespace tarlex::catalog::catalog_window
