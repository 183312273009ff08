#pragma once

// What a product save stores: the product's own fields, one price row per currency and its
// extra barcodes. The product form builds them from what was typed; the catalog repository
// writes them.

#include "core/catalog/pack.h"
#include "core/i18n_field.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>

namespace tarlex {

// A field the caller may leave out: absent keeps what is stored; present writes its value,
// and a present none clears it.
template <class T> using Keep = std::optional<std::optional<T>>;

// The input of a product save. Plain fields are written as given.
struct ProductDraft {
    std::optional<QString> id {}; // none creates a product with a new id
    LocalizedText nameI18n {};
    std::optional<QString> categoryId {};
    std::optional<QString> brandId {};
    std::optional<QString> barcode {}; // trimmed; blank becomes none
    std::optional<QString> sku {}; // trimmed; blank becomes none
    QString unitKey = QStringLiteral("piece");
    int64_t minStockMilli = 5000;
    bool isDiscountAllowed = true;
    std::optional<int64_t> taxBp {}; // none: the store's rate
    nlohmann::ordered_json attributes = nlohmann::ordered_json::object();
    std::optional<QString> imagePath {};
    bool isActive = true;
    Keep<QString> printStationId {};
    Keep<Pack> pack {};
    Keep<Pack> mid {};
    Keep<QString> defaultSaleUnit {}; // "base", "mid" or "pack"
};

// One price row of a save, per base unit of the product.
struct PriceDraft {
    QString currencyCode {};
    int64_t sellMinor = 0;
    std::optional<int64_t> costMinor {}; // none keeps the stored cost (a form that hides costs)
    Keep<int64_t> packSellMinor {}; // a present value below 1 is stored as none
    Keep<int64_t> midSellMinor {};
};

// One extra barcode: how many thousandths of the base unit one scan of it stands for.
struct BarcodeDraft {
    QString barcode {};
    int64_t packSizeMilli = 1000;
};

} // namespace tarlex
