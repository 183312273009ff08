/*
 * Writes pulled categories, brands, store units and products into the local database. The first
 * three are single rows handed to lwwWrite(), which decides between the pulled version and a local
 * edit. A product brings prices, barcodes and perhaps lots: if the pulled version wins, its prices
 * and barcodes replace the local ones, and if not, selected fields are merged into the local row.
 * Lots, the tracking flag and settled movements are handled after either outcome, all in one
 * transaction.
 */
#include "data/sync/catalog_pull.h"

#include "core/catalog/units.h"
#include "data/db/table_access.h"
#include "data/sync/pull_steps.h"

#include <set>

namespace tarlex {

namespace {

// The key's presence is the whole signal; its value is not looked at.
bool kvPresent(AppDatabase& app, const QString& key)
{
    return !selectRows(app.db(), app.kvEntries(), QStringLiteral("WHERE key = ?"), { key }).empty();
}

// Movement types that never made a product stock-tracked; constant SQL.
const QString& untrackedTypesSql()
{
    // Joined into the NOT IN list of applyPulledProduct() as plain SQL, so the quotes are part of
    // the text.
    static const QString sql = QStringLiteral("'SALE', 'RETURN'");
    return sql;
}

// A newer local edit won: only what the server owns, and what the markers say the local
// row cannot know, comes from the pulled version.
void mergeIntoLocalProduct(AppDatabase& app, const PulledProduct& pulled)
{
    const ProductsCompanion& remote = pulled.product;
    const std::vector<ProductRow> rows
        = selectRows(app.db(), app.products(), QStringLiteral("WHERE id = ?"), { pulled.id() });
    const std::optional<ProductRow> local = rows.empty() ? std::nullopt : std::optional<ProductRow>(rows.front());
    const bool packUnknown = kvPresent(app, QStringLiteral("sync.packUnknown"));
    const bool unitsUnknown = kvPresent(app, QStringLiteral("sync.unitsUnknown"));

    // A pack size already set locally is kept, even while the marker is present.
    const bool packFill = packUnknown && (!local || !local->packQty);
    const bool unitFill = unitsUnknown && local && legacyUnitKey(local->unitKey) == local->unitKey;
    const std::optional<int64_t> localPack = local ? local->packQty : std::nullopt;
    // A middle unit is taken over only alongside the pack size it came with. If both sides have
    // 12, it fits; with 10 here and 12 pulled it is left out, unless the pulled pack is being
    // filled in as well.
    const bool midFill = unitsUnknown && (!local || !local->midQty) && remote.midQty.present()
        && (packFill || (remote.packQty.present() && remote.packQty.value() == localPack));

    ProductsCompanion c;
    // Stock, tracking and sequence come from the pulled version even though the local edit won;
    // fields not assigned to this companion keep their local values.
    c.stockQtyMilli = remote.stockQtyMilli;
    c.stockTracked = remote.stockTracked;
    c.syncSeq = remote.syncSeq;
    if (unitFill)
        c.unitKey = remote.unitKey;
    if (packFill) {
        c.packQty = remote.packQty;
        c.packNameKey = remote.packNameKey;
        c.packLabel = remote.packLabel;
        c.defaultSaleUnit = remote.defaultSaleUnit;
    }
    if (midFill) {
        c.midQty = remote.midQty;
        c.midNameKey = remote.midNameKey;
        c.midLabel = remote.midLabel;
        // Selling by the middle unit makes sense only once that unit is filled in, so this default
        // comes with it; any other pulled default is left to the pack branch.
        if (remote.defaultSaleUnit.present() && remote.defaultSaleUnit.value() == QLatin1String("mid"))
            c.defaultSaleUnit = remote.defaultSaleUnit;
    }
    update(app.db(), app.products(), c, QStringLiteral("id = ?"), { pulled.id() });

    if (!packFill && !midFill)
        return;
    for (const ProductPricesCompanion& price : pulled.prices) {
        ProductPricesCompanion p;
        if (packFill)
            p.packSellMinor = price.packSellMinor;
        if (midFill)
            p.midSellMinor = price.midSellMinor;
        // Updates existing price rows by currency and adds none, so a pulled currency without a
        // local price has no effect here.
        update(app.db(), app.productPrices(), p, QStringLiteral("product_id = ? AND currency_code = ?"),
            { pulled.id(), price.currencyCode.value() });
    }
}

// Makes the product's lots match the pulled list, except for lots with a local change waiting in
// the outbox: those keep their own fields and take over just the remaining quantity.
void applyPulledLots(AppDatabase& app, const QString& productId, const std::vector<StockLotsCompanion>& lots)
{
    std::set<QString> pending;
    for (const ResultRow& row : app.db().select(
             QStringLiteral("SELECT entity_id FROM outbox WHERE kind = 'stockLots' AND rejected_reason IS NULL")))
        pending.insert(std::get<QString>(row.values().at(0)));
    remove(app.db(), app.stockLots(),
        QStringLiteral("product_id = ? AND id NOT IN "
                       "(SELECT entity_id FROM outbox WHERE kind = 'stockLots' AND rejected_reason IS NULL)"),
        { productId });
    for (const QString& lotId : pending) {
        // A waiting lot that the pulled list does not contain ends up with 0 remaining. The ids
        // cover lots of all products, and the product condition in the update leaves the others
        // alone.
        int64_t remaining = 0;
        for (const StockLotsCompanion& lot : lots) {
            if (lot.id.value() == lotId)
                remaining = lot.qtyRemainingMilli.value();
        }
        StockLotsCompanion c;
        c.qtyRemainingMilli = remaining;
        update(app.db(), app.stockLots(), c, QStringLiteral("id = ? AND product_id = ?"), { lotId, productId });
    }
    for (const StockLotsCompanion& lot : lots) {
        // Inserting a waiting lot would overwrite the local change that has yet to be pushed.
        if (!pending.count(lot.id.value()))
            insert(app.db(), app.stockLots(), lot, InsertMode::insertOrUpdate);
    }
}

} // namespace

bool applyPulledCategory(AppDatabase& app, const CategoriesCompanion& record)
{
    return lwwWrite(app, SyncKind::categories, record, app.categories());
}

bool applyPulledBrand(AppDatabase& app, const BrandsCompanion& record)
{
    return lwwWrite(app, SyncKind::brands, record, app.brands());
}

bool applyPulledStoreUnit(AppDatabase& app, const StoreUnitsCompanion& record)
{
    return lwwWrite(app, SyncKind::storeUnits, record, app.storeUnits());
}

void applyPulledProduct(AppDatabase& app, const PulledProduct& pulled)
{
    app.db().transaction([&] {
        const QString& id = pulled.id();
        // True means the pulled row was written. Prices and barcodes are then deleted and inserted
        // afresh, so entries missing from the pulled version disappear here too.
        if (lwwWrite(app, SyncKind::products, pulled.product, app.products())) {
            remove(app.db(), app.productPrices(), QStringLiteral("product_id = ?"), { id });
            for (const ProductPricesCompanion& price : pulled.prices)
                insert(app.db(), app.productPrices(), price);
            remove(app.db(), app.productBarcodes(), QStringLiteral("product_id = ?"), { id });
            for (const ProductBarcodesCompanion& barcode : pulled.barcodes)
                insert(app.db(), app.productBarcodes(), barcode, InsertMode::insertOrUpdate);
        } else {
            mergeIntoLocalProduct(app, pulled);
        }
        // Without a lot list the local lots stay as they are; a list that is present but empty
        // removes all of them except the waiting ones.
        if (pulled.lots)
            applyPulledLots(app, id, *pulled.lots);
        // Either branch may have set the flag to the pulled value. It is raised again if the
        // product has a local movement other than a sale or return, such as one the server has not
        // yet counted.
        ProductsCompanion tracked;
        tracked.stockTracked = true;
        update(app.db(), app.products(), tracked,
            QStringLiteral("id = ? AND stock_tracked = 0 AND EXISTS (SELECT 1 FROM stock_movements m "
                           "WHERE m.product_id = ? AND m.type_key NOT IN (")
                + untrackedTypesSql() + QStringLiteral("))"),
            { id, id });
        // Has to follow the update above, which may need one of these very rows as proof that the
        // product is tracked.
        remove(app.db(), app.stockMovements(), QStringLiteral("product_id = ? AND push_state = 2"), { id });
    });
}

} // namespace tarlex
