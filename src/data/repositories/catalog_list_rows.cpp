/*
 * Turns a list statement over products into finished list items. selectWithStock builds the select
 * list, callers append their own FROM and conditions, and catalogListItems runs the statement,
 * maps its rows and then fetches the prices of all listed products through catalogPricesFor. The
 * select list and the shared name list must keep the same column order, since values are paired
 * with names by position.
 */
#include "data/repositories/catalog_list_rows.h"

#include "data/db/table_access.h"
#include "data/repositories/repo_support.h"
#include "data/repositories/stock_repository.h"

#include <QStringList>

namespace tarlex {

namespace {

// With alias p, a column named id comes out as "p"."id"; the columns follow the order of
// products.columns().
QString listProductColumns(const ProductsTable& products, const QString& alias)
{
    QStringList names;
    for (const ColumnInfo& column : products.columns())
        names.append(QLatin1Char('"') + alias + QStringLiteral("\".\"") + column.sqlName() + QLatin1Char('"'));
    return names.join(QStringLiteral(", "));
}

// The fallback covers a missing column as well as a value that holds no int64_t, such as NULL.
int64_t listStockOr(const SqlValue* value, int64_t fallback)
{
    const auto* number = value ? std::get_if<int64_t>(value) : nullptr;
    return number ? *number : fallback;
}

} // namespace

std::unordered_map<QString, std::vector<ProductPriceRow>> catalogPricesFor(
    Database& db, const std::vector<QString>& productIds)
{
    std::unordered_map<QString, std::vector<ProductPriceRow>> out;
    for (const std::vector<QString>& slice : chunked(productIds)) {
        const std::vector<SqlValue> args(slice.begin(), slice.end());
        // An id given once falls into one slice, so sorting within the slice is enough to keep
        // that product's prices in currency order.
        for (ProductPriceRow& row : selectRows(db, ProductPricesTable(),
                 QStringLiteral("WHERE \"product_id\" IN ") + sqlPlaceholders(slice.size())
                     + QStringLiteral(" ORDER BY \"currency_code\" ASC"),
                 args))
            out[row.productId].push_back(std::move(row));
    }
    return out;
}

std::vector<ProductListItem> catalogListItems(Database& db, const QString& sql, const std::vector<SqlValue>& args,
    const std::function<int64_t(const ProductRow&)>& missingStock)
{
    // Every list statement selects the product's columns and the stock (selectWithStock): the
    // names are made once and shared by every row instead of read again for each.
    static const std::vector<QString> names = [] {
        std::vector<QString> all;
        for (const ColumnInfo& column : ProductsTable().columns())
            all.push_back(column.sqlName());
        all.push_back(QStringLiteral("stock_milli"));
        return all;
    }();
    std::vector<ProductListItem> items;
    Statement s = db.prepare(sql);
    s.bindAll(args);
    const int columns = s.columnCount();
    while (s.step()) {
        std::vector<SqlValue> values;
        values.reserve(std::size_t(columns));
        for (int i = 0; i < columns; ++i)
            values.push_back(s.value(i));
        // The shared names fit only a statement with exactly that many columns; with any other
        // count the names come from the statement itself.
        const ResultRow row
            = std::size_t(columns) == names.size() ? ResultRow(names, std::move(values)) : ResultRow::fromStatement(s);
        ProductListItem item;
        item.product = ProductsTable().map(row);
        const SqlValue* stock = row.find(u"stock_milli");
        // missingStock runs for every row, even one that has a stock figure, and needs the product
        // mapped first.
        item.stockMilli = listStockOr(stock, missingStock(item.product));
        items.push_back(std::move(item));
    }
    std::vector<QString> ids;
    ids.reserve(items.size());
    for (const ProductListItem& item : items)
        ids.push_back(item.product.id);
    std::unordered_map<QString, std::vector<ProductPriceRow>> prices = catalogPricesFor(db, ids);
    for (ProductListItem& item : items) {
        // Copied rather than moved, so that a product listed in two rows gets its prices in both.
        if (auto found = prices.find(item.product.id); found != prices.end())
            item.prices = found->second;
    }
    return items;
}

QString productColumnsOf(const QString& alias)
{
    return listProductColumns(ProductsTable(), alias);
}

QString selectWithStock(const QString& alias)
{
    return QStringLiteral("SELECT ") + listProductColumns(ProductsTable(), alias) + QStringLiteral(", ")
        + StockRepository::stockMilliExpr(alias) + QStringLiteral(" AS \"stock_milli\"");
}

} // namespace tarlex
