#pragma once

// How many live products use each category and brand, the detaching deletes built on it, the
// owner of a barcode typed into the product form, and the number of products in the catalog.

#include "data/repositories/catalog_repository.h"
#include "data/repositories/category_repository.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <optional>

namespace tarlex {

// Counts over the live products of every store, active and inactive alike.
struct CatalogUsage {
    QHash<QString, int64_t> categories;
    QHash<QString, int64_t> brands;

    int64_t ofCategory(const QString& id) const { return categories.value(id, 0); }
    int64_t ofBrand(const QString& id) const { return brands.value(id, 0); }
    friend bool operator==(const CatalogUsage&, const CatalogUsage&) = default;
};

// One grouped count, again after every change of the products.
Watch<CatalogUsage> watchCatalogUsage(AppDatabase& database, WatchListener<CatalogUsage> listener);

// The products are detached first, then the category or brand is soft-deleted; one transaction.
void deleteCategoryDetaching(CategoryRepository& repository, const QString& categoryId);
void deleteBrandDetaching(CategoryRepository& repository, const QString& brandId);

// The names of the other product that owns the code (own, pack or SKU match), or none.
std::optional<LocalizedText> barcodeOwner(
    CatalogRepository& repository, const QString& barcode, const std::optional<QString>& editedProductId);

// The number of live products, again after every change of the products.
Watch<int64_t> watchCatalogProductTotal(AppDatabase& database, WatchListener<int64_t> listener);

} // namespace tarlex
