/*
 * Extends the base fixture with one seeded store, three members of different roles and the
 * catalog, category and stock repositories over one shared database, clock and session. Tests sign
 * in a member, seed rows with the writers, call a repository and then read the tables or the
 * outbox marks. The writers insert directly into the tables, so they need no signed-in member and
 * do not go through the repositories' own checks. A derived fixture that overrides SetUp has to
 * call this one before it uses a repository.
 */
#pragma once

// A store with an owner, a manager and a cashier, and small writers of catalog rows as a
// pull would store them, for the catalog repository's tests.

#include "../repo_fixture.h"
#include "data/repositories/catalog_repository.h"
#include "data/repositories/category_repository.h"
#include "data/repositories/stock_repository.h"

namespace tarlex::testing {

class CatalogRepoTest : public RepoTest {
protected:
    // The base SetUp comes first because the store and member rows need its database. Nobody is
    // signed in here; a derived fixture or the test chooses the member.
    void SetUp() override
    {
        RepoTest::SetUp();
        addStore(kStore);
        addMember(kOwner, QStringLiteral("OWNER"));
        addMember(kManager, QStringLiteral("MANAGER"));
        addMember(kCashier, QStringLiteral("CASHIER"));
        repo = std::make_unique<CatalogRepository>(app(), &clock, &session);
        groups = std::make_unique<CategoryRepository>(app(), &clock, &session);
        stock = std::make_unique<StockRepository>(app(), &clock, &session);
    }

    // Meant for designated initialisers, which must follow the order of declaration: .id,
    // .stockMilli, .deleted compiles, .deleted before .stockMilli does not. Add new fields with a
    // default so that existing calls stay valid.
    struct Product {
        QString id;
        std::optional<QString> barcode = std::nullopt;
        std::optional<QString> sku = std::nullopt;
        int64_t stockMilli = 0;
        bool active = true;
        bool deleted = false;
        QString unitKey = QStringLiteral("piece");
    };
    // Sets the stock total on the product row alone, without a lot or a movement behind it. A test
    // that compares them has to add matching ones itself.
    void addCatalogProduct(const Product& p)
    {
        ProductsCompanion row = ProductsCompanion::insert(p.id, kStore, at(), at());
        row.barcode = p.barcode;
        row.sku = p.sku;
        row.stockQtyMilli = p.stockMilli;
        row.isActive = p.active;
        row.unitKey = p.unitKey;
        if (p.deleted)
            row.deletedAt = std::optional<QDateTime>(at());
        insert(db(), app().products(), row);
    }
    // Writes the price row for one currency; a product sold in two currencies needs two calls.
    void addPrice(const QString& productId, const QString& currency, int64_t sell,
        std::optional<int64_t> cost = std::nullopt, std::optional<int64_t> packSell = std::nullopt,
        std::optional<int64_t> midSell = std::nullopt)
    {
        ProductPricesCompanion row;
        row.productId = productId;
        row.currencyCode = currency;
        row.sellMinor = sell;
        row.costMinor = cost;
        row.packSellMinor = packSell;
        row.midSellMinor = midSell;
        row.updatedAt = at();
        insert(db(), app().productPrices(), row);
    }
    // Goes to the separate barcode table and leaves the barcode on the product row untouched.
    void addExtraBarcode(const QString& productId, const QString& code, int64_t packSizeMilli = 1000)
    {
        ProductBarcodesCompanion row;
        row.productId = productId;
        row.barcode = code;
        row.packSizeMilli = packSizeMilli;
        insert(db(), app().productBarcodes(), row);
    }
    // A movement as a sale or a pull would leave it.
    void addMovement(const QString& id, const QString& productId, int64_t delta,
        const QString& typeKey = QStringLiteral("ADJUSTMENT"), std::optional<QString> lotId = std::nullopt,
        int64_t atMs = 0)
    {
        StockMovementsCompanion row;
        row.id = id;
        row.storeId = kStore;
        row.productId = productId;
        row.lotId = std::move(lotId);
        row.typeKey = typeKey;
        row.qtyDeltaMilli = delta;
        row.createdAt = at(atMs);
        insert(db(), app().stockMovements(), row);
    }
    // A lot as a pull would store it: its folded remainder, expiry day and cost.
    void addLot(const QString& id, const QString& productId, std::optional<QString> expiry, int64_t remainingMilli = 0,
        std::optional<int64_t> cost = std::nullopt, bool deleted = false)
    {
        StockLotsCompanion row;
        row.id = id;
        row.productId = productId;
        row.expiryDate = std::move(expiry);
        row.qtyRemainingMilli = remainingMilli;
        row.costMinor = cost;
        // Cost and currency go together: a lot with a cost gets IQD, a lot without one has
        // neither.
        row.currencyCode = cost ? std::optional<QString>(QStringLiteral("IQD")) : std::nullopt;
        row.receivedAt = at();
        if (deleted)
            row.deletedAt = std::optional<QDateTime>(at());
        insert(db(), app().stockLots(), row);
    }
    // The outbox marks of a kind, entity ids in queue order.
    std::vector<QString> marked(const QString& kind)
    {
        std::vector<QString> ids;
        for (const OutboxRow& row :
            selectRows(db(), app().outbox(), QStringLiteral("WHERE kind = ? ORDER BY id"), { kind }))
            ids.push_back(row.entityId);
        return ids;
    }
    int64_t outboxRows() { return count(QStringLiteral("SELECT COUNT(*) FROM outbox")); }

    // Being inline, these constants can be defined in the header and still exist once when several
    // test files include it.
    inline static const QString kStore = QStringLiteral("s1");
    inline static const QString kOwner = QStringLiteral("owner-1");
    inline static const QString kManager = QStringLiteral("manager-1");
    inline static const QString kCashier = QStringLiteral("cashier-1");

    // Held by pointer because they can be built only after the base SetUp has opened the database.
    std::unique_ptr<CatalogRepository> repo;
    std::unique_ptr<CategoryRepository> groups;
    std::unique_ptr<StockRepository> stock;
};

} // namespace tarlex::testing
