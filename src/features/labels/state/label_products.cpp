#include "features/labels/state/label_products.h"

#include "core/catalog/pharmacy.h"
#include "data/db/column_forms.h"
#include "data/db/database.h"
#include "data/db/statement.h"
#include "data/repositories/catalog_repository.h"

#include <QHash>
#include <QTimer>

namespace tarlex::labels {

namespace {

using db::mapColumn;
using db::mapOptionalColumn;

QString packKey(const QString& productId, int64_t packSizeMilli)
{
    return productId + QLatin1Char('|') + QString::number(static_cast<qlonglong>(packSizeMilli));
}

// The catalog's order of the live products, the order the labels list them in.
const QString kLiveInOrder = QStringLiteral("FROM \"products\" AS \"p\" WHERE \"p\".\"deleted_at\" IS NULL "
                                            "ORDER BY \"p\".\"name_search\" ASC, \"p\".\"id\" ASC");

// The condition on "product_id" that keeps the rows of the first `limit` products only (of
// every product without a limit): the first page's reads seek those few, where the whole
// catalog's read every row of their table once.
QString productsOf(std::optional<int> limit)
{
    if (!limit)
        return QStringLiteral("1");
    return QStringLiteral("\"product_id\" IN (SELECT \"p\".\"id\" %1 LIMIT %2)").arg(kLiveInOrder).arg(*limit);
}

// The extra barcodes by product and pack size; a later row of the same key wins.
QHash<QString, QString> extraBarcodes(Database& db, const QString& only)
{
    QHash<QString, QString> codes;
    Statement statement = db.prepare(
        QStringLiteral("SELECT \"product_id\", \"barcode\", \"pack_size_milli\" FROM \"product_barcodes\" WHERE ")
        + only);
    while (statement.step())
        codes.insert(packKey(statement.text(0), statement.integer(2)), statement.text(1));
    return codes;
}

// The earliest expiry of the stock each product still holds.
QHash<QString, QString> earliestExpiries(Database& db, const QString& only)
{
    QHash<QString, QString> days;
    Statement statement = db.prepare(
        QStringLiteral("SELECT \"product_id\", \"expiry_date\" FROM \"stock_lots\" WHERE \"deleted_at\" IS NULL AND "
                       "\"qty_remaining_milli\" > 0 AND \"expiry_date\" IS NOT NULL AND ")
        + only + QStringLiteral(" ORDER BY \"expiry_date\" ASC"));
    while (statement.step()) {
        const QString productId = statement.text(0);
        if (!days.contains(productId))
            days.insert(productId, statement.text(1));
    }
    return days;
}

// The price row a label shows: the one in the store currency, else the product's first
// (by currency code, as the catalog lists them).
struct LabelPrice {
    QString currencyCode;
    int64_t sellMinor = 0;
    std::optional<int64_t> packSellMinor;
};

QHash<QString, LabelPrice> chosenPrices(Database& db, const QString& currencyCode, const QString& only)
{
    QHash<QString, LabelPrice> prices;
    Statement statement = db.prepare(QStringLiteral("SELECT \"product_id\", \"currency_code\", \"sell_minor\", "
                                                    "\"pack_sell_minor\" FROM \"product_prices\" WHERE ")
        + only + QStringLiteral(" ORDER BY \"product_id\" ASC, \"currency_code\" ASC"));
    QString current;
    bool inCurrency = false;
    while (statement.step()) {
        const QString productId = statement.text(0);
        const QString currency = statement.text(1);
        const bool first = productId != current;
        if (first) {
            current = productId;
            inCurrency = false;
        }
        if (!first && (inCurrency || currency != currencyCode))
            continue;
        inCurrency = currency == currencyCode;
        prices.insert(productId,
            LabelPrice {
                currency, statement.integer(2), mapOptionalColumn<int64_t>(statement.value(3), "pack_sell_minor") });
    }
    return prices;
}

// The store's own units by key (their row id), with the names they were given.
QHash<QString, QString> customUnitNames(Database& db)
{
    QHash<QString, QString> names;
    Statement statement = db.prepare(QStringLiteral(
        "SELECT \"id\", \"name\" FROM \"store_units\" WHERE \"builtin_key\" IS NULL AND \"name\" IS NOT NULL"));
    while (statement.step())
        names.insert(statement.text(0), statement.text(1));
    return names;
}

} // namespace

std::vector<LabelProduct> readLabelProducts(Database& db, const QString& currencyCode, std::optional<int> limit)
{
    const QString only = productsOf(limit);
    const QHash<QString, LabelPrice> prices = chosenPrices(db, currencyCode, only);
    const QHash<QString, QString> codes = extraBarcodes(db, only);
    const QHash<QString, QString> expiries = earliestExpiries(db, only);
    const QHash<QString, QString> units = customUnitNames(db);

    // Only the columns a label needs, in the catalog's order, with the stock as the catalog
    // counts it: mapping whole product rows costs several times the read at a million rows.
    static const QString columns
        = QStringLiteral("SELECT \"p\".\"id\", \"p\".\"name_i18n\", \"p\".\"barcode\", \"p\".\"sku\", "
                         "\"p\".\"category_id\", \"p\".\"created_at\", \"p\".\"stock_tracked\", ")
        + StockRepository::stockMilliExpr(QStringLiteral("p"))
        + QStringLiteral(", \"p\".\"pack_qty\", \"p\".\"pack_name_key\", \"p\".\"pack_label\", \"p\".\"attributes\", "
                         "\"p\".\"unit_key\" ")
        + kLiveInOrder;
    Statement statement = db.prepare(limit ? columns + QStringLiteral(" LIMIT ") + QString::number(*limit) : columns);
    std::vector<LabelProduct> products;
    while (statement.step()) {
        LabelProduct product;
        product.id = statement.text(0);
        product.nameI18n = mapColumn<I18nMap>(statement.value(1), "name_i18n");
        product.barcode = mapOptionalColumn<QString>(statement.value(2), "barcode");
        product.sku = mapOptionalColumn<QString>(statement.value(3), "sku");
        product.categoryId = mapOptionalColumn<QString>(statement.value(4), "category_id");
        product.createdAt = mapColumn<QDateTime>(statement.value(5), "created_at");
        if (mapColumn<bool>(statement.value(6), "stock_tracked"))
            product.stockMilli = statement.integer(7);
        const auto price = prices.constFind(product.id);
        const bool priced = price != prices.constEnd();
        if (priced) {
            product.priceCurrency = price->currencyCode;
            product.sellMinor = price->sellMinor;
        }
        if (const std::optional<int64_t> packQty = mapOptionalColumn<int64_t>(statement.value(8), "pack_qty")) {
            LabelPack pack;
            pack.qty = *packQty;
            pack.nameKey = mapOptionalColumn<QString>(statement.value(9), "pack_name_key");
            pack.label = mapOptionalColumn<QString>(statement.value(10), "pack_label");
            if (priced)
                pack.sellMinor = price->packSellMinor;
            const auto code = codes.constFind(packKey(product.id, *packQty * 1000));
            if (code != codes.constEnd())
                pack.barcode = *code;
            product.pack = std::move(pack);
        }
        const auto expiry = expiries.constFind(product.id);
        if (expiry != expiries.constEnd())
            product.expiryDay = *expiry;
        product.activeIngredient
            = readPharmacyAttrs(mapColumn<JsonMap>(statement.value(11), "attributes")).activeIngredient;
        product.unitKey = statement.text(12);
        if (const auto unit = units.constFind(product.unitKey); unit != units.constEnd())
            product.unitName = *unit;
        products.push_back(std::move(product));
    }
    return products;
}

std::shared_ptr<void> loadLabelProducts(CatalogRepository& catalog, QString currencyCode, LabelProductsLoaded done,
    LabelProductsFailed failed, std::optional<int> limit)
{
    // The read is a watched one of the heavy kind, so that it runs on a worker connection;
    // it is wanted once, so the watch ends after its first answer.
    struct Load {
        Watch<LabelProductList> watch;
        bool answered = false;
    };
    auto load = std::make_shared<Load>();
    std::weak_ptr<Load> weak = load;
    const auto finish = [weak] {
        std::shared_ptr<Load> open = weak.lock();
        if (!open || open->answered)
            return false;
        open->answered = true;
        // Not from inside the watch's own delivery.
        QTimer::singleShot(0, [weak] {
            if (std::shared_ptr<Load> still = weak.lock())
                still->watch.reset();
        });
        return true;
    };
    WatchListener<LabelProductList> listener(
        [finish, done = std::move(done)](const LabelProductList& products) {
            if (finish())
                done(products);
        },
        [] {},
        [finish, failed = std::move(failed)](std::exception_ptr error) {
            if (finish())
                failed(std::move(error));
        });
    load->watch = std::make_unique<WatchedQuery<LabelProductList>>(
        catalog.context().db(), TableSet { QStringLiteral("products") },
        [currencyCode = std::move(currencyCode), limit](Database& db) -> LabelProductList {
            return std::make_shared<const std::vector<LabelProduct>>(readLabelProducts(db, currencyCode, limit));
        },
        std::move(listener), WatchOptions { .weight = ReadWeight::heavy });
    return load;
}

LabelData labelDataFor(const LabelEntry& entry, const LabelFormatters& formatters)
{
    const LabelProduct& product = entry.product;
    const LabelPack* pack = entry.carton && product.pack ? &*product.pack : nullptr;
    const std::optional<int64_t> amount = pack ? pack->sellMinor : product.sellMinor;

    LabelData data;
    data.name = formatters.name(product.nameI18n, formatters.languageCode);
    if (amount && product.priceCurrency) {
        data.price = formatters.money(*amount, *product.priceCurrency);
        // A single piece of a product also sold by the pack is priced per its unit, so the
        // label beside the pack's is not read as the pack's price.
        if (!pack && product.pack && formatters.perUnit)
            data.price = formatters.perUnit(*data.price, product);
    }
    data.barcode = entry.barcode;
    if (pack)
        data.pack = formatters.pack(*pack);
    if (product.expiryDay)
        data.expiry = formatters.expiry(*product.expiryDay);
    data.store = formatters.storeName;
    return data;
}

} // namespace tarlex::labels
