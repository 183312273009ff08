/*
 * Fills a test database with a small catalogue and wraps the settings test window so that tests
 * can run the quick list controller and read back what it stored. The seed function is handed to
 * the base window, which also supplies the container that the accessors read from. ui() returns a
 * copy of the state, so it has to be called again after each change. The row readers take the
 * first match and need the row to exist.
 */
#pragma once

// The stock test window with a catalogue for the quick list: five products in IQD (one with
// packs of 12, one in kilograms and untracked, one priced only in USD, one without prices) and
// the quick list's environment as the store owner sees it.

#include "../stock/stock_window.h"

#include "core/money/currency.h"
#include "features/quick_list/state/quick_list_controller.h"

namespace tarlex::quick_list::quick_list_window {

using store_settings::settings_window::seededAt;

// Amounts are in minor units of the currency. The strings are not owned and must outlive the
// addProduct call.
struct SeedProduct {
    const char* id;
    const char* name;
    const char* barcode;
    const char* unit;
    // Without a sell price no price row is written, and a cost given alone is then not stored.
    std::optional<int64_t> sell;
    std::optional<int64_t> cost;
    const char* currency = "IQD";
    // Pieces in one carton; none means the product has no pack level.
    std::optional<int64_t> packQty = std::nullopt;
};

inline void addProduct(AppDatabase& app, const SeedProduct& p)
{
    const QString id = QString::fromLatin1(p.id);
    ProductsCompanion product = ProductsCompanion::insert(id, QStringLiteral("s1"), seededAt(), seededAt());
    // Only an English name is stored, so tests in Arabic expect the English one too.
    product.nameI18n = LocalizedText { { QStringLiteral("en"), QString::fromUtf8(p.name) } };
    product.nameSearch = QString::fromUtf8(p.name).toLower();
    // An empty string leaves the barcode unset. The pointer itself is read here and must not be
    // null.
    if (*p.barcode)
        product.barcode = QString::fromLatin1(p.barcode);
    product.unitKey = QString::fromLatin1(p.unit);
    if (p.packQty) {
        product.packQty = *p.packQty;
        product.packNameKey = QStringLiteral("carton");
        product.defaultSaleUnit = QStringLiteral("pack");
    }
    // The product goes in before its price, which refers to it by id.
    insert(app.db(), app.products(), product);
    if (p.sell) {
        ProductPricesCompanion price = ProductPricesCompanion::insert(id, QString::fromLatin1(p.currency), seededAt());
        price.sellMinor = *p.sell;
        if (p.cost)
            price.costMinor = *p.cost;
        insert(app.db(), app.productPrices(), price);
    }
}

inline void seedQuick(AppDatabase& app)
{
    const SeedProduct products[] = {
        { "p-tea", "Tea", "111", "piece", 1500, 1000 },
        { "p-rice", "Rice", "222", "kg", 2500, std::nullopt },
        { "p-milk", "Milk", "333", "piece", 1000, 750, "IQD", 12 },
        { "p-pen", "Pen", "444", "piece", 250, 100, "USD" },
        { "p-zeta", "Zeta", "", "piece", std::nullopt, std::nullopt },
    };
    for (const SeedProduct& p : products)
        addProduct(app, p);
    // Tea gets a second code in the separate barcode table, besides the 111 on the product row.
    insert(app.db(), app.productBarcodes(),
        ProductBarcodesCompanion::insert(QStringLiteral("p-tea"), QStringLiteral("9990001")));
}

// Builds the environment by hand, without a window, for tests that use the quick list's parts
// directly.
inline QuickEnv ownerEnv(const char* language = "en")
{
    QuickEnv env;
    env.language = QString::fromLatin1(language);
    env.currency = QStringLiteral("IQD");
    env.minorUnitsOf = [](const QString& code) {
        const std::optional<Currency> currency = tryGetCurrency(code);
        // An unknown currency code counts as having no minor digits.
        return currency ? currency->minorUnits : 0;
    };
    env.unitAllowsDecimals = [](const QString& unit) { return unit == QLatin1String("kg"); };
    env.showCost = true;
    env.defaultUnit = QStringLiteral("piece");
    env.userId = QStringLiteral("m-owner");
    return env;
}

class QuickWindow : public store_settings::settings_window::SettingsWindow {
public:
    explicit QuickWindow(const char* locale = "en", const std::function<void(AppDatabase&)>& seed = seedQuick,
        std::vector<state::Override> extra = {})
        : SettingsWindow("OWNER", locale, "offline", seed, std::move(extra))
    {
    }

    CatalogRepository& catalog() { return *container->read(catalogRepositoryProvider); }
    StockRepository& stock() { return *container->read(stockRepositoryProvider); }
    // The id must exist, as front() on an empty result is undefined.
    ProductRow product(const QString& id)
    {
        return selectRows(app().db(), app().products(), QStringLiteral("WHERE \"id\" = ?"), { SqlValue(id) }).front();
    }
    // rowid breaks ties between movements of the same time, so back() is the one written last.
    std::vector<StockMovementRow> movements(const QString& productId)
    {
        return selectRows(app().db(), app().stockMovements(),
            QStringLiteral("WHERE \"product_id\" = ? ORDER BY \"created_at\", \"rowid\""), { SqlValue(productId) });
    }
    // Takes thousandths of a unit: 4000 books four pieces as a purchase.
    void track(const QString& id, int64_t milli)
    {
        stock().adjustStock(milli, std::nullopt, id, QStringLiteral("PURCHASE"), std::nullopt);
    }

    // Keeps the controller alive as a screen that watches it would.
    void watch()
    {
        // The callback does nothing; holding the subscription is the point.
        m_watch = container->listen(quickListProvider, [](const QuickListUi*, const QuickListUi&) {});
    }
    void unwatch() { m_watch = {}; }
    QuickListController& ctrl() { return container->notifier(quickListProvider); }
    QuickListUi ui() { return container->read(quickListProvider); }
    // False means that the time ran out, so the caller has to check the result.
    bool waitReady()
    {
        return test::processEventsUntil([this] { return ui().ready && !ui().loading; }, 5000);
    }
    // Returns true at once when no save is running, so the save must have been started before.
    bool waitSaved()
    {
        return test::processEventsUntil([this] { return !ui().saving; }, 10000);
    }
    // Needs a price in the given currency: p-pen is found only with USD, and p-zeta has none at
    // all.
    ProductPriceRow price(const QString& id, const QString& currency = QStringLiteral("IQD"))
    {
        return selectRows(app().db(), app().productPrices(),
            QStringLiteral("WHERE \"product_id\" = ? AND \"currency_code\" = ?"), { SqlValue(id), SqlValue(currency) })
            .front();
    }

private:
    // As a member of the derived class it is destroyed before the base's container.
    Subscription m_watch;
};

} // namespace tarlex::quick_list::quick_list_window
