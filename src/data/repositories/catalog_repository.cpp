/*
 * Finds products by scanned code or by id, builds each hit into a detail with prices, extra
 * barcodes and stock, and holds the right check and soft-delete step that catalog writes go
 * through. A scan tries three cached statements in a fixed order and hands the first row found to
 * productDetailOn, which runs three further reads by the product's id. The free functions take a
 * connection or a context, so other code can run the same steps, and the private methods at the
 * end just forward to them. Column names are kept in function-local statics and matched to values
 * by position, so each list must follow the column order of its statement.
 */
#include "data/repositories/catalog_repository.h"

#include "data/repositories/catalog_write_access.h"

#include "data/repositories/repo_indexes.h"

#include "data/db/table_access.h"
#include "data/repositories/product_page_index.h"

#include <QStringList>

namespace tarlex {

namespace {

// The columns of `products` qualified by `alias`, for reads that join it.
QString productColumns(const ProductsTable& products, const QString& alias)
{
    // With alias p the column id becomes "p"."id". The qualification is needed because both joined
    // tables have a barcode column, and a bare name would be ambiguous.
    QStringList names;
    for (const ColumnInfo& column : products.columns())
        names.append(QLatin1Char('"') + alias + QStringLiteral("\".\"") + column.sqlName() + QLatin1Char('"'));
    return names.join(QStringLiteral(", "));
}

// The names of the table's columns in order, as a statement selecting all of them reports them.
std::vector<QString> columnNamesOf(const TableInfo& table, std::initializer_list<QString> extra = {})
{
    std::vector<QString> names;
    for (const ColumnInfo& column : table.columns())
        names.push_back(column.sqlName());
    // The extra names go last, so a statement must select its additional columns after all those
    // of the table.
    names.insert(names.end(), extra.begin(), extra.end());
    return names;
}

// The current row of a statement of constant text with its column names known beforehand:
// the names are shared, not read and converted again for every row of every scan.
ResultRow rowWithNames(const Statement& s, const std::vector<QString>& names)
{
    // Values are taken by position and paired with the names unchecked here: names[i] has to be
    // the name of column i, or a value ends up under another column.
    std::vector<SqlValue> values;
    const int n = s.columnCount();
    values.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i)
        values.push_back(s.value(i));
    return ResultRow(names, std::move(values));
}

// The first row of a product statement with one bound code, or none.
std::optional<ProductRow> firstProduct(
    Database& db, const ProductsTable& products, const QString& sql, const QString& code)
{
    // One list serves every call, which is right only while each text passed in selects all
    // columns of products in table order. Another column selected there would need its own list,
    // as the extra-barcode try has.
    static const std::vector<QString> names = columnNamesOf(ProductsTable());
    Statement s = db.prepare(sql);
    s.bind(1, code);
    if (!s.step())
        return std::nullopt;
    return products.map(rowWithNames(s, names));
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
    // A value outside the cases above gives a null string instead of failing.
    return QString();
}

std::optional<ProductPriceRow> ProductListItem::priceIn(const QString& currencyCode) const
{
    // The comparison is exact and case-sensitive, so "eur" does not find a price stored under
    // "EUR". The first match is returned as a copy.
    for (const ProductPriceRow& price : prices) {
        if (price.currencyCode == currencyCode)
            return price;
    }
    return std::nullopt;
}

CatalogRepository::CatalogRepository(AppDatabase& database, AppClock* clock, const SessionActor* session)
    : m_context(database, clock, session)
    , m_stock(database, clock, session)
{
}

// The position of each entry is part of the contract: productByBarcode takes 0 as the own barcode,
// 1 as the extra barcode and 2 as the SKU. Entries 0 and 2 are only tails that need a SELECT in
// front, while 1 is a whole statement whose pack size column stands last, where the name list of
// that try expects it.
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

std::optional<ProductLookup> CatalogRepository::productByBarcode(const QString& code)
{
    // The trimmed text is what all three tries bind. A code of blanks alone ends here, before any
    // statement runs, so it cannot match a product stored with an empty barcode or SKU.
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    AppDatabase& app = m_context.app();
    Database& db = app.db();

    // The texts are made once: every scan then finds its three statements in the cache by a
    // text that is already there, instead of building a column list per try.
    static const std::vector<QString> full = [] {
        const std::vector<QString>& tails = scanLookupSql();
        const QString selectAll = table_access::selectAllSql(ProductsTable());
        return std::vector<QString> { selectAll + QLatin1Char(' ') + tails[0], tails[1],
            selectAll + QLatin1Char(' ') + tails[2] };
    }();
    const ProductsTable& products = app.products();

    // The order decides between products: a code that is the own barcode of one product and a pack
    // barcode of another gives the first, with the quantity of a single unit. Quantities are in
    // thousandths, so 1000 is one unit.
    std::optional<ProductRow> own = firstProduct(db, products, full[0], trimmed);
    if (own)
        return ProductLookup { .product = productDetail(app, *own), .qtyMilli = 1000, .match = ProductMatch::barcode };

    std::optional<ProductRow> packed;
    // Stays at 1000, one unit, when the pack size column holds null or anything but an integer. A
    // stored 6000 makes the scan count as six units.
    int64_t packSize = 1000;
    {
        // The block ends the statement's life before productDetail starts its own reads on the
        // same connection; the row and pack size are copied out for use after it.
        Statement s = db.prepare(full[1]);
        s.bind(1, trimmed);
        static const std::vector<QString> names
            = columnNamesOf(ProductsTable(), { QStringLiteral("scan_pack_size_milli") });
        if (s.step()) {
            const ResultRow row = rowWithNames(s, names);
            const SqlValue* size = row.find(u"scan_pack_size_milli");
            if (const auto* milli = size ? std::get_if<int64_t>(size) : nullptr)
                packSize = *milli;
            packed = products.map(row);
        }
    }
    if (packed)
        return ProductLookup {
            .product = productDetail(app, *packed), .qtyMilli = packSize, .match = ProductMatch::packBarcode
        };

    std::optional<ProductRow> bySku = firstProduct(db, products, full[2], trimmed);
    if (bySku)
        return ProductLookup { .product = productDetail(app, *bySku), .qtyMilli = 1000, .match = ProductMatch::sku };
    return std::nullopt;
}

std::optional<ProductDetail> CatalogRepository::productById(const QString& productId)
{
    return productDetailById(m_context.app(), productId);
}

std::optional<ProductRow> CatalogRepository::productWithBarcode(
    const QString& code, const std::optional<QString>& exceptId)
{
    // Leaving out a product has its own statement text. A single text with a null id bound would
    // not do, because in SQL a comparison with null is never true and every row would be dropped.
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
    // The table is asked without a join to products, so an entry counts whatever the state of its
    // product.
    static const QString anyExtra = QStringLiteral("SELECT 1 FROM \"product_barcodes\" WHERE \"barcode\" = ? LIMIT 1");
    return !db.select(anyExtra, { trimmed }).empty();
}

// SQLite uses a partial index only when the query's conditions imply those of the index, so the
// two image_path terms must keep matching the index definition. Changing them here alone could
// turn the probe into a table scan with the same answer.
const QString& CatalogRepository::productImageProbeSql()
{
    // The partial index holds exactly the products with a picture, keyed by the deletion time
    // and the active flag, so that the question is one seek of it.
    static const QString sql = QStringLiteral(
        "SELECT 1 FROM \"products\" WHERE \"image_path\" IS NOT NULL AND \"image_path\" <> '' AND \"deleted_at\" "
        "IS NULL AND \"is_active\" = 1 LIMIT 1");
    return sql;
}

bool CatalogRepository::productImageProbeIndexed(Database& db)
{
    // This tells only how costly the probe is; anyProductHasImage gives the same answer with or
    // without the index.
    return repositoryIndexPresent(db, QStringLiteral("perf_products_with_image"));
}

bool CatalogRepository::anyProductHasImage(Database& db)
{
    Statement s = db.prepare(productImageProbeSql());
    // The existence of a row is the whole answer; the selected 1 is never read.
    return s.step();
}

ProductDetail productDetail(AppDatabase& app, const ProductRow& row)
{
    return productDetailOn(app.db(), row);
}

// The row is copied into the result as given and not read again, while prices, barcodes and stock
// are fetched now by its id. A caller holding an older row therefore gets its old fields beside
// current stock.
ProductDetail productDetailOn(Database& db, const ProductRow& row)
{
    static const QString pricesSql = table_access::selectAllSql(ProductPricesTable())
        + QStringLiteral(" WHERE \"product_id\" = ? ORDER BY \"currency_code\" ASC");
    static const QString barcodesSql = table_access::selectAllSql(ProductBarcodesTable())
        + QStringLiteral(" WHERE \"product_id\" = ? ORDER BY \"barcode\" ASC");
    static const QString stockSql = QStringLiteral("SELECT ") + StockRepository::stockMilliExpr()
        + QStringLiteral(" FROM \"products\" WHERE \"products\".\"id\" = ? LIMIT 1");
    // The sums the triggers keep answer at once; without them a much-sold product's whole
    // journal would be summed at every read of its detail.
    static const QString summedStockSql = QStringLiteral("SELECT ")
        + productLiveStockExpr(true, QStringLiteral("products"))
        + QStringLiteral(" FROM \"products\" WHERE \"products\".\"id\" = ? LIMIT 1");
    ProductDetail out;
    {
        Statement s = db.prepare(pricesSql);
        s.bind(1, row.id);
        static const std::vector<QString> names = columnNamesOf(ProductPricesTable());
        while (s.step())
            out.prices.push_back(ProductPricesTable().map(rowWithNames(s, names)));
    }
    {
        Statement s = db.prepare(barcodesSql);
        s.bind(1, row.id);
        static const std::vector<QString> names = columnNamesOf(ProductBarcodesTable());
        while (s.step())
            out.barcodes.push_back(ProductBarcodesTable().map(rowWithNames(s, names)));
    }
    {
        // The choice is made at every call for the connection at hand, so one without the kept
        // sums falls back to the expression over the journal.
        Statement s = db.prepare(productStockSumsPresent(db) ? summedStockSql : stockSql);
        s.bind(1, row.id);
        // The step has to succeed before the column may be looked at, which the order of the &&
        // ensures. No row, or a null result, counts as a stock of 0.
        out.stockMilli = s.step() && !s.isNull(0) ? s.integer(0) : 0;
    }
    out.product = row;
    return out;
}

std::optional<ProductDetail> productDetailById(AppDatabase& app, const QString& productId)
{
    return productDetailByIdOn(app.db(), productId);
}

std::optional<ProductDetail> productDetailByIdOn(Database& db, const QString& productId)
{
    // Reads the row first and then its detail, so an unknown id costs one statement and none of
    // the detail reads.
    std::vector<ProductRow> rows
        = selectRows(db, ProductsTable(), QStringLiteral("WHERE \"id\" = ? LIMIT 1"), { productId });
    if (rows.empty())
        return std::nullopt;
    return productDetailOn(db, rows.front());
}

void requireCatalogWrite(const RepoContext& context, const std::optional<Actor>& actingFor, const CheckedRun* run)
{
    const QString right = QStringLiteral("product.write");
    // A run that already covers this right and member ends the check here, so an import of 500
    // rows need not have its access worked out 500 times. Otherwise any outcome but allowed
    // throws.
    if (context.covers(run, right, actingFor))
        return;
    if (context.access(right, actingFor) != Access::allowed)
        throw CatalogException(kForbidden);
}

CheckedRun beginCatalogWrites(const RepoContext& context, const std::optional<Actor>& actingFor)
{
    std::optional<CheckedRun> run = context.checkRun(QStringLiteral("product.write"), actingFor);
    // A refusal becomes the same exception that single writes raise, so a caller that gets a value
    // back always holds a granted run.
    if (!run)
        throw CatalogException(kForbidden);
    return std::move(*run);
}

void softDeleteMarked(const RepoContext& context, SyncKind kind, const QString& id,
    const std::function<int64_t(const QDateTime&)>& action)
{
    // The change and its mark share one transaction and one time, so neither is stored without the
    // other. The action must return the number of rows it changed: 0, as for a product already
    // deleted, leaves no mark, and an exception from it undoes what it wrote.
    context.db().transaction([&] {
        const QDateTime now = context.now();
        if (action(now) != 0)
            context.mark(kind, id, now);
    });
}

void CatalogRepository::requireWrite(const std::optional<Actor>& actingFor, const CheckedRun* run) const
{
    requireCatalogWrite(m_context, actingFor, run);
}

CheckedRun CatalogRepository::beginWrites(const std::optional<Actor>& actingFor) const
{
    return beginCatalogWrites(m_context, actingFor);
}

void CatalogRepository::softDelete(
    SyncKind kind, const QString& id, const std::function<int64_t(const QDateTime&)>& action)
{
    softDeleteMarked(m_context, kind, id, action);
}

} // namespace tarlex
