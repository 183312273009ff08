#pragma once

// Sync records of the catalog: products with their prices, barcodes and lots, store units,
// brands and categories both ways, and the stock lots and movements that only travel to the
// cloud service (see people_records.h for the common rules). Brands, categories, a store
// unit's pull and the movements are their columns alone: their codecs (brandToPush,
// categoryFromPull, storeUnitFromPull, stockMovementToPush) are generated from the schema.

#include "data/db/app_database.h"
#include "data/sync/generated/wire_codecs.g.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace tarlex {

// A pulled product: its columns (those the record says nothing about left unset), its price
// and barcode rows, and its lots, none when the record carries no lot list at all.
struct PulledProduct {
    ProductsCompanion product;
    std::vector<ProductPricesCompanion> prices;
    std::vector<ProductBarcodesCompanion> barcodes;
    std::optional<std::vector<StockLotsCompanion>> lots;
    const QString& id() const { return product.id.value(); }
};

// Which optional groups a product record carries. The packager leaves out what the local
// columns cannot vouch for after an upgrade, so that a push does not overwrite the server's
// values; the backup writes everything. The middle level needs the pack group too.
struct ProductPushGroups {
    bool withMid = true;
    bool withPack = true;
    bool withUnit = true;
};

nlohmann::ordered_json productToPush(const ProductRow& product, const std::vector<ProductPriceRow>& prices,
    const std::vector<ProductBarcodeRow>& barcodes, ProductPushGroups groups = {});
PulledProduct productFromPull(const nlohmann::ordered_json& record, const QString& storeId);

nlohmann::ordered_json storeUnitToPush(const StoreUnitRow& row);

// The remaining quantity is the server's to derive from the movements.
nlohmann::ordered_json stockLotToPush(const StockLotRow& row);

} // namespace tarlex
