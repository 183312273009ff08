/*
 * Gives stock tests a window over a seeded database and two ways to work on it: through the
 * repositories in its container, and through the widgets on show. The seed function is handed to
 * the base window's constructor, so its products are there before a test books anything. Row
 * readers query the tables directly and see a write at once, while widgets may follow later and
 * have to be waited for. Widget searches run from the newest child back and skip hidden ones.
 */
#pragma once

// The store settings' test window with products for the stock screens: a piece product, a
// kilogram product and a product sold in packs of 12, each untracked with no stock, and helpers
// that book stock and lots the way the program does.

#include "../settings/settings_window.h"

#include "data/db/generated/catalog_tables.g.h"
#include "data/providers/catalog_repository_provider.h"
#include "data/providers/stock_repository_provider.h"
#include "data/repositories/catalog_repository.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/confirm_challenge.h"
#include "ui/controls/confirm_dialog.h"

#include "ui/controls/app_button.h"

#include <QAbstractButton>
#include <QLineEdit>

namespace tarlex::stock::stock_window {

using store_settings::settings_window::seededAt;
using store_settings::settings_window::SettingsWindow;

// Writes the row directly for store s1, with the id also used as search text and in both names:
// p-soap becomes "Item p-soap".
inline void addStockProduct(AppDatabase& app, const QString& id, const QString& unitKey = QStringLiteral("piece"),
    std::optional<int64_t> packQty = std::nullopt)
{
    ProductsCompanion product = ProductsCompanion::insert(id, QStringLiteral("s1"), seededAt(), seededAt());
    product.nameI18n = LocalizedText { { QStringLiteral("en"), QStringLiteral("Item ") + id },
        { QStringLiteral("ar"), QStringLiteral("صنف ") + id } };
    product.nameSearch = id;
    product.unitKey = unitKey;
    // The pack fields are set together or not at all: 12 makes p-milk a carton of 12 pieces whose
    // default sale unit is the pack.
    if (packQty) {
        product.packQty = *packQty;
        product.packNameKey = QStringLiteral("carton");
        product.defaultSaleUnit = QStringLiteral("pack");
    }
    insert(app.db(), app.products(), product);
}

inline void seedStock(AppDatabase& app)
{
    addStockProduct(app, QStringLiteral("p-soap"));
    addStockProduct(app, QStringLiteral("p-rice"), QStringLiteral("kg"));
    addStockProduct(app, QStringLiteral("p-milk"), QStringLiteral("piece"), 12);
}

class StockWindow : public SettingsWindow {
public:
    explicit StockWindow(const char* role = "OWNER", const char* locale = "en",
        const std::function<void(AppDatabase&)>& seed = seedStock, const char* mode = "offline")
        : SettingsWindow(role, locale, mode, seed)
    {
    }

    CatalogRepository& catalog() { return *container->read(catalogRepositoryProvider); }
    StockRepository& stock() { return *container->read(stockRepositoryProvider); }
    ProductRow product(const QString& id)
    {
        // front() needs a row, so the id must be that of a stored product.
        return selectRows(app().db(), app().products(), QStringLiteral("WHERE \"id\" = ?"), { SqlValue(id) }).front();
    }
    std::vector<StockMovementRow> movements(const QString& productId)
    {
        // Movements with the same clock time fall back to row order, so back() is the latest
        // booking.
        return selectRows(app().db(), app().stockMovements(),
            QStringLiteral("WHERE \"product_id\" = ? ORDER BY \"created_at\", \"rowid\""), { SqlValue(productId) });
    }
    std::vector<StockLotRow> lots(const QString& productId)
    {
        // Deleted lots are left out; the rest come in row order, so front() is the first one
        // stored.
        return selectRows(app().db(), app().stockLots(),
            QStringLiteral("WHERE \"product_id\" = ? AND \"deleted_at\" IS NULL ORDER BY \"rowid\""),
            { SqlValue(productId) });
    }
    // The store's zone and the device clock.
    void setZone(const QString& zone)
    {
        // No WHERE clause: all stores get the zone. The text is not checked here, which lets a
        // test store an unreadable one.
        app().db().execute(QStringLiteral("UPDATE \"stores\" SET \"timezone\" = ?"), { SqlValue(zone) });
        settle();
    }

    template <class T> T* newest() const
    {
        const QList<T*> all = window.findChildren<T*>();
        // Qt appends new children at the end of the list, so the search starts there. isVisibleTo
        // ignores whether the window itself is on screen.
        for (auto it = all.crbegin(); it != all.crend(); ++it) {
            if ((*it)->isVisibleTo(&window))
                return *it;
        }
        return nullptr;
    }
    // The shown widget of that name in the newest sheet that has one.
    template <class T = QWidget> T* inSheet(const QString& name) const
    {
        const QList<ui::AdaptiveSheet*> sheets = window.findChildren<ui::AdaptiveSheet*>();
        for (auto it = sheets.crbegin(); it != sheets.crend(); ++it) {
            const QList<T*> found = (*it)->findChildren<T*>(name);
            for (auto f = found.crbegin(); f != found.crend(); ++f) {
                // Visibility is judged inside the sheet only; if nothing shown matches, the next
                // older sheet is searched.
                if ((*f)->isVisibleTo(*it))
                    return *f;
            }
        }
        return nullptr;
    }
    int sheetCount() const
    {
        int shown = 0;
        // isVisible also needs the window and the parents in between to be shown, unlike
        // isVisibleTo.
        for (ui::AdaptiveSheet* sheet : window.findChildren<ui::AdaptiveSheet*>())
            shown += sheet->isVisible() ? 1 : 0;
        return shown;
    }
    void click(QWidget* widget)
    {
        // A failed ASSERT leaves only this helper; the test itself runs on.
        ASSERT_NE(widget, nullptr);
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            button->click();
        else
            QTest::mouseClick(widget, Qt::LeftButton);
        settle();
    }
    void answer(bool yes)
    {
        ui::ConfirmDialog* dialog = newest<ui::ConfirmDialog>();
        ASSERT_NE(dialog, nullptr);
        if (yes) {
            // Only a yes has a sum to solve, and only in dialogs that set one: a task of 3 and 4
            // is answered by typing 7.
            if (ui::ConfirmChallenge* challenge = dialog->challenge()) {
                const auto [a, b] = challenge->task();
                QTest::keyClicks(challenge->input(), QString::number(a + b));
                settle();
            }
        }
        QTest::mouseClick(yes ? dialog->confirmButton() : dialog->cancelButton(), Qt::LeftButton);
        settle();
    }
    // Makes all members inactive, after which bookings fail while reads go on. Book the stock a
    // test needs before calling it.
    void refuseWrites() { app().db().execute(QStringLiteral("UPDATE \"members\" SET \"is_active\" = 0")); }
};

} // namespace tarlex::stock::stock_window
