/*
 * Saves products with their prices, further barcodes and opening stock, and also sets barcodes in
 * bulk, switches products on or off and soft-deletes them. A public write checks access first,
 * then works in a transaction where one clock reading stamps the rows and the sync mark alike.
 * saveProduct hands over to writeProduct, which merges the draft with the stored row, writes that
 * row and only then the prices, further barcodes and stock movement that point at it. The pack and
 * middle levels are settled before anything is written, because the sale unit and the pack prices
 * depend on which of them remain.
 */
#include "data/repositories/catalog_repository.h"

#include "data/repositories/stock_movements.h"

#include "core/catalog/pharmacy.h"
#include "core/ids.h"
#include "core/search_text.h"
#include "data/db/store_unit_store.h"
#include "data/db/table_access.h"
#include "data/repositories/catalog_models.h"

#include <algorithm>

namespace tarlex {

namespace {

constexpr SyncKind kProductKind = SyncKind::products;

// The level a save starts from: the draft's when it gives one, else the stored level (its
// name key `fallbackKey` when the row has none), else none.
std::optional<Pack> levelInput(const Keep<Pack>& asked, const std::optional<ProductRow>& stored, bool middle)
{
    // A level the draft gives is taken whole and not mixed with the stored one: given without a
    // label, it does not inherit the stored label.
    if (asked)
        return *asked;
    if (!stored)
        return std::nullopt;
    // The quantity alone decides whether the row has the level; a name key or label stored without
    // a quantity counts for nothing.
    const std::optional<int64_t>& qty = middle ? stored->midQty : stored->packQty;
    if (!qty)
        return std::nullopt;
    Pack level;
    level.qty = *qty;
    level.nameKey = (middle ? stored->midNameKey : stored->packNameKey)
                        .value_or(middle ? QStringLiteral("strip") : QStringLiteral("carton"));
    level.label = middle ? stored->midLabel : stored->packLabel;
    return level;
}

// A pack price as stored: none for none and for a value below 1.
std::optional<int64_t> levelPrice(const std::optional<int64_t>& value)
{
    return value && *value >= 1 ? value : std::nullopt;
}

} // namespace

// The base class is built before the members, so the message reads the barcode and the id while
// both arguments still hold their values; the moves come after.
DuplicateBarcodeException::DuplicateBarcodeException(QString barcode, ProductRow existing)
    : TarlexError(QStringLiteral("DuplicateBarcodeException(") + barcode + QStringLiteral(" \u2192 ") + existing.id
        + QLatin1Char(')'))
    , m_barcode(std::move(barcode))
    , m_existing(std::move(existing))
{
}

// Reads the store and its units once, so that a caller saving many products can pass them in
// `save.facts`; without them writeProduct reads both again for each product. They are a snapshot
// and do not follow later changes to the units.
ProductWriteFacts CatalogRepository::writeFacts() const
{
    AppDatabase& app = m_context.app();
    ProductWriteFacts facts { requireStore(app), {} };
    facts.units = storeUnitRefs(app, facts.store.id);
    return facts;
}

QString CatalogRepository::saveProduct(const ProductDraft& draft, const ProductSave& save)
{
    // Stands before the transaction, so a refused member starts none. writeProduct makes no check
    // of its own.
    requireWrite(save.actingFor, save.run);
    return m_context.db().transaction([&] { return writeProduct(draft, save, m_context.now()); });
}

// Must run inside the caller's transaction and after the access check, since it does neither
// itself. The barcode clash is looked for before the first write, and `now` is shared by the rows,
// the mark and the opening movement.
QString CatalogRepository::writeProduct(const ProductDraft& draft, const ProductSave& save, const QDateTime& now)
{
    AppDatabase& app = m_context.app();
    Database& db = app.db();
    const StoreRow store = save.facts ? save.facts->store : requireStore(app);
    // An id in the draft does not prove that the product exists: the lookup below decides between
    // update and insert, so a new product may arrive with an id already chosen.
    const QString id = draft.id.value_or(newId(m_context.clock()));
    const std::optional<QString> barcode = blankToNull(draft.barcode);
    const std::optional<QString> sku = blankToNull(draft.sku);
    if (barcode) {
        if (std::optional<ProductRow> owner = productWithBarcode(*barcode, id))
            throw DuplicateBarcodeException(*barcode, std::move(*owner));
    }
    // Looks at the id alone, not at deleted_at: a soft-deleted product is found and updated too,
    // and stays deleted because nothing here sets its deletion time.
    std::vector<ProductRow> storedRows
        = selectRows(db, app.products(), QStringLiteral("WHERE \"id\" = ? LIMIT 1"), { id });
    const std::optional<ProductRow> stored
        = storedRows.empty() ? std::nullopt : std::optional<ProductRow>(std::move(storedRows.front()));

    // A draft that leaves the pack out of a product stored with 24 to the pack goes on with 24.
    // From here on `levels`, the normalised result, is what counts, not these two inputs.
    const std::optional<Pack> packIn = levelInput(draft.pack, stored, false);
    const std::optional<Pack> midIn = levelInput(draft.mid, stored, true);
    const UnitDef unit = unitDef(draft.unitKey, save.facts ? save.facts->units : storeUnitRefs(app, store.id));
    // The middle level goes in first, then the pack, each as label, name key and quantity.
    const Levels levels = normalizeLevels(rawText(midIn ? midIn->label : std::nullopt),
        rawText(midIn ? std::optional(midIn->nameKey) : std::nullopt),
        rawNumber(midIn ? std::optional(midIn->qty) : std::nullopt), rawText(packIn ? packIn->label : std::nullopt),
        rawText(packIn ? std::optional(packIn->nameKey) : std::nullopt),
        rawNumber(packIn ? std::optional(packIn->qty) : std::nullopt), unit);
    // The draft's unit, else the stored one, else none. It is normalised after the levels because
    // the outcome depends on which of them are left.
    const std::optional<QString> askedSaleUnit = draft.defaultSaleUnit
        ? *draft.defaultSaleUnit
        : (stored ? std::optional<QString>(stored->defaultSaleUnit) : std::nullopt);
    const QString saleUnit = normalizeSaleUnit(rawText(askedSaleUnit), levels.pack.has_value(), levels.mid.has_value());

    ProductsCompanion row;
    row.categoryId = draft.categoryId;
    row.brandId = draft.brandId;
    row.nameI18n = draft.nameI18n;
    // setBarcodes rebuilds this text from the same four parts: names, active ingredient, barcode
    // and SKU. A part added here has to be added there, or setting a barcode would drop it from
    // the search.
    row.nameSearch
        = buildProductSearch(draft.nameI18n, readPharmacyAttrs(draft.attributes).activeIngredient, barcode, sku);
    row.barcode = barcode;
    row.sku = sku;
    row.unitKey = draft.unitKey;
    row.minStockMilli = draft.minStockMilli;
    row.isDiscountAllowed = draft.isDiscountAllowed;
    row.taxBp = draft.taxBp;
    row.attributes = draft.attributes;
    row.imagePath = draft.imagePath;
    row.isActive = draft.isActive;
    // Unlike the fields above, which take the draft's value even when it is empty, the station is
    // left as stored when the draft says nothing about it.
    if (draft.printStationId)
        row.printStationId = *draft.printStationId;
    // The three columns of a level are written together, so a level that is gone leaves no name
    // key or label behind.
    row.packQty = levels.pack ? std::optional(levels.pack->qty) : std::nullopt;
    row.packNameKey = levels.pack ? std::optional(levels.pack->nameKey) : std::nullopt;
    row.packLabel = levels.pack ? levels.pack->label : std::nullopt;
    row.midQty = levels.mid ? std::optional(levels.mid->qty) : std::nullopt;
    row.midNameKey = levels.mid ? std::optional(levels.mid->nameKey) : std::nullopt;
    row.midLabel = levels.mid ? levels.mid->label : std::nullopt;
    row.defaultSaleUnit = saleUnit;
    row.updatedAt = now;
    if (stored) {
        update(db, app.products(), row, QStringLiteral("\"id\" = ?"), { id });
    } else {
        // Store, creation time and stock tracking are set on insert only; `startTracked` has no
        // effect on a product that already exists.
        row.id = id;
        row.storeId = store.id;
        row.createdAt = now;
        if (save.startTracked)
            row.stockTracked = true;
        insert(db, app.products(), row);
    }

    // Has to come before the two clean-ups below: a draft may carry a pack price of 900 for a pack
    // that normalising dropped, and it is written here and cleared there.
    if (save.prices)
        replacePrices(id, *save.prices, save.dropOtherCurrencies, now, stored.has_value());
    // A level that is gone takes its price with it; the rows keep their own update time.
    if (!levels.pack) {
        ProductPricesCompanion cleared;
        // Assigning an empty optional writes NULL, whereas a field never assigned is left out of
        // the update. The condition keeps prices without a pack price out of the write.
        cleared.packSellMinor = std::optional<int64_t>();
        update(db, app.productPrices(), cleared,
            QStringLiteral("\"product_id\" = ? AND \"pack_sell_minor\" IS NOT NULL"), { id });
    }
    if (!levels.mid) {
        ProductPricesCompanion cleared;
        cleared.midSellMinor = std::optional<int64_t>();
        update(db, app.productPrices(), cleared,
            QStringLiteral("\"product_id\" = ? AND \"mid_sell_minor\" IS NOT NULL"), { id });
    }
    // No list leaves the stored barcodes alone; an empty list removes them all. Otherwise the list
    // replaces the stored ones as a whole, and entries that are blank after trimming are skipped.
    if (save.barcodes) {
        // A new product has no further barcodes yet.
        if (stored)
            remove(db, app.productBarcodes(), QStringLiteral("\"product_id\" = ?"), { id });
        for (const BarcodeDraft& extra : *save.barcodes) {
            const QString code = extra.barcode.trimmed();
            if (code.isEmpty())
                continue;
            ProductBarcodesCompanion barcodeRow;
            barcodeRow.productId = id;
            barcodeRow.barcode = code;
            barcodeRow.packSizeMilli = extra.packSizeMilli;
            insert(db, app.productBarcodes(), barcodeRow, InsertMode::insertOrUpdate);
        }
    }
    m_context.mark(kProductKind, id, now);

    // Opening stock is for new products only; later saves ignore it. A negative amount is recorded
    // as well, but gets no lot.
    if (!stored && save.initialStockMilli != 0) {
        std::optional<PriceDraft> costed;
        if (save.prices) {
            // The first price with a cost gives both cost and currency, so the two always belong
            // together: with USD lacking a cost and EUR costing 120, the movement records 120 EUR.
            // With no cost at all, both stay empty.
            for (const PriceDraft& price : *save.prices) {
                if (price.costMinor) {
                    costed = price;
                    break;
                }
            }
        }
        std::optional<QString> lotId;
        // A lot needs an expiry date and a positive amount; a lot number alone makes none.
        if (save.initialExpiryDate && save.initialStockMilli >= 1)
            lotId
                = lotForReceipt(m_context, m_stock.lotsOf(id), id, *save.initialExpiryDate, save.initialLotNumber, now);
        insertMovement(m_context,
            { .deltaMilli = save.initialStockMilli,
                .productId = id,
                .typeKey = QStringLiteral("PURCHASE"),
                .userId = save.userId,
                .lotId = lotId,
                .unitCostMinor = costed ? costed->costMinor : std::nullopt,
                .currencyCode = costed ? std::optional(costed->currencyCode) : std::nullopt },
            now);
    }
    return id;
}

// Merges rather than replaces: each draft is laid over the stored price of its currency, and other
// currencies go only with `dropOthers`. With that flag and an empty list, every stored price of
// the product is removed. Runs in the caller's transaction.
void CatalogRepository::replacePrices(const QString& productId, const std::vector<PriceDraft>& drafts, bool dropOthers,
    const QDateTime& at, bool productStored)
{
    AppDatabase& app = m_context.app();
    Database& db = app.db();
    // A product written just now has no prices yet.
    const std::vector<ProductPriceRow> storedRows = productStored
        ? selectRows(db, app.productPrices(), QStringLiteral("WHERE \"product_id\" = ?"), { productId })
        : std::vector<ProductPriceRow> {};
    if (dropOthers) {
        for (const ProductPriceRow& row : storedRows) {
            const bool given = std::any_of(drafts.begin(), drafts.end(),
                [&](const PriceDraft& draft) { return draft.currencyCode == row.currencyCode; });
            if (!given)
                remove(db, app.productPrices(), QStringLiteral("\"product_id\" = ? AND \"currency_code\" = ?"),
                    { productId, row.currencyCode });
        }
    }
    for (const PriceDraft& draft : drafts) {
        // The stored row of the currency, as the list was before this save.
        const auto stored = std::find_if(storedRows.begin(), storedRows.end(),
            [&](const ProductPriceRow& row) { return row.currencyCode == draft.currencyCode; });
        const bool has = stored != storedRows.end();
        ProductPricesCompanion row;
        row.productId = productId;
        row.currencyCode = draft.currencyCode;
        row.sellMinor = draft.sellMinor;
        // A draft without a cost keeps the stored one, so saving without a cost cannot erase it.
        row.costMinor = draft.costMinor ? draft.costMinor : (has ? stored->costMinor : std::nullopt);
        // Three cases: left out keeps the stored price, 1 or more replaces it, and none or less
        // than 1 clears it. With 900 stored, a draft of 0 ends as none, and a draft that leaves it
        // out ends as 900.
        row.packSellMinor
            = draft.packSellMinor ? levelPrice(*draft.packSellMinor) : (has ? stored->packSellMinor : std::nullopt);
        row.midSellMinor
            = draft.midSellMinor ? levelPrice(*draft.midSellMinor) : (has ? stored->midSellMinor : std::nullopt);
        row.updatedAt = at;
        insert(db, app.productPrices(), row, InsertMode::insertOrUpdate);
    }
}

// Handles the whole list in one transaction and returns the ids actually written, in list order.
// Unknown, deleted or skipped products are missing from the result without an error, while a
// barcode clash throws and ends the run.
std::vector<QString> CatalogRepository::setBarcodes(
    const std::vector<std::pair<QString, QString>>& barcodes, bool onlyIfEmpty, const std::optional<Actor>& actingFor)
{
    requireWrite(actingFor);
    AppDatabase& app = m_context.app();
    Database& db = app.db();
    std::vector<QString> written;
    db.transaction([&] {
        const QDateTime now = m_context.now();
        for (const auto& [productId, code] : barcodes) {
            // Read anew for each pair, so a later pair sees what an earlier one wrote: with
            // `onlyIfEmpty`, a second code for the same product is skipped once the first is
            // stored.
            const std::vector<ProductRow> rows = selectRows(db, app.products(),
                QStringLiteral("WHERE \"id\" = ? AND \"deleted_at\" IS NULL LIMIT 1"), { productId });
            if (rows.empty())
                continue;
            const ProductRow& product = rows.front();
            if (onlyIfEmpty && product.barcode && !product.barcode->isEmpty())
                continue;
            if (std::optional<ProductRow> owner = productWithBarcode(code, productId))
                throw DuplicateBarcodeException(code.trimmed(), std::move(*owner));
            ProductsCompanion row;
            row.barcode = std::optional<QString>(code);
            // The search text contains the barcode, so it has to change along with it; names,
            // attributes and SKU come from the stored row.
            row.nameSearch = buildProductSearch(product.nameI18n,
                readPharmacyAttrs(product.attributes).activeIngredient, std::optional<QString>(code), product.sku);
            row.updatedAt = now;
            update(db, app.products(), row, QStringLiteral("\"id\" = ?"), { productId });
            m_context.mark(kProductKind, productId, now);
            written.push_back(productId);
        }
    });
    return written;
}

void CatalogRepository::softDeleteProduct(const QString& productId, const std::optional<Actor>& actingFor)
{
    requireWrite(actingFor);
    AppDatabase& app = m_context.app();
    softDelete(kProductKind, productId, [&](const QDateTime& now) {
        ProductsCompanion row;
        // The product gives up its own barcode and, below, its further ones, so the codes no
        // longer lead to a deleted product. The SKU stays on the row.
        row.barcode = std::optional<QString>();
        row.deletedAt = std::optional<QDateTime>(now);
        row.updatedAt = now;
        // Only a live row matches. Deleting again changes nothing, keeps the first deletion time,
        // leaves the barcodes alone and returns 0.
        const int64_t changed = update(
            app.db(), app.products(), row, QStringLiteral("\"id\" = ? AND \"deleted_at\" IS NULL"), { productId });
        if (changed != 0)
            remove(app.db(), app.productBarcodes(), QStringLiteral("\"product_id\" = ?"), { productId });
        return changed;
    });
}

void CatalogRepository::setProductActive(const QString& productId, bool active, const std::optional<Actor>& actingFor)
{
    requireWrite(actingFor);
    AppDatabase& app = m_context.app();
    // Nothing is deleted here: softDelete serves for its handling of the time and the changed-row
    // count. The condition does not compare the current state, so a live product already in the
    // wanted state is stamped again.
    softDelete(kProductKind, productId, [&](const QDateTime& now) {
        ProductsCompanion row;
        row.isActive = active;
        row.updatedAt = now;
        return update(
            app.db(), app.products(), row, QStringLiteral("\"id\" = ? AND \"deleted_at\" IS NULL"), { productId });
    });
}

} // namespace tarlex
