/*
 * Turns catalog rows into the JSON records that are pushed, and reads pulled product records back
 * into column sets. Single values go through the helpers of codec.h, while prices, barcodes,
 * pulled lots and store units go through the generated wire codecs, with the exceptions applied
 * here afterwards. The functions share no state: pushing works on rows that are already loaded,
 * and pulling returns a PulledProduct for the caller to write. A pulled record without an id or
 * with an unreadable time throws FormatException, so a half-read product is not returned.
 */
#include "data/sync/catalog_records.h"

#include "core/catalog/pack.h"
#include "core/catalog/pharmacy.h"
#include "core/catalog/units.h"
#include "core/i18n_field.h"
#include "core/search_text.h"
#include "data/db/converters.h"
#include "data/sync/codec.h"
#include "data/sync/media_path.h"

#include <QDir>

#include <algorithm>

namespace tarlex {

using namespace codec;

Json productToPush(const ProductRow& product, const std::vector<ProductPriceRow>& prices,
    const std::vector<ProductBarcodeRow>& barcodes, ProductPushGroups groups)
{
    const bool withMid = groups.withMid && groups.withPack;
    Json r = Json::object();
    r["id"] = jsonOf(product.id);
    r["categoryId"] = jsonOf(product.categoryId);
    r["brandId"] = jsonOf(product.brandId);
    r["nameI18n"] = localizedTextToJson(product.nameI18n);
    r["barcode"] = jsonOf(product.barcode);
    r["sku"] = jsonOf(product.sku);
    // `unitKey` carries what legacyUnitKey makes of the key, while `unit` carries the stored key
    // itself. productFromPull prefers `unit` and falls back to `unitKey`, so both names must keep
    // their meaning.
    r["unitKey"] = jsonOf(legacyUnitKey(product.unitKey));
    if (groups.withUnit)
        r["unit"] = jsonOf(product.unitKey);
    // Goes out as decimal text in whole units: 5000 thousandths become "5.000", which
    // milliFromJson reads back as 5000.
    r["minStockWarning"] = jsonOf(milliToJson(product.minStockMilli));
    r["stockTracked"] = product.stockTracked;
    r["isDiscountAllowed"] = product.isDiscountAllowed;
    r["taxBp"] = intOrNullJson(product.taxBp);
    r["attributes"] = product.attributes.is_object() ? product.attributes : Json::object();
    r["imagePath"] = jsonOf(product.imagePath);
    r["printStationId"] = jsonOf(product.printStationId);
    if (groups.withPack) {
        r["packQty"] = intOrNullJson(product.packQty);
        r["packNameKey"] = jsonOf(product.packNameKey);
        r["packLabel"] = jsonOf(product.packLabel);
        // When the middle level is left out, a default of "mid" would name a level the record does
        // not carry, so the base unit is sent instead.
        r["defaultSaleUnit"]
            = jsonOf(!withMid && product.defaultSaleUnit == kSaleUnitMid ? kSaleUnitBase : product.defaultSaleUnit);
    }
    if (withMid) {
        r["midQty"] = intOrNullJson(product.midQty);
        r["midNameKey"] = jsonOf(product.midNameKey);
        r["midLabel"] = jsonOf(product.midLabel);
    }
    r["isActive"] = product.isActive;
    r["deletedAt"] = isoOrNull(product.deletedAt);
    r["createdAt"] = jsonOf(iso(product.createdAt));
    r["updatedAt"] = jsonOf(iso(product.updatedAt));

    std::vector<const ProductPriceRow*> sortedPrices;
    for (const ProductPriceRow& price : prices)
        sortedPrices.push_back(&price);
    // Sorting pointers leaves the caller's rows alone and copies none. The currency order makes
    // the list independent of the order in which the rows were loaded; rows with equal codes keep
    // their given order.
    std::stable_sort(sortedPrices.begin(), sortedPrices.end(),
        [](const ProductPriceRow* a, const ProductPriceRow* b) { return a->currencyCode < b->currencyCode; });
    Json priceList = Json::array();
    for (const ProductPriceRow* price : sortedPrices) {
        // The codec writes the whole row, so the prices of levels left out above are removed
        // again. Otherwise the price list would speak for a pack or middle level on which the
        // record itself is silent.
        Json p = productPricesToWire(*price);
        if (!groups.withPack)
            p.erase("packSellMinor");
        if (!withMid)
            p.erase("midSellMinor");
        priceList.push_back(std::move(p));
    }
    r["prices"] = std::move(priceList);

    std::vector<const ProductBarcodeRow*> sortedBarcodes;
    for (const ProductBarcodeRow& barcode : barcodes)
        sortedBarcodes.push_back(&barcode);
    std::stable_sort(sortedBarcodes.begin(), sortedBarcodes.end(),
        [](const ProductBarcodeRow* a, const ProductBarcodeRow* b) { return a->barcode < b->barcode; });
    Json barcodeList = Json::array();
    for (const ProductBarcodeRow* barcode : sortedBarcodes)
        barcodeList.push_back(productBarcodesToWire(*barcode));
    r["barcodes"] = std::move(barcodeList);
    return r;
}

PulledProduct productFromPull(const Json& record, const QString& storeId)
{
    const QString id = reqStr(record, "id");
    const I18nMap names = i18nFromJson(field(record, "nameI18n"));
    const std::optional<QString> barcode = strOrNull(field(record, "barcode"));
    const std::optional<QString> sku = strOrNull(field(record, "sku"));
    // Required: a missing or blank time throws. The price rows below are given the same time.
    const QDateTime updatedAt = dateFromJson(field(record, "updatedAt"));
    const int64_t stockMilli = milliFromJson(field(record, "stockQuantity"), 0);
    const std::optional<QString> unit = strOrNull(field(record, "unit"));
    // A blank `unit` counts as missing. With " kg " the key is "kg"; with neither field present it
    // is "piece".
    const QString unitKey = unit && !unit->trimmed().isEmpty()
        ? unit->trimmed()
        : strOr(field(record, "unitKey"), QStringLiteral("piece"));
    const Json attributes = mapOf(field(record, "attributes"));

    // A column that is not assigned stays unset, which differs from assigning an empty value.
    // Without a `categoryId` the category is set to none, but without a `printStationId` that
    // column is left out of the write.
    ProductsCompanion c;
    c.id = id;
    c.storeId = storeId;
    c.nameI18n = names;
    c.barcode = barcode;
    c.sku = sku;
    c.updatedAt = updatedAt;
    c.stockQtyMilli = stockMilli;
    c.unitKey = unitKey;
    c.attributes = attributes;
    c.categoryId = strOrNull(field(record, "categoryId"));
    c.brandId = strOrNull(field(record, "brandId"));
    // Built from the same names, ingredient, barcode and SKU that are stored above, so a new
    // searchable field has to be added here too.
    c.nameSearch = buildProductSearch(names, readPharmacyAttrs(attributes).activeIngredient, barcode, sku);
    // A record that carries the key decides by itself, and null then means false. Without the key,
    // a positive stock turns tracking on, while zero or negative stock leaves the column unset
    // instead of turning it off.
    if (hasKey(record, "stockTracked"))
        c.stockTracked = boolOf(record.at("stockTracked"), false);
    else if (stockMilli > 0)
        c.stockTracked = true;
    // The default is in thousandths, so a missing warning level means 5 whole units.
    c.minStockMilli = milliFromJson(field(record, "minStockWarning"), 5000);
    c.isDiscountAllowed = boolOf(field(record, "isDiscountAllowed"), true);
    c.taxBp = intOrNull(field(record, "taxBp"));
    c.imagePath = pulledMediaPath(strOrNull(field(record, "imagePath")));
    if (hasKey(record, "printStationId"))
        c.printStationId = strOrNull(record.at("printStationId"));
    // The presence of `packQty` marks the whole pack group as carried. A null value still enters
    // here, and when storedLevels finds no pack the three pack columns are cleared; without the
    // key they stay unset.
    if (hasKey(record, "packQty")) {
        const Levels levels = storedLevels(field(record, "packLabel"), field(record, "packNameKey"),
            field(record, "packQty"), field(record, "midQty"), field(record, "midNameKey"), field(record, "midLabel"));
        const std::optional<Pack>& pack = levels.pack;
        c.packQty = pack ? std::optional<int64_t>(pack->qty) : std::nullopt;
        c.packNameKey = pack ? std::optional<QString>(pack->nameKey) : std::nullopt;
        c.packLabel = pack ? pack->label : std::nullopt;
        // A record with a pack but no `midQty` key says nothing about the middle level, so those
        // columns stay unset. Without a pack they are written regardless of the key.
        if (hasKey(record, "midQty") || !pack) {
            const std::optional<Pack>& mid = levels.mid;
            c.midQty = mid ? std::optional<int64_t>(mid->qty) : std::nullopt;
            c.midNameKey = mid ? std::optional<QString>(mid->nameKey) : std::nullopt;
            c.midLabel = mid ? mid->label : std::nullopt;
        }
        // Normalized against the levels just read, not the raw fields, because a pack or middle
        // level that was rejected cannot serve as the sale unit.
        c.defaultSaleUnit
            = normalizeSaleUnit(field(record, "defaultSaleUnit"), pack.has_value(), levels.mid.has_value());
    }
    c.isActive = boolOf(field(record, "isActive"), true);
    c.deletedAt = dateOrNullFromJson(field(record, "deletedAt"));
    c.syncSeq = seqFromJson(field(record, "syncSeq"));
    c.createdAt = dateFromJson(field(record, "createdAt"));

    // `c` is moved from here on and must not be read again; the rows below use the separate `id`
    // and `updatedAt`.
    PulledProduct pulled { std::move(c), {}, {}, std::nullopt };
    for (const Json& price : listOfMaps(field(record, "prices"))) {
        ProductPricesCompanion p = productPricesFromWire(price, id, updatedAt);
        // A middle level's price is a positive one or none.
        if (const std::optional<int64_t> mid = p.midSellMinor.value(); mid && *mid <= 0)
            p.midSellMinor = std::nullopt;
        pulled.prices.push_back(std::move(p));
    }
    for (const Json& code : listOfMaps(field(record, "barcodes")))
        pulled.barcodes.push_back(productBarcodesFromWire(code, id));
    // A `lots` key with null or an empty list gives an empty vector, not none. The caller can thus
    // tell "no lots" from "nothing said about lots".
    if (hasKey(record, "lots")) {
        std::vector<StockLotsCompanion> lots;
        for (const Json& lot : listOfMaps(record.at("lots"))) {
            StockLotsCompanion l = stockLotsFromWire(lot, id);
            l.deletedAt = std::optional<QDateTime>(); // a pulled lot is live
            lots.push_back(std::move(l));
        }
        pulled.lots = std::move(lots);
    }
    return pulled;
}

Json storeUnitToPush(const StoreUnitRow& row)
{
    Json r = storeUnitsToWire(row);
    // A built-in unit's name and decimals are the app's own, whatever the row holds.
    if (row.builtinKey) {
        r["name"] = Json();
        r["allowsDecimal"] = false;
    }
    return r;
}

Json stockLotToPush(const StockLotRow& row)
{
    Json r = Json::object();
    r["id"] = jsonOf(row.id);
    r["productId"] = jsonOf(row.productId);
    r["lotNumber"] = jsonOf(row.lotNumber);
    r["expiryDate"] = jsonOf(row.expiryDate);
    // An unknown cost leaves the key out altogether, unlike `deletedAt`, which is sent as null
    // when empty.
    if (row.costMinor)
        r["costMinor"] = *row.costMinor;
    r["currencyCode"] = jsonOf(row.currencyCode);
    r["receivedAt"] = jsonOf(iso(row.receivedAt));
    // A lot that has no update time of its own counts as last changed when it was received, so the
    // field always holds a time.
    r["updatedAt"] = jsonOf(iso(row.updatedAt.value_or(row.receivedAt)));
    r["deletedAt"] = isoOrNull(row.deletedAt);
    return r;
}

} // namespace tarlex
