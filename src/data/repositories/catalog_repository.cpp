#include "data/repositories/catalog_repository.h"

#include "data/db/table_access.h"

#include <QStringList>

namespace tarlex {

namespace {

// The columns of `products` qualified by `alias`, for reads that join it.
QString productColumns(const ProductsTable& products, const QString& alias)
{
    QStringList names;
    for (const ColumnInfo& column : products.columns())
        names.append(QLatin1Char('"') + alias + QStringLiteral("\".\"") + column.sqlName() + QLatin1Char('"'));
    return names.join(QStringLiteral(", "));
}

int64_t firstInteger(const std::vector<ResultRow>& rows)
{
    if (rows.empty() || rows.front().values().empty())
        return 0;
    const auto* value = std::get_if<int64_t>(&rows.front().values().front());
    return value ? *value : 0;
}

} // namespace

QString productMatchName(ProductMatch match)
{
    switch (match) {
    case ProductMatch::barcode:
        return QStringLiteral("ProductMatch.barcode");
    case ProductMatch::packBarcode:
        return QStringLiteral("ProductMatch.packBarcode");
    case ProductMatch::sku:
        return QStringLiteral("ProductMatch.sku");
    }
    return QString();
}

std::optional<ProductPriceRow> ProductListItem::priceIn(const QString& currencyCode) const
{
    for (const ProductPriceRow& price : prices) {
        if (price.currencyCode == currencyCode)
            return price;
    }
    return std::nullopt;
}

CatalogRepository::CatalogRepository(AppDatabase& database, AppClock* clock, const SessionActor* session)
    : m_context(database, clock, session)
{
}

const std::vector<QString>& CatalogRepository::scanLookupSql()
{
    // Each try reads one row through an index: own barcodes through perf_products_barcode,
    // extra ones through the barcode index of product_barcodes, SKUs through the SKU index.
    // Shared codes go to the oldest product (ids are time-ordered).
    static const std::vector<QString> all {
        QStringLiteral("WHERE \"barcode\" = ? AND \"deleted_at\" IS NULL ORDER BY \"id\" LIMIT 1"),
        QStringLiteral("SELECT ") + productColumns(ProductsTable(), QStringLiteral("p"))
            + QStringLiteral(
                ", \"b\".\"pack_size_milli\" AS \"scan_pack_size_milli\" FROM \"product_barcodes\" AS \"b\""
                " JOIN \"products\" AS \"p\" ON \"p\".\"id\" = \"b\".\"product_id\""
                " WHERE \"b\".\"barcode\" = ? AND \"p\".\"deleted_at\" IS NULL"
                " ORDER BY \"b\".\"product_id\" LIMIT 1"),
        QStringLiteral("WHERE \"sku\" = ? AND \"deleted_at\" IS NULL ORDER BY \"id\" LIMIT 1"),
    };
    return all;
}

QString CatalogRepository::stockMilliExpr(const QString& productsTable)
{
    return QStringLiteral("(\"%1\".\"stock_qty_milli\" + COALESCE((SELECT SUM(\"stock_movements\".\"qty_delta_milli\")"
                          " FROM \"stock_movements\" WHERE \"stock_movements\".\"product_id\" = \"%1\".\"id\"), 0))")
        .arg(productsTable);
}

std::optional<ProductLookup> CatalogRepository::productByBarcode(const QString& code)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    AppDatabase& app = m_context.app();
    Database& db = app.db();

    const std::vector<QString>& sql = scanLookupSql();
    std::vector<ProductRow> own = selectRows(db, app.products(), sql[0], { trimmed });
    if (!own.empty())
        return ProductLookup { .product = detail(own.front()), .qtyMilli = 1000, .match = ProductMatch::barcode };

    const std::vector<ResultRow> extra = db.select(sql[1], { trimmed });
    if (!extra.empty()) {
        const ResultRow& row = extra.front();
        const SqlValue* size = row.find(u"scan_pack_size_milli");
        const auto* packSize = size ? std::get_if<int64_t>(size) : nullptr;
        return ProductLookup { .product = detail(app.products().map(row)),
            .qtyMilli = packSize ? *packSize : 1000,
            .match = ProductMatch::packBarcode };
    }

    std::vector<ProductRow> bySku = selectRows(db, app.products(), sql[2], { trimmed });
    if (!bySku.empty())
        return ProductLookup { .product = detail(bySku.front()), .qtyMilli = 1000, .match = ProductMatch::sku };
    return std::nullopt;
}

std::optional<ProductDetail> CatalogRepository::productById(const QString& productId)
{
    AppDatabase& app = m_context.app();
    std::vector<ProductRow> rows
        = selectRows(app.db(), app.products(), QStringLiteral("WHERE \"id\" = ? LIMIT 1"), { productId });
    if (rows.empty())
        return std::nullopt;
    return detail(rows.front());
}

std::optional<ProductRow> CatalogRepository::productWithBarcode(
    const QString& code, const std::optional<QString>& exceptId)
{
    AppDatabase& app = m_context.app();
    const QString trimmed = code.trimmed();
    std::vector<ProductRow> rows;
    if (exceptId) {
        static const QString tail = QStringLiteral(
            "WHERE \"barcode\" = ? AND \"deleted_at\" IS NULL AND \"id\" <> ? ORDER BY \"id\" LIMIT 1");
        rows = selectRows(app.db(), app.products(), tail, { trimmed, *exceptId });
    } else {
        static const QString tail
            = QStringLiteral("WHERE \"barcode\" = ? AND \"deleted_at\" IS NULL ORDER BY \"id\" LIMIT 1");
        rows = selectRows(app.db(), app.products(), tail, { trimmed });
    }
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

bool CatalogRepository::barcodeInUse(const QString& code)
{
    const QString trimmed = code.trimmed();
    if (productWithBarcode(trimmed))
        return true;
    Database& db = m_context.db();
    static const QString anyProduct = QStringLiteral("SELECT 1 FROM \"products\" WHERE \"barcode\" = ? LIMIT 1");
    if (!db.select(anyProduct, { trimmed }).empty())
        return true;
    static const QString anyExtra = QStringLiteral("SELECT 1 FROM \"product_barcodes\" WHERE \"barcode\" = ? LIMIT 1");
    return !db.select(anyExtra, { trimmed }).empty();
}

int64_t CatalogRepository::stockMilliOf(const QString& productId)
{
    static const QString sql = QStringLiteral("SELECT ") + stockMilliExpr()
        + QStringLiteral(" FROM \"products\" WHERE \"products\".\"id\" = ? LIMIT 1");
    return firstInteger(m_context.db().select(sql, { productId }));
}

ProductDetail CatalogRepository::detail(const ProductRow& row)
{
    AppDatabase& app = m_context.app();
    ProductDetail out;
    out.prices = selectRows(app.db(), app.productPrices(),
        QStringLiteral("WHERE \"product_id\" = ? ORDER BY \"currency_code\" ASC"), { row.id });
    out.barcodes = selectRows(app.db(), app.productBarcodes(),
        QStringLiteral("WHERE \"product_id\" = ? ORDER BY \"barcode\" ASC"), { row.id });
    out.stockMilli = stockMilliOf(row.id);
    out.product = row;
    return out;
}

} // namespace tarlex
