#include "data/repositories/catalog_usage.h"

namespace tarlex {

Watch<CatalogUsage> watchCatalogUsage(AppDatabase& database, WatchListener<CatalogUsage> listener)
{
    // Every live product's category and brand, again after every product write: on a worker,
    // since a large catalogue takes the owner's thread far longer than a frame.
    return std::make_unique<WatchedQuery<CatalogUsage>>(
        database.db(), TableSet { database.products().tableName() },
        [](Database& db) {
            CatalogUsage usage;
            Statement s = db.prepare(QStringLiteral(
                "SELECT \"category_id\", \"brand_id\", COUNT(\"id\") FROM \"products\" WHERE \"deleted_at\" IS NULL "
                "GROUP BY \"category_id\", \"brand_id\""));
            while (s.step()) {
                const int64_t count = s.integer(2);
                if (!s.isNull(0))
                    usage.categories[s.text(0)] += count;
                if (!s.isNull(1))
                    usage.brands[s.text(1)] += count;
            }
            return usage;
        },
        std::move(listener), WatchOptions { .weight = ReadWeight::heavy });
}

void deleteCategoryDetaching(CategoryRepository& repository, const QString& categoryId)
{
    repository.deleteCategoryDetaching(categoryId);
}

void deleteBrandDetaching(CategoryRepository& repository, const QString& brandId)
{
    repository.deleteBrandDetaching(brandId);
}

std::optional<LocalizedText> barcodeOwner(
    CatalogRepository& repository, const QString& barcode, const std::optional<QString>& editedProductId)
{
    const std::optional<ProductLookup> found = repository.productByBarcode(barcode);
    if (!found || (editedProductId && found->product.product.id == *editedProductId))
        return std::nullopt;
    return found->product.product.nameI18n;
}

Watch<int64_t> watchCatalogProductTotal(AppDatabase& database, WatchListener<int64_t> listener)
{
    return std::make_unique<WatchedQuery<int64_t>>(
        database.db(), TableSet { database.products().tableName() },
        [](Database& db) -> int64_t {
            // Every row less the deleted ones: the first count walks the smallest index alone and
            // the second the few deleted rows, where counting the live rows would read every row
            // of the table (the product list asks for it when it opens). Even so a large
            // catalogue's count is longer than a frame: on a worker.
            Statement s = db.prepare(
                QStringLiteral("SELECT (SELECT COUNT(*) FROM \"products\") - (SELECT COUNT(*) FROM \"products\" WHERE "
                               "\"deleted_at\" IS NOT NULL)"));
            return s.step() && !s.isNull(0) ? s.integer(0) : 0;
        },
        std::move(listener), WatchOptions { .weight = ReadWeight::heavy });
}

} // namespace tarlex
