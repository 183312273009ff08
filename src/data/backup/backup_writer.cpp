/*
 * Turns one database into the JSON sections, row counts and store facts of a backup. `collect`
 * runs the whole path: it needs the store row, builds the store, catalog, customers and sales
 * sections in turn, and then fills in the image references and store facts. Child tables are read
 * once and grouped by parent id, so that a parent's record is made without a query of its own. The
 * section builders share the draft and append their counts to it, so the order of the calls is the
 * order of the counts. `BackupFacts::manifest` later copies those counts and adds the number of
 * images.
 */
#include "data/backup/backup_writer.h"
#include "data/backup/backup_writer_parts.h"

#include "core/i18n_field.h"
#include "core/kitchen/print_stations.h"
#include "data/backup/backup_images.h"
#include "data/db/app_database.h"
#include "data/db/table_access.h"
#include "data/repositories/repo_support.h"
#include "data/sync/catalog_records.h"
#include "data/sync/codec.h"
#include "data/sync/order_records.h"
#include "data/sync/people_records.h"

#include <set>

namespace tarlex::backup {

namespace {

using codec::iso;
using codec::isoOrNull;
using codec::jsonOf;

// Child rows by their parent's id, each group in table order.
template <class Row, class Key> std::map<QString, std::vector<Row>> groupedBy(std::vector<Row> rows, Key key)
{
    std::map<QString, std::vector<Row>> groups;
    // The parent id is copied into the map as its key before the row is moved into the group, so
    // the move can't spoil the lookup. Rows with the parents A, B, A end up as A with the first
    // and third row and B with the second.
    for (Row& row : rows)
        groups[row.*key].push_back(std::move(row));
    return groups;
}

// Gives a reference, not a copy: into `groups`, which must outlive its use, or to one shared empty
// list when the parent has no children. A product without barcodes is thus written like any other,
// with an empty list.
template <class Row>
const std::vector<Row>& childrenOf(const std::map<QString, std::vector<Row>>& groups, const QString& id)
{
    static const std::vector<Row> none;
    const auto it = groups.find(id);
    return it == groups.end() ? none : it->second;
}

// Reads the size of the finished list, so it has to be called before that list is moved into its
// section.
void setCount(TarlexDraft& draft, const char* name, const Json& list)
{
    draft.counts.emplace_back(QString::fromLatin1(name), static_cast<int64_t>(list.size()));
}

Json catalogSection(AppDatabase& app, const std::vector<ProductRow>& products, TarlexDraft& draft)
{
    Database& db = app.db();
    Json categories = Json::array();
    for (const CategoryRow& row : selectRows(db, app.categories())) {
        Json record = categoryToPush(row);
        writer_parts::addSyncSeq(record, row.syncSeq);
        categories.push_back(std::move(record));
    }
    Json brands = Json::array();
    for (const BrandRow& row : selectRows(db, app.brands())) {
        Json record = brandToPush(row);
        writer_parts::addSyncSeq(record, row.syncSeq);
        brands.push_back(std::move(record));
    }
    Json units = Json::array();
    for (const StoreUnitRow& row : selectRows(db, app.storeUnits(), QStringLiteral("ORDER BY id"))) {
        Json record = storeUnitToPush(row);
        writer_parts::addSyncSeq(record, row.syncSeq);
        units.push_back(std::move(record));
    }
    // Both tables are loaded whole before the product loop; each product then costs a map lookup
    // instead of two queries.
    const auto prices = groupedBy(selectRows(db, app.productPrices()), &ProductPriceRow::productId);
    const auto barcodes = groupedBy(selectRows(db, app.productBarcodes()), &ProductBarcodeRow::productId);
    const std::map<QString, int64_t> pending = BackupWriter::pendingStock(app);
    Json productList = Json::array();
    for (const ProductRow& row : products) {
        Json record = productToPush(row, childrenOf(prices, row.id), childrenOf(barcodes, row.id));
        const auto moved = pending.find(row.id);
        // Set after `productToPush`, so this value stands whatever the record held under the key.
        // It is the stored quantity plus the product's pending movements: 5000 stored with -1500
        // pending is written as 3500 thousandths. Without the sum, the file would lack movements
        // not yet folded into the product row. A product with no movements adds 0.
        record["stockQuantity"]
            = codec::milliToJson(row.stockQtyMilli + (moved == pending.end() ? 0 : moved->second)).toStdString();
        writer_parts::addSyncSeq(record, row.syncSeq);
        productList.push_back(std::move(record));
    }
    // The counts come before the moves below, since a moved-from list no longer has its size. The
    // names and their sequence are those promised for `BackupFacts::counts`.
    setCount(draft, "categories", categories);
    setCount(draft, "brands", brands);
    setCount(draft, "storeUnits", units);
    setCount(draft, "products", productList);
    Json section = Json::object();
    section["categories"] = std::move(categories);
    section["brands"] = std::move(brands);
    section["storeUnits"] = std::move(units);
    section["products"] = std::move(productList);
    return section;
}

Json customersSection(AppDatabase& app, TarlexDraft& draft)
{
    Database& db = app.db();
    Json customers = Json::array();
    for (const CustomerRow& row : selectRows(db, app.customers(), QStringLiteral("ORDER BY id"))) {
        Json record = customerToPush(row);
        writer_parts::addSyncSeq(record, row.syncSeq);
        customers.push_back(std::move(record));
    }
    // One entry for each customer and currency, since amounts in different currencies can't be
    // added up. Groups that sum to zero are left out, so a customer without an entry here has
    // nothing open. The column numbers read below follow the SELECT list and must change with it.
    // Balances get no count in the manifest.
    Json balances = Json::array();
    for (const ResultRow& row : db.select(QStringLiteral(
             "SELECT customer_id, currency_code, tarlex_sum(amount_minor) AS s FROM customer_ledger_entries GROUP BY "
             "customer_id, currency_code HAVING tarlex_sum(amount_minor) <> 0 ORDER BY customer_id, currency_code")))
        balances.push_back({ { "customerId", writer_parts::textAt(row, 0).toStdString() },
            { "currencyCode", writer_parts::textAt(row, 1).toStdString() },
            { "balanceMinor", writer_parts::integerAt(row, 2) } });
    Json ledger = Json::array();
    for (const LedgerEntryRow& row :
        selectRows(db, app.customerLedgerEntries(), QStringLiteral("ORDER BY created_at"))) {
        Json record = ledgerEntryToPush(row);
        writer_parts::addSyncSeq(record, row.syncSeq);
        ledger.push_back(std::move(record));
    }
    setCount(draft, "customers", customers);
    setCount(draft, "ledgerEntries", ledger);
    Json section = Json::object();
    section["customers"] = std::move(customers);
    section["balances"] = std::move(balances);
    section["ledger"] = std::move(ledger);
    return section;
}

Json salesSection(AppDatabase& app, TarlexDraft& draft)
{
    Database& db = app.db();
    // Cash counts are grouped by shift up front; a shift without any gets an empty list from
    // `childrenOf`.
    const auto counts = groupedBy(selectRows(db, app.shiftCashCounts()), &ShiftCountRow::shiftId);
    Json shifts = Json::array();
    for (const ShiftRow& row : selectRows(db, app.cashierShifts())) {
        Json record = shiftToPush(row, childrenOf(counts, row.id));
        writer_parts::addSyncSeq(record, row.syncSeq);
        shifts.push_back(std::move(record));
    }
    const auto items = groupedBy(selectRows(db, app.orderItems()), &OrderItemRow::orderId);
    // Payments in the order they were booked, which the order record keeps.
    const auto payments
        = groupedBy(selectRows(db, app.orderPayments(), QStringLiteral("ORDER BY rowid")), &OrderPaymentRow::orderId);
    Json orders = Json::array();
    // The rowid settles the order of rows with the same `created_at`, so that equal times don't
    // leave the sequence open.
    for (const OrderRow& row : selectRows(db, app.orders(), QStringLiteral("ORDER BY created_at, rowid"))) {
        Json record = orderToPush(row, childrenOf(items, row.id), childrenOf(payments, row.id));
        // Assigned for each order, so the key is present even when the order has no settling time.
        record["settledAt"] = isoOrNull(row.settledAt);
        writer_parts::addSyncSeq(record, row.syncSeq);
        orders.push_back(std::move(record));
    }
    setCount(draft, "shifts", shifts);
    setCount(draft, "orders", orders);
    Json section = Json::object();
    section["shifts"] = std::move(shifts);
    section["orders"] = std::move(orders);
    return section;
}

// Picks the images worth looking for, from the same product rows the catalog section was made
// from. Deleted products are still written to the catalog, but their images are not asked for.
std::vector<QString> imageReferences(const std::vector<ProductRow>& products, bool localOnly)
{
    std::vector<QString> refs;
    std::set<QString> seen;
    for (const ProductRow& row : products) {
        if (row.deletedAt || !row.imagePath || row.imagePath->isEmpty())
            continue;
        if (localOnly && !isLocalImagePath(*row.imagePath))
            continue;
        // The set only answers whether a reference was seen; the vector keeps the product order.
        // The paths a, b, a give a, b. References are compared as exact text, so two spellings of
        // one path count as two.
        if (seen.insert(*row.imagePath).second)
            refs.push_back(*row.imagePath);
    }
    return refs;
}

} // namespace

namespace writer_parts {

using codec::iso;
using codec::isoOrNull;
using codec::jsonOf;

// The server sequence of the row's last pulled version, as text.
void addSyncSeq(Json& record, int64_t syncSeq)
{
    // Text keeps all 64 bits: a JSON reader that holds numbers as doubles is exact only up to
    // 2^53.
    record["syncSeq"] = QString::number(syncSeq).toStdString();
}

int64_t integerAt(const ResultRow& row, int column)
{
    // `at` throws for a column the row doesn't have, so a query and its column numbers that drift
    // apart fail instead of giving a wrong value.
    const SqlValue& value = row.values().at(size_t(column));
    if (const auto* number = std::get_if<int64_t>(&value))
        return *number;
    // The cast cuts toward zero: 12.9 becomes 12 and -12.9 becomes -12.
    if (const auto* real = std::get_if<double>(&value))
        return static_cast<int64_t>(*real);
    return 0;
}

QString textAt(const ResultRow& row, int column)
{
    const SqlValue& value = row.values().at(size_t(column));
    if (const auto* text = std::get_if<QString>(&value))
        return *text;
    // NULL and numbers come back as an empty string too, so a caller can't tell them from an empty
    // text.
    return {};
}

// The fields are listed by hand, so a new column of the store reaches the backup only once it is
// added here. The organization's id and name are not among them: `storeSection` writes those under
// their own key.
Json storeRecord(const StoreRow& s)
{
    Json r = Json::object();
    r["id"] = jsonOf(s.id);
    r["name"] = jsonOf(s.name);
    r["businessTypeKey"] = jsonOf(s.businessTypeKey);
    r["countryCode"] = jsonOf(s.countryCode);
    r["timezone"] = jsonOf(s.timezone);
    r["displayLocale"] = jsonOf(s.displayLocale);
    r["phone"] = jsonOf(s.phone);
    r["address"] = jsonOf(s.address);
    r["primaryCurrencyCode"] = jsonOf(s.primaryCurrencyCode);
    r["cashRoundingStep"] = s.cashRoundingStep;
    r["taxRegimeKey"] = jsonOf(s.taxRegimeKey);
    r["taxEnabled"] = s.taxEnabled;
    r["vatNumber"] = jsonOf(s.vatNumber);
    r["defaultTaxBp"] = s.defaultTaxBp;
    r["taxInclusive"] = s.taxInclusive;
    r["receiptHeaderI18n"] = localizedTextToJson(s.receiptHeaderI18n);
    r["receiptFooterI18n"] = localizedTextToJson(s.receiptFooterI18n);
    r["receiptWidthMm"] = s.receiptWidthMm;
    r["invoicePrefix"] = jsonOf(s.invoicePrefix);
    r["creditSalesEnabled"] = s.creditSalesEnabled;
    r["reservationsEnabled"] = s.reservationsEnabled;
    r["shiftsEnabled"] = s.shiftsEnabled;
    r["cashRoundingMode"] = jsonOf(s.cashRoundingMode);
    r["serviceFeeEnabled"] = s.serviceFeeEnabled;
    r["serviceFeeBp"] = s.serviceFeeBp;
    r["serviceFeeMode"] = jsonOf(s.serviceFeeMode);
    r["serviceFeeFixedMinor"] = s.serviceFeeFixedMinor;
    r["kitchenPrintEnabled"] = s.kitchenPrintEnabled;
    r["printStations"] = printStationsToJson(s.printStations);
    r["pickupEnabled"] = s.pickupEnabled;
    r["deliveryEnabled"] = s.deliveryEnabled;
    r["updatedAt"] = jsonOf(iso(s.updatedAt));
    return r;
}

Json storeSection(AppDatabase& app, const StoreRow& store)
{
    Database& db = app.db();
    Json currencies = Json::array();
    for (const CurrencyRow& c : selectRows(db, app.currencies()))
        currencies.push_back(
            { { "code", c.code.toStdString() }, { "symbol", c.symbol.toStdString() }, { "minorUnits", c.minorUnits },
                { "roundingStepMinor", c.roundingStepMinor }, { "nameI18n", localizedTextToJson(c.nameI18n) } });
    Json storeCurrencies = Json::array();
    // The primary currency is written as active even if its row says otherwise: `isActive` false
    // with `isPrimary` true gives true. The import likewise accepts a currency that is active or
    // primary.
    for (const StoreCurrencyRow& c : selectRows(db, app.storeCurrencies(), QStringLiteral("ORDER BY display_order")))
        storeCurrencies.push_back({ { "currencyCode", c.currencyCode.toStdString() }, { "isPrimary", c.isPrimary },
            { "displayOrder", c.displayOrder }, { "isActive", c.isActive || c.isPrimary } });
    Json rates = Json::array();
    // The rate goes out as text, which keeps every digit of the integer. `effectiveTo` is optional
    // and its key is written either way.
    for (const ExchangeRateRow& r : selectRows(db, app.exchangeRates(), QStringLiteral("ORDER BY effective_from")))
        rates.push_back({ { "id", r.id.toStdString() }, { "baseCode", r.baseCode.toStdString() },
            { "quoteCode", r.quoteCode.toStdString() }, { "rateMicros", QString::number(r.rateMicros).toStdString() },
            { "effectiveFrom", iso(r.effectiveFrom).toStdString() }, { "effectiveTo", isoOrNull(r.effectiveTo) } });
    Json terminals = Json::array();
    for (const TerminalRow& t : selectRows(db, app.terminals()))
        terminals.push_back({ { "id", t.id.toStdString() }, { "name", t.name.toStdString() } });
    // PIN hashes stay out of the JSON; they travel only in the database copy.
    Json members = Json::array();
    // Inactive members are written as well, with their flag.
    for (const MemberRow& m : selectRows(db, app.members(), QStringLiteral("ORDER BY user_id")))
        members.push_back({ { "userId", m.userId.toStdString() }, { "name", m.name.toStdString() },
            { "roleKey", m.roleKey.toStdString() }, { "isActive", m.isActive }, { "locale", m.locale.toStdString() } });

    Json section = Json::object();
    section["organization"]
        = { { "id", store.organizationId.toStdString() }, { "name", store.organizationName.toStdString() } };
    section["store"] = storeRecord(store);
    section["currencies"] = std::move(currencies);
    section["storeCurrencies"] = std::move(storeCurrencies);
    section["exchangeRates"] = std::move(rates);
    section["terminals"] = std::move(terminals);
    section["members"] = std::move(members);
    return section;
}

} // namespace writer_parts

TarlexManifest BackupFacts::manifest(
    const BackupRequest& request, const QDateTime& createdAt, const TarlexFiles& files, int64_t imageCount) const
{
    TarlexManifest m;
    m.formatVersion = kTarlexFormatVersion;
    m.kind = QStringLiteral("full");
    m.source = QStringLiteral("app");
    m.appVersion = request.appVersion;
    m.dbSchemaVersion = AppDatabase::schemaVersion;
    m.mode = request.mode;
    m.storeId = storeId;
    m.organizationId = organizationId;
    m.storeName = storeName;
    m.primaryCurrencyCode = primaryCurrencyCode;
    m.createdAt = createdAt.toUTC();
    m.counts = counts;
    // Appended to the manifest's copy, not to the facts, so a second call doesn't add "images"
    // twice.
    m.counts.emplace_back(QStringLiteral("images"), imageCount);
    // True for the mode "cloud" only; "offline" or any other value gives false.
    m.partialHistory = request.mode == QStringLiteral("cloud");
    m.files = files;
    return m;
}

TarlexDraft BackupWriter::collect(AppDatabase& database, const BackupRequest& request)
{
    // Comes first, so that a database without a store fails before any table is read for the
    // sections.
    const StoreRow store = requireStore(database);
    TarlexDraft draft;
    draft.store = writer_parts::storeSection(database, store);
    // Read once for both the catalog section and the image references, which therefore follow the
    // same order by id.
    const std::vector<ProductRow> products
        = selectRows(database.db(), database.products(), QStringLiteral("ORDER BY id"));
    // This call and the two after it append to `draft.counts`; swapping them would change the
    // order of the counts in the manifest.
    draft.catalog = catalogSection(database, products, draft);
    draft.customers = customersSection(database, draft);
    draft.sales = salesSection(database, draft);
    draft.imageRefs = imageReferences(products, request.localImagesOnly);
    draft.storeId = store.id;
    draft.organizationId = store.organizationId;
    draft.storeName = store.name;
    draft.primaryCurrencyCode = store.primaryCurrencyCode;
    return draft;
}

std::map<QString, int64_t> BackupWriter::pendingStock(AppDatabase& database)
{
    std::map<QString, int64_t> pending;
    // The database does the summing, so one row per product is held rather than one per movement:
    // movements of 2000 and -500 give 1500. Products without movements are missing from the map,
    // and callers must read that as 0.
    for (const ResultRow& row : database.db().select(
             QStringLiteral("SELECT product_id, SUM(qty_delta_milli) AS s FROM stock_movements GROUP BY product_id")))
        pending[writer_parts::textAt(row, 0)] = writer_parts::integerAt(row, 1);
    return pending;
}

} // namespace tarlex::backup
