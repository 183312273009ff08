#pragma once

// How the catalog's list statements read their rows: the product's columns and its stock,
// then the price rows of the listed products. Shared by the repository's list queries and the
// product page query, which also runs on a worker's read connection.

#include "data/db/app_database.h"
#include "data/repositories/catalog_models.h"

#include <QString>

#include <functional>
#include <unordered_map>
#include <vector>

namespace tarlex {

// The price rows of the products, grouped by product in currency order; products without
// prices have no entry. One query per slice of 500 ids.
std::unordered_map<QString, std::vector<ProductPriceRow>> catalogPricesFor(
    Database& db, const std::vector<QString>& productIds);

// Rows of `products` with the extra column "stock_milli", as list items with their prices;
// `missingStock` stands in where the stock is NULL.
std::vector<ProductListItem> catalogListItems(Database& db, const QString& sql, const std::vector<SqlValue>& args,
    const std::function<int64_t(const ProductRow&)>& missingStock);
inline std::vector<ProductListItem> catalogListItems(AppDatabase& app, const QString& sql,
    const std::vector<SqlValue>& args, const std::function<int64_t(const ProductRow&)>& missingStock)
{
    return catalogListItems(app.db(), sql, args, missingStock);
}

// The product's columns of the table under `alias`, qualified, as a select list.
QString productColumnsOf(const QString& alias);

// "SELECT" the product's columns of the table under `alias` and its stock as "stock_milli".
QString selectWithStock(const QString& alias);
inline QString selectWithStock(const ProductsTable&)
{
    return selectWithStock(QStringLiteral("p"));
}

} // namespace tarlex
