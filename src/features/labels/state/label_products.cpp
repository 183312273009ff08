#include "features/labels/state/label_products.h"

#include "core/catalog/pharmacy.h"
#include "data/db/database.h"
#include "data/db/statement.h"
#include "data/repositories/catalog_repository.h"

#include <QHash>
#include <QTimer>

namespace tarlex::labels {

namespace {

QString packKey(const QString& productId, int64_t packSizeMilli)
{
    return productId + QLatin1Char('|') + QString::number(static_cast<qlonglong>(packSizeMilli));
}

// The extra barcodes by product and pack size; a later row of the same key wins.
QHash<QString, QString> extraBarcodes(Database& db)
{
    QHash<QString, QString> codes;
    Statement statement = db.prepare(
        QStringLiteral("SELECT \"product_id\", \"barcode\", \"pack_size_milli\" FROM \"product_barcodes\""));
    while (statement.step())
        codes.insert(packKey(statement.text(0), statement.integer(2)), statement.text(1));
    return codes;
}

// The earliest expiry of the stock each product still holds.
QHash<QString, QString> earliestExpiries(Database& db)
{
    QHash<QString, QString> days;
    Statement statement = db.prepare(
        QStringLiteral("SELECT \"product_id\", \"expiry_date\" FROM \"stock_lots\" WHERE \"deleted_at\" IS NULL AND "
                       "\"qty_remaining_milli\" > 0 AND \"expiry_date\" IS NOT NULL ORDER BY \"expiry_date\" ASC"));
    while (statement.step()) {
        const QString productId = statement.text(0);
        if (!days.contains(productId))
            days.insert(productId, statement.text(1));
    }
    return days;
}

} // namespace

std::vector<LabelProduct> readLabelProducts(Database& db, const QString& currencyCode)
{
    std::vector<ProductListItem> items
        = CatalogRepository::productsOn(db, ProductListQuery { .includeInactive = true });
    const QHash<QString, QString> codes = extraBarcodes(db);
    const QHash<QString, QString> expiries = earliestExpiries(db);

    std::vector<LabelProduct> products;
    products.reserve(items.size());
    for (ProductListItem& item : items) {
        ProductRow& row = item.product;
        std::optional<ProductPriceRow> price = item.priceIn(currencyCode);
        if (!price && !item.prices.empty())
            price = item.prices.front();

        LabelProduct product;
        product.id = row.id;
        product.nameI18n = std::move(row.nameI18n);
        product.barcode = std::move(row.barcode);
        product.sku = std::move(row.sku);
        product.categoryId = std::move(row.categoryId);
        product.createdAt = row.createdAt;
        if (row.stockTracked)
            product.stockMilli = item.stockMilli;
        if (price) {
            product.priceCurrency = price->currencyCode;
            product.sellMinor = price->sellMinor;
        }
        if (row.packQty) {
            LabelPack pack;
            pack.qty = *row.packQty;
            pack.nameKey = row.packNameKey;
            pack.label = row.packLabel;
            if (price)
                pack.sellMinor = price->packSellMinor;
            const auto code = codes.constFind(packKey(row.id, *row.packQty * 1000));
            if (code != codes.constEnd())
                pack.barcode = *code;
            product.pack = std::move(pack);
        }
        const auto expiry = expiries.constFind(row.id);
        if (expiry != expiries.constEnd())
            product.expiryDay = *expiry;
        product.activeIngredient = readPharmacyAttrs(row.attributes).activeIngredient;
        products.push_back(std::move(product));
    }
    return products;
}

std::shared_ptr<void> loadLabelProducts(
    CatalogRepository& catalog, QString currencyCode, LabelProductsLoaded done, LabelProductsFailed failed)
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
        [currencyCode = std::move(currencyCode)](Database& db) -> LabelProductList {
            return std::make_shared<const std::vector<LabelProduct>>(readLabelProducts(db, currencyCode));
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
    if (amount && product.priceCurrency)
        data.price = formatters.money(*amount, *product.priceCurrency);
    data.barcode = entry.barcode;
    if (pack)
        data.pack = formatters.pack(*pack);
    if (product.expiryDay)
        data.expiry = formatters.expiry(*product.expiryDay);
    data.store = formatters.storeName;
    return data;
}

} // namespace tarlex::labels
