/*
 * Reads from the database what a receipt or a kitchen ticket needs and turns it into the input the
 * documents are built from. Receipts take two steps: functions given a connection gather rows into
 * plain reads, then receiptFromReads turns those into a source without touching the database. A
 * single order and a table's merged bill share the same reading of store, people, units and
 * prices. Since the reads take their connection as an argument, they run equally on the app's own
 * one, as in the loader's direct methods, or on a worker's through readAside. Something missing
 * gives empty reads rather than an exception.
 */
#include "services/print_service/print_data_loader.h"

#include "core/i18n_field.h"
#include "core/json_text.h"
#include "core/kitchen/kitchen_ticket.h"
#include "core/money/currency.h"
#include "core/sale/payment_methods.h"
#include "data/db/app_database.h"
#include "data/db/table_access.h"
#include "data/db/watched_query.h"
#include "data/repositories/currency_repository.h"
#include "data/repositories/customer_repository.h"
#include "data/repositories/order_loader.h"
#include "data/repositories/order_repository.h"
#include "data/repositories/repo_support.h"
#include "data/repositories/store_repository.h"
#include "data/repositories/table_bill_repository.h"

#include <QTimer>

#include <nlohmann/json.hpp>

#include <set>

namespace tarlex {

namespace {

// The time is shifted to UTC, not relabelled: 15:30 at +03:00 becomes 12:30:00.000Z.
QString isoUtc(const QDateTime& at)
{
    return at.toUTC().toString(Qt::ISODateWithMs);
}

// Empty for NULL and for a value of another type, so each caller picks its own fallback.
std::optional<QString> textOf(const SqlValue& value)
{
    if (const auto* text = std::get_if<QString>(&value))
        return *text;
    return std::nullopt;
}

// Distinct, non-empty ids in first-seen order.
std::vector<SqlValue> distinctIds(const std::vector<std::optional<QString>>& productIds)
{
    std::vector<SqlValue> ids;
    std::set<QString> seen;
    for (const std::optional<QString>& id : productIds) {
        // insert reports false for an id seen before, so a, none, b, a gives a, b.
        if (id && !id->isEmpty() && seen.insert(*id).second)
            ids.emplace_back(*id);
    }
    return ids;
}

} // namespace

// The payment table decides first: a method it knows as something other than cash is not cash,
// whatever its key looks like. The prefix counts only for keys the table does not know.
bool isCashMethod(const QString& methodKey)
{
    if (const PaymentMethod* method = paymentMethodOf(methodKey))
        return method->kind == PaymentKind::cash;
    // Cash in a currency the table does not name, as other devices may have stored it.
    return methodKey.startsWith(QLatin1String("cash_"));
}

QString printTimeZone(const std::optional<StoreRow>& store)
{
    // A store with an empty time zone is treated like no store. The condition covers the whole &&
    // expression, so the store is read only when there is one.
    return store && !store->timezone.isEmpty() ? store->timezone : QStringLiteral("Asia/Baghdad");
}

// Works on a copy of the input, so the same source can build the original and the copy in any
// order without one marking the other.
ReceiptDoc ReceiptSource::build(bool copy) const
{
    BuildReceiptInput copyOf = input;
    copyOf.copy = copy;
    return buildReceipt(copyOf);
}

// For callers holding the app database: reads on its own connection. Code running on a worker uses
// the overload below with the connection it was given.
std::map<QString, ReceiptUnit> receiptUnits(
    AppDatabase& database, const std::vector<std::optional<QString>>& productIds)
{
    return receiptUnits(database.db(), productIds);
}

// Two rounds of queries: the unit key of each product, then the names of the keys that are not
// "piece". A product that is not found gets no entry; one whose unit key is NULL counts as
// "piece".
std::map<QString, ReceiptUnit> receiptUnits(Database& db, const std::vector<std::optional<QString>>& productIds)
{
    std::vector<std::pair<QString, QString>> productUnits;
    std::vector<SqlValue> unitIds;
    std::set<QString> seenUnits;
    // One query per slice, with exactly as many placeholders as the slice has values.
    for (const std::vector<SqlValue>& slice : chunked(distinctIds(productIds))) {
        const auto rows = db.select(
            QStringLiteral("SELECT id, unit_key FROM products WHERE id IN ") + sqlPlaceholders(slice.size()), slice);
        for (const ResultRow& row : rows) {
            const QString id = textOf(row.values().at(0)).value_or(QString());
            const QString key = textOf(row.values().at(1)).value_or(QStringLiteral("piece"));
            productUnits.emplace_back(id, key);
            // "piece" needs no name from the store's units. Many products share a unit, so each
            // key is asked for once.
            if (key != QLatin1String("piece") && seenUnits.insert(key).second)
                unitIds.emplace_back(key);
        }
    }
    std::map<QString, QString> unitNames;
    for (const std::vector<SqlValue>& slice : chunked(unitIds)) {
        const auto rows = db.select(QStringLiteral("SELECT id, name FROM store_units WHERE name IS NOT NULL AND id IN ")
                + sqlPlaceholders(slice.size()),
            slice);
        for (const ResultRow& row : rows) {
            if (const auto name = textOf(row.values().at(1)))
                unitNames[textOf(row.values().at(0)).value_or(QString())] = *name;
        }
    }
    std::map<QString, ReceiptUnit> units;
    for (const auto& [productId, key] : productUnits) {
        const auto name = unitNames.find(key);
        // The key is kept even when the store has no name for it; the name is then left empty.
        units[productId] = ReceiptUnit { key, name == unitNames.end() ? std::nullopt : std::optional(name->second) };
    }
    return units;
}

std::map<QString, QString> foreignPriceCurrencies(
    AppDatabase& database, const std::vector<std::optional<QString>>& productIds, const QString& orderCurrency)
{
    return foreignPriceCurrencies(database.db(), productIds, orderCurrency);
}

// Gives each product at most one currency other than the order's in which it has a selling price
// above zero. With an order in IQD and prices in USD and EUR the answer is EUR, the first by code;
// a product priced only in IQD has no entry.
std::map<QString, QString> foreignPriceCurrencies(
    Database& db, const std::vector<std::optional<QString>>& productIds, const QString& orderCurrency)
{
    std::map<QString, QString> currencies;
    for (std::vector<SqlValue> slice : chunked(distinctIds(productIds))) {
        const QString sql = QStringLiteral("SELECT product_id, currency_code FROM product_prices "
                                           "WHERE currency_code <> ? AND sell_minor > 0 AND product_id IN ")
            + sqlPlaceholders(slice.size()) + QStringLiteral(" ORDER BY currency_code ASC");
        // The currency's placeholder stands before the IN list, so its value must come first. It
        // is inserted only after the SQL is built, as the placeholders are counted from the slice;
        // inserted earlier, it would add one too many.
        slice.insert(slice.begin(), SqlValue(orderCurrency));
        for (const ResultRow& row : db.select(sql, slice)) {
            const QString productId = textOf(row.values().at(0)).value_or(QString());
            // try_emplace keeps the first row of a product, which the ORDER BY makes the lowest
            // code. Ids are distinct, so the rows of one product never spread over two slices.
            currencies.try_emplace(productId, textOf(row.values().at(1)).value_or(QString()));
        }
    }
    return currencies;
}

// Copies the store, the order, its lines and its payments. Lines and payments are appended, so the
// input must arrive without any. Language, cashier, customer and demo mark are left to the caller.
void fillReceiptFromOrder(BuildReceiptInput& input, const StoreRow& store, int paperMm, const OrderDetail& detail,
    const std::map<QString, QString>& foreignPriceCurrencies, const std::map<QString, ReceiptUnit>& units)
{
    const OrderRow& order = detail.order;
    ReceiptStoreInput& s = input.store;
    s.name = store.name;
    s.phone = store.phone;
    s.address = store.address;
    s.vatNumber = store.vatNumber;
    s.timezone = store.timezone;
    // The width comes from the caller, who knows the paper, not from the store row.
    s.paperMm = paperMm;
    s.headerI18n = store.receiptHeaderI18n;
    s.footerI18n = store.receiptFooterI18n;

    ReceiptOrderInput& o = input.order;
    o.invoiceNumber = order.invoiceNumber;
    o.createdAtIso = isoUtc(order.createdAt);
    o.currencyCode = order.currencyCode;
    o.subtotalMinor = order.subtotalMinor;
    o.discountMinor = order.discountMinor;
    o.taxMinor = order.taxMinor;
    o.taxBp = order.taxBp;
    o.totalMinor = order.totalMinor;
    o.roundingMinor = order.roundingMinor;
    o.secondaryCurrencyCode = order.secondaryCurrencyCode;
    o.secondaryTotalMinor = order.secondaryTotalMinor;
    o.rateMicros = order.rateMicros;
    if (order.voidedAt)
        o.voidedAtIso = isoUtc(*order.voidedAt);
    o.voidReason = order.voidReason;
    o.receiptNotes = order.receiptNotes;
    o.paymentStatusKey = order.paymentStatusKey;
    o.vatNumber = order.vatNumber;
    o.serviceFeeBp = order.serviceFeeBp;
    o.serviceFeeMinor = order.serviceFeeMinor;
    o.serviceTaxBp = order.serviceTaxBp;
    o.serviceTaxMinor = order.serviceTaxMinor;
    if (order.fulfillment)
        o.fulfillment = order.fulfillment->toJson();
    o.couponCode = order.couponCode;
    o.codeDiscountMinor = order.codeDiscountMinor;

    for (const OrderItemRow& item : detail.items) {
        ReceiptItemInput line;
        line.nameI18n = item.productNameI18n;
        // Quantities are stored in thousandths: 1500 becomes 1.5.
        line.quantity = static_cast<double>(item.quantityMilli) / 1000.0;
        line.unitPriceMinor = item.unitPriceMinor;
        line.subtotalMinor = item.subtotalMinor;
        line.discountMinor = item.discountMinor;
        line.sortOrder = item.sortOrder;
        line.taxBp = item.taxBp;
        line.taxMinor = item.taxMinor;
        line.packQty = item.packQty;
        line.packNameKey = item.packNameKey;
        line.packLabel = item.packLabel;
        line.promoDiscountMinor = item.promoDiscountMinor;
        if (item.productId) {
            // A product without an entry in a map leaves the matching fields of the line as they
            // were, and so does a line without a product id. Both lookups are optional for the
            // receipt.
            if (const auto f = foreignPriceCurrencies.find(*item.productId); f != foreignPriceCurrencies.end())
                line.priceCurrency = f->second;
            if (const auto u = units.find(*item.productId); u != units.end()) {
                line.unitKey = u->second.key;
                line.unitName = u->second.name;
            }
        }
        input.items.push_back(line);
    }

    for (const OrderPaymentRow& payment : detail.payments) {
        ReceiptPaymentInput p;
        p.methodKey = payment.methodKey;
        p.currencyCode = payment.currencyCode;
        p.amountMinor = payment.amountMinor;
        // A payment without a tendered amount is passed on as 0.
        p.tenderedMinor = payment.tenderedMinor.value_or(0);
        p.changeMinor = payment.changeMinor;
        p.changeCurrencyCode = payment.changeCurrencyCode;
        p.rateMicros = payment.rateMicros;
        input.payments.push_back(p);
    }
}

namespace {

// Row is named by the caller and Table is deduced. The helper reads whatever rows the tail lets
// through and keeps the first, so the tail should carry LIMIT 1; values belong in args, not in the
// tail.
template <class Row, class Table>
std::optional<Row> firstRow(Database& db, const Table& table, const QString& tail, const std::vector<SqlValue>& args)
{
    std::vector<Row> rows = selectRows(db, table, tail, args);
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

bool demoOn(Database& db)
{
    const auto rows
        = db.select(QStringLiteral("SELECT value FROM kv WHERE key = ?"), { SqlValue(QStringLiteral("appMode")) });
    // A missing row, a NULL or any other text means the app is not in demo mode.
    return !rows.empty() && textOf(rows.front().values().at(0)) == QStringLiteral("demo");
}

} // namespace

// Registers the usable rows and also returns their digits by code, so that a receipt can keep the
// digits it was read with. If a code occurs twice, the later row wins in the map.
std::map<QString, int> registerCurrencyRows(const std::vector<CurrencyRow>& rows)
{
    std::map<QString, int> digits;
    for (const CurrencyRow& row : rows) {
        // A row with digits no currency has is not registered (registerRowCurrency).
        if (row.minorUnits < 0 || row.minorUnits > kMaxRowCurrencyMinorUnits)
            continue;
        // Narrowed only after the range check above, so the value cannot change in the cast.
        const int minorUnits = static_cast<int>(row.minorUnits);
        digits[row.code] = minorUnits;
        registerRowCurrency(Currency { row.code, minorUnits, row.roundingStepMinor, row.symbol });
    }
    return digits;
}

// An order that is not found becomes an empty detail, which the function below answers with the
// store alone.
ReceiptReads readReceipt(Database& db, const SchemaTables& tables, const QString& orderId)
{
    return readReceiptAround(db, tables, loadOrderDetail(db, tables, orderId));
}

// Takes the order already loaded, so that a table's merged bill goes through the same reads as a
// stored order. The detail is set only when both order and store exist; receiptFromReads takes its
// absence as nothing to print.
ReceiptReads readReceiptAround(Database& db, const SchemaTables& tables, std::optional<OrderDetail> detail)
{
    ReceiptReads reads;
    // Read before the check, so the store is in the answer even when there is no order.
    reads.store = firstRow<StoreRow>(db, tables.stores(), QStringLiteral("LIMIT 1"), {});
    if (!detail || !reads.store)
        return reads;
    reads.currencies = selectRows(db, tables.currencies(), QStringLiteral("ORDER BY \"code\""));
    reads.demo = demoOn(db);
    const OrderRow& order = detail->order;
    // The order holds the cashier's user id, so the member is matched by user_id. Without a
    // matching row the name stays empty and the receipt is still built; terminal and customer
    // below work alike.
    if (const auto cashier = firstRow<MemberRow>(
            db, tables.members(), QStringLiteral("WHERE \"user_id\" = ? LIMIT 1"), { SqlValue(order.cashierId) }))
        reads.cashierName = cashier->name;
    if (order.terminalId) {
        if (const auto terminal = firstRow<TerminalRow>(
                db, tables.terminals(), QStringLiteral("WHERE \"id\" = ? LIMIT 1"), { SqlValue(*order.terminalId) }))
            reads.terminalName = terminal->name;
    }
    if (order.customerId) {
        if (const auto customer = firstRow<CustomerRow>(
                db, tables.customers(), QStringLiteral("WHERE \"id\" = ? LIMIT 1"), { SqlValue(*order.customerId) }))
            reads.customerName = customer->name;
    }
    std::vector<std::optional<QString>> productIds;
    // Repeated products and lines without one are passed on as they are; distinctIds drops them
    // before the queries.
    for (const OrderItemRow& item : detail->items)
        productIds.push_back(item.productId);
    reads.foreignPriceCurrencies = foreignPriceCurrencies(db, productIds, order.currencyCode);
    reads.units = receiptUnits(db, productIds);
    // Must stay last: the order reference and the lines used above point into the detail that is
    // moved away here. Being shared and const, it is not duplicated when the reads are copied.
    reads.detail = std::make_shared<const OrderDetail>(std::move(*detail));
    return reads;
}

// The second step, working only on what was read. It does register the currencies, but only once
// it is certain that there is a receipt to build.
std::optional<ReceiptSource> receiptFromReads(const ReceiptReads& reads, const QString& languageCode, int widthMm)
{
    if (!reads.detail || !reads.store)
        return std::nullopt;
    const std::map<QString, int> digits = registerCurrencyRows(reads.currencies);
    const OrderDetail& detail = *reads.detail;

    BuildReceiptInput input;
    input.locale = languageCode;
    input.demo = reads.demo;
    if (reads.cashierName)
        input.cashier = ReceiptCashierInput { *reads.cashierName };
    input.terminalName = reads.terminalName;
    if (reads.customerName)
        input.customer = ReceiptCustomer { *reads.customerName };
    fillReceiptFromOrder(input, *reads.store, widthMm, detail, reads.foreignPriceCurrencies, reads.units);

    ReceiptSource source;
    // One cash payment is enough: a sale paid partly by card and partly in cash counts as paid in
    // cash. Without payments, as on a table's bill, it stays false.
    for (const OrderPaymentRow& payment : detail.payments)
        source.paidCash = source.paidCash || isCashMethod(payment.methodKey);

    // The digits are captured by value because the function travels in the input and is called
    // after this one has returned. The rows read with the receipt win over the currencies known to
    // the app.
    input.minorDigitsOf = [digits](const QString& code) {
        if (const auto d = digits.find(code); d != digits.end())
            return d->second;
        if (const std::optional<Currency> known = tryGetCurrency(code))
            return known->minorUnits;
        // A code found in neither place is shown with two digits, so 1250 minor units mean 12.50.
        return 2;
    };
    source.input = std::move(input);
    return source;
}

// Builds one order in memory out of the table's open orders; nothing is written back. A table
// without a bill or orders gives reads without a detail.
ReceiptReads readTableBillReceipt(Database& db, const SchemaTables& tables, const QString& tableId)
{
    const std::optional<TableBill> bill = readTableBill(db, tables, tableId);
    if (!bill || bill->summary.orderIds.empty())
        return readReceiptAround(db, tables, std::nullopt);
    // The bill is every open order of the table: the first order carries the number, time
    // and people, and the lines and amounts of the others in its currency are added to it.
    std::optional<OrderDetail> merged = loadOrderDetail(db, tables, bill->summary.orderIds.front());
    // The first order carries the bill's head, so without it there is no receipt. A later order
    // that cannot be loaded is merely left out.
    if (!merged)
        return readReceiptAround(db, tables, std::nullopt);
    for (std::size_t i = 1; i < bill->summary.orderIds.size(); ++i) {
        const std::optional<OrderDetail> other = loadOrderDetail(db, tables, bill->summary.orderIds[i]);
        // Amounts are minor units of their own currency: 500 in USD and 500 in IQD cannot be added
        // up.
        if (!other || other->order.currencyCode != merged->order.currencyCode)
            continue;
        // Added lines are numbered on from the last one: after 0, 1, 2 the next order's lines
        // become 3 and 4, so they stay behind the first order's.
        int64_t sort = merged->items.empty() ? 0 : merged->items.back().sortOrder;
        for (OrderItemRow item : other->items) {
            item.sortOrder = ++sort;
            merged->items.push_back(std::move(item));
        }
        OrderRow& o = merged->order;
        o.subtotalMinor += other->order.subtotalMinor;
        o.discountMinor += other->order.discountMinor;
        o.taxMinor += other->order.taxMinor;
        o.totalMinor += other->order.totalMinor;
        o.roundingMinor += other->order.roundingMinor;
        o.serviceFeeMinor += other->order.serviceFeeMinor;
    }
    // The merged bill lists no payments. They are cleared before the detail is handed over, as it
    // is const from then on.
    merged->payments.clear();
    return readReceiptAround(db, tables, std::move(merged));
}

// Returns wholly empty reads, without even the store, when the table has no bill, the round is
// unknown or it has no lines. KitchenPrintJobs answers a missing store or ticket with a failed
// print.
KitchenTicketReads readKitchenTicket(
    Database& db, const SchemaTables& tables, const QString& tableId, const QString& roundId)
{
    KitchenTicketReads reads;
    const std::optional<TableBill> bill = readTableBill(db, tables, tableId);
    if (!bill)
        return reads;
    const BillRound* round = nullptr;
    std::vector<TicketSourceLine> sourceLines;
    for (const BillRound& candidate : bill->rounds) {
        if (candidate.id != roundId)
            continue;
        // If several entries share the id, the first gives number, time and staff, while the lines
        // of all of them are gathered. The pointer leads into the bill, which is const and lives
        // until the function returns.
        round = round ? round : &candidate;
        for (const OrderItemRow& item : candidate.items)
            sourceLines.push_back(
                TicketSourceLine { item.productNameI18n, static_cast<double>(item.quantityMilli) / 1000.0, {} });
    }
    if (!round || sourceLines.empty())
        return reads;

    printing::KitchenTicketData data;
    const auto restaurantTables
        = db.select(QStringLiteral("SELECT area_id, name FROM restaurant_tables WHERE id = ?"), { SqlValue(tableId) });
    // Table and area names are extras: a missing row, or an area name that is not readable JSON,
    // leaves them unset and the ticket is still made.
    if (!restaurantTables.empty()) {
        data.tableName = textOf(restaurantTables.front().values().at(1)).value_or(QString());
        const auto areas = db.select(QStringLiteral("SELECT name_i18n FROM service_areas WHERE id = ?"),
            { SqlValue(textOf(restaurantTables.front().values().at(0)).value_or(QString())) });
        if (!areas.empty()) {
            const std::optional<QString> names = textOf(areas.front().values().at(0));
            if (const auto json = names ? readJsonText(*names) : std::nullopt)
                data.areaName = localizedTextFromJson(*json);
        }
    }
    // Read before the time zone below is chosen from it.
    reads.store = firstRow<StoreRow>(db, tables.stores(), QStringLiteral("LIMIT 1"), {});
    data.invoiceNumber = bill->summary.invoiceNumber;
    data.sentAt = round->at;
    data.timeZone = printTimeZone(reads.store);
    // Whoever sent the round is named; the bill's cashier stands in when the round has no name.
    data.staffName = round->createdByName ? round->createdByName : bill->summary.cashierName;
    data.roundNo = round->number;
    data.lines = tarlex::kitchenTicket(sourceLines);
    reads.ticket = std::move(data);
    return reads;
}

// The table bill repository may be null: the methods that need bills check for it. The database,
// the stores and the currencies are used unchecked, so they must be given.
PrintDataLoader::PrintDataLoader(std::shared_ptr<AppDatabase> database, std::shared_ptr<StoreRepository> stores,
    std::shared_ptr<CurrencyRepository> currencies, std::shared_ptr<OrderRepository> orders,
    std::shared_ptr<CustomerRepository> customers, std::shared_ptr<TableBillRepository> tableBills,
    std::shared_ptr<ShiftRepository> shifts, std::shared_ptr<PayrollRepository> payroll,
    std::shared_ptr<EmployeeRepository> employees)
    : m_database(std::move(database))
    , m_stores(std::move(stores))
    , m_currencies(std::move(currencies))
    , m_orders(std::move(orders))
    , m_customers(std::move(customers))
    , m_tableBills(std::move(tableBills))
    , m_shifts(std::move(shifts))
    , m_payroll(std::move(payroll))
    , m_employees(std::move(employees))
{
}

std::optional<StoreRow> PrintDataLoader::currentStore() const
{
    return m_stores->currentStore();
}

std::map<QString, int> PrintDataLoader::registerCurrencies() const
{
    return registerCurrencyRows(m_currencies->currencies());
}

bool PrintDataLoader::demo() const
{
    return demoOn(m_database->db());
}

// Runs `work` on the connection passed to it and then reports to `done`, with a null error on
// success. The caller must keep the returned handle: once it is dropped, no answer is delivered.
// `done` may be empty.
std::shared_ptr<void> PrintDataLoader::readAside(std::function<void(Database& db, const SchemaTables& tables)> work,
    std::function<void(std::exception_ptr error)> done) const
{
    // A watched read of the heavy kind runs on a worker's connection; it is wanted once, so it
    // watches no table and its watch ends after its first answer.
    struct Read {
        Watch<bool> watch;
        // Set with the first answer, so that `done` runs at most once even if the watch reports
        // again.
        bool answered = false;
    };
    auto read = std::make_shared<Read>();
    // The callbacks are stored in the watch that Read owns. A strong pointer in them would be a
    // cycle, and the read would never be freed.
    std::weak_ptr<Read> weak = read;
    auto answer = [weak, done = std::move(done)](std::exception_ptr error) {
        std::shared_ptr<Read> open = weak.lock();
        if (!open || open->answered)
            return;
        // Set before `done` is called, so a further answer arriving meanwhile is ignored.
        open->answered = true;
        // Not from inside the watch's own delivery.
        QTimer::singleShot(0, [weak] {
            // The handle may be gone by the time the timer fires; its watch has then ended with
            // it.
            if (std::shared_ptr<Read> still = weak.lock())
                still->watch.reset();
        });
        if (done)
            done(std::move(error));
    };
    // A plain pointer, which does not keep the database alive: it has to outlive the read.
    const SchemaTables* tables = m_database.get();
    WatchListener<bool> listener(
        [answer](bool) { answer(nullptr); }, [] {}, [answer](std::exception_ptr error) { answer(std::move(error)); });
    read->watch = std::make_unique<WatchedQuery<bool>>(
        m_database->db(), TableSet {},
        [work = std::move(work), tables](Database& db) {
            // The watch's own value only says that the work has ended. Whatever `work` reads it
            // must store itself, in something it shares with `done`.
            work(db, *tables);
            return true;
        },
        std::move(listener), WatchOptions { .weight = ReadWeight::heavy });
    // As shared_ptr<void> the handle hides its type but still destroys the Read properly, and the
    // watch with it.
    return read;
}

// Both steps at once on the calling thread, which waits for the queries. Empty when the order or
// the store is missing.
std::optional<ReceiptSource> PrintDataLoader::receipt(
    const QString& orderId, const QString& languageCode, int widthMm) const
{
    return receiptFromReads(readReceipt(m_database->db(), *m_database, orderId), languageCode, widthMm);
}

std::optional<ReceiptSource> PrintDataLoader::tableBillReceipt(
    const QString& tableId, const QString& languageCode, int widthMm) const
{
    // Only the presence of the repository matters here; the bill itself is read straight from the
    // database.
    if (!m_tableBills)
        return std::nullopt;
    return receiptFromReads(readTableBillReceipt(m_database->db(), *m_database, tableId), languageCode, widthMm);
}

std::optional<printing::KitchenTicketData> PrintDataLoader::kitchenTicket(
    const QString& tableId, const QString& roundId) const
{
    if (!m_tableBills)
        return std::nullopt;
    // Only the ticket is passed on; the store read along with it is dropped. Empty for an unknown
    // round and for one without lines.
    return readKitchenTicket(m_database->db(), *m_database, tableId, roundId).ticket;
}

} // namespace tarlex
