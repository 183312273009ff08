/*
 * Open table bills are put together on each read from order, line and round rows. One pass over
 * the open orders groups them by table into summaries; a single bill starts from its table's
 * summary and adds the lines, split by round. The readers are free functions on whatever
 * connection they are given, and the repository's methods and watches call them with the
 * application's own. Rows are fetched by id in slices, so lists that span several slices are
 * sorted again in memory.
 */
#include "data/repositories/table_bill_repository.h"

#include "data/db/table_access.h"
#include "data/sync/table_bill_totals.h"

#include <QStringList>

#include <algorithm>

namespace tarlex {

namespace {

// A watch reruns its read when one of these tables changes. Stores belong here because the fee and
// tax settings enter the totals, members because their names are shown.
const TableSet kBillTables { QStringLiteral("orders"), QStringLiteral("order_items"), QStringLiteral("table_rounds"),
    QStringLiteral("members"), QStringLiteral("stores") };

std::vector<SqlValue> idValues(const std::vector<QString>& ids)
{
    return std::vector<SqlValue>(ids.begin(), ids.end());
}

// The rows of `table` whose `column` is one of `ids`, slice by slice, each slice in the
// order `orderBy` gives; the caller sorts across slices where it matters.
template <class Table>
std::vector<typename Table::Row> rowsWithin(
    Database& db, const Table& table, const char* column, const std::vector<QString>& ids, const char* orderBy)
{
    std::vector<typename Table::Row> rows;
    for (const std::vector<SqlValue>& slice : chunked(idValues(ids))) {
        // Ids are bound as values, but the column and the ordering become part of the SQL text, so
        // they must be constants from the code. The column is quoted here; orderBy has to bring
        // its own quotes.
        const QString tail = QStringLiteral("WHERE \"") + QLatin1String(column) + QStringLiteral("\" IN ")
            + sqlPlaceholders(slice.size()) + QStringLiteral(" ORDER BY ") + QLatin1String(orderBy);
        std::vector<typename Table::Row> part = selectRows(db, table, tail, slice);
        rows.insert(rows.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
    }
    return rows;
}

// The same order as the SQL the lines are read with; the id breaks ties, so lines of different
// orders with equal sortOrder still come out in a fixed sequence.
bool lineBefore(const OrderItemRow& a, const OrderItemRow& b)
{
    return a.sortOrder != b.sortOrder ? a.sortOrder < b.sortOrder : a.id < b.id;
}

std::optional<StoreRow> firstStoreOn(Database& db, const SchemaTables& tables)
{
    const std::vector<StoreRow> stores = selectRows(db, tables.stores(), QStringLiteral("LIMIT 1"));
    if (stores.empty())
        return std::nullopt;
    return stores.front();
}

std::map<QString, QString> memberNamesOn(Database& db, const SchemaTables& tables, const std::set<QString>& userIds)
{
    std::map<QString, QString> names;
    if (userIds.empty())
        return names;
    for (const MemberRow& member : rowsWithin(
             db, tables.members(), "user_id", std::vector<QString>(userIds.begin(), userIds.end()), "\"user_id\"")) {
        // A blank name is left out of the map, so callers treat that member like an unknown one
        // and show no name.
        if (!member.name.trimmed().isEmpty())
            names[member.userId] = member.name;
    }
    return names;
}

// Finds the products that have a selling price above zero in a currency other than the given one.
// For a bill in USD, a product with a EUR price of 500 is reported, one whose EUR price is 0 is
// not.
std::set<QString> foreignPricedOn(Database& db, const std::set<QString>& productIds, const QString& currencyCode)
{
    std::set<QString> found;
    const std::vector<SqlValue> ids(productIds.begin(), productIds.end());
    for (const std::vector<SqlValue>& slice : chunked(ids)) {
        std::vector<SqlValue> args = slice;
        // The currency's placeholder follows the id list in the statement, so its value must come
        // last: with three ids it is the fourth argument.
        args.emplace_back(currencyCode);
        for (const ResultRow& row : db.select(QStringLiteral("SELECT DISTINCT \"product_id\" FROM \"product_prices\" "
                                                             "WHERE \"product_id\" IN ")
                     + sqlPlaceholders(slice.size())
                     + QStringLiteral(" AND \"currency_code\" <> ? AND \"sell_minor\" > 0"),
                 args))
            found.insert(std::get<QString>(row.values().front()));
    }
    return found;
}

} // namespace

tables::OpenBill OpenTableBill::toDomain() const
{
    return tables::OpenBill { .openedAt = openedAt.toUTC().toString(Qt::ISODateWithMs), .totalMinor = 0 };
}

// The pointer leads into the caller's list and holds only while that list is alive and unchanged;
// null means the table has no open order.
const OpenTableBill* findOpenTable(const OpenTables& tables, const QString& tableId)
{
    for (const auto& [id, bill] : tables) {
        if (id == tableId)
            return &bill;
    }
    return nullptr;
}

std::vector<QString> TableBill::roundIds() const
{
    std::vector<QString> ids;
    for (const BillRound& round : rounds) {
        // The group of lines without a known round has no id and is not a stored round, so it is
        // skipped.
        if (round.id)
            ids.push_back(*round.id);
    }
    ids.insert(ids.end(), emptyRoundIds.begin(), emptyRoundIds.end());
    return ids;
}

// The base class is initialised before the members, so the message is built from roundIds before
// they are moved away. Ids r1 and r2 give "TableBillChangedException([r1, r2])".
TableBillChangedException::TableBillChangedException(std::vector<QString> roundIds)
    : TarlexError(QStringLiteral("TableBillChangedException([")
        + QStringList(roundIds.begin(), roundIds.end()).join(QStringLiteral(", ")) + QStringLiteral("])"))
    , m_roundIds(std::move(roundIds))
{
}

TableBillWithoutRoundsException::TableBillWithoutRoundsException(QString tableId, QString orderId)
    : TarlexError(QStringLiteral("TableBillWithoutRoundsException(") + tableId + QStringLiteral(", ") + orderId
        + QLatin1Char(')'))
    , m_tableId(std::move(tableId))
    , m_orderId(std::move(orderId))
{
}

OpenTables readOpenTables(Database& db, const SchemaTables& tables)
{
    // The order matters: the first order met for a table supplies the bill's number, time,
    // currency and cashier, and it also fixes the table's place in the result.
    const std::vector<OrderRow> orders = selectRows(db, tables.orders(),
        QStringLiteral("WHERE \"payment_status_key\" = 'open' AND \"table_id\" IS NOT NULL "
                       "ORDER BY \"created_at\" ASC, \"id\" ASC"));
    OpenTables result;
    if (orders.empty())
        return result;
    const BillMoney money = billMoneyOf(firstStoreOn(db, tables));

    std::vector<QString> orderIds;
    std::set<QString> cashiers;
    for (const OrderRow& order : orders) {
        orderIds.push_back(order.id);
        cashiers.insert(order.cashierId);
    }
    std::map<QString, std::vector<OrderItemRow>> linesByOrder;
    // The lines of all open orders are fetched together and then dealt out by order, instead of
    // with a query for each order.
    for (OrderItemRow& item :
        rowsWithin(db, tables.orderItems(), "order_id", orderIds, "\"sort_order\" ASC, \"id\" ASC"))
        linesByOrder[item.orderId].push_back(std::move(item));
    const std::map<QString, QString> names = memberNamesOn(db, tables, cashiers);

    for (const OrderRow& order : orders) {
        // An order without lines gets an empty list here, so it still opens a bill and keeps its
        // table occupied.
        std::vector<OrderItemRow>& lines = linesByOrder[order.id];
        std::sort(lines.begin(), lines.end(), lineBefore);
        // Totals are worked out order by order from the lines, with the store's present fee and
        // tax settings, and added up per table below.
        const CartTotals totals = openBillTotals(
            lines, money.serviceFeeBp, money.serviceFeeFixedMinor, money.serviceTaxBp, money.taxInclusive);
        // The query admits only orders with a table id, which makes this dereference valid.
        const QString& tableId = *order.tableId;
        auto entry = std::find_if(result.begin(), result.end(), [&](const auto& e) { return e.first == tableId; });
        if (entry == result.end()) {
            OpenTableBill bill;
            bill.orderId = order.id;
            bill.invoiceNumber = order.invoiceNumber;
            bill.openedAt = order.createdAt;
            bill.currencyCode = order.currencyCode;
            const auto name = names.find(order.cashierId);
            bill.cashierName = name == names.end() ? std::nullopt : std::optional<QString>(name->second);
            result.emplace_back(tableId, std::move(bill));
            entry = std::prev(result.end());
        }
        OpenTableBill& bill = entry->second;
        bill.orderIds.push_back(order.id);
        bill.itemCount += static_cast<int64_t>(lines.size());
        // Amounts in different currencies cannot be added. With orders of 1000 and 500 in the
        // bill's currency and 300 in another, the total is 1500, while orderIds and itemCount
        // cover all three.
        if (order.currencyCode == bill.currencyCode) {
            bill.totalMinor += totals.totalMinor;
            bill.taxMinor += totals.taxMinor;
        }
    }
    return result;
}

// Starts from the same summaries as the list of open tables, so a bill and its entry in that list
// are computed by the same rules.
std::optional<TableBill> readTableBill(Database& db, const SchemaTables& tables, const QString& tableId)
{
    const OpenTables open = readOpenTables(db, tables);
    const OpenTableBill* summary = findOpenTable(open, tableId);
    if (!summary)
        return std::nullopt;

    const std::vector<OrderRow> orders = rowsWithin(db, tables.orders(), "id", summary->orderIds, "\"id\"");
    std::vector<OrderItemRow> lines
        = rowsWithin(db, tables.orderItems(), "order_id", summary->orderIds, "\"sort_order\" ASC, \"id\" ASC");
    // Each slice arrives sorted, but slices are merely appended; sorting again gives one order
    // over all the table's orders.
    std::sort(lines.begin(), lines.end(), lineBefore);
    std::vector<TableRoundRow> rounds
        = rowsWithin(db, tables.tableRounds(), "order_id", summary->orderIds, "\"created_at\" ASC, \"id\" ASC");
    std::sort(rounds.begin(), rounds.end(), [](const TableRoundRow& a, const TableRoundRow& b) {
        return a.createdAt != b.createdAt ? a.createdAt < b.createdAt : a.id < b.id;
    });

    std::set<QString> creators;
    std::set<QString> roundIds;
    for (const TableRoundRow& round : rounds) {
        roundIds.insert(round.id);
        if (round.createdByUserId)
            creators.insert(*round.createdByUserId);
    }
    const std::map<QString, QString> names = memberNamesOn(db, tables, creators);

    TableBill bill;
    bill.summary = *summary;
    bill.taxMinor = summary->taxMinor;

    std::vector<OrderItemRow> leading;
    std::map<QString, std::vector<OrderItemRow>> byRound;
    std::set<QString> productIds;
    for (const OrderItemRow& line : lines) {
        if (line.productId && !line.productId->isEmpty())
            productIds.insert(*line.productId);
        // A line that names a round not found among these orders joins the lines without a round,
        // so it stays visible on the bill. Lines are visited in sorted order, which keeps each
        // group sorted.
        if (line.roundId && roundIds.count(*line.roundId))
            byRound[*line.roundId].push_back(line);
        else
            leading.push_back(line);
    }
    if (!leading.empty()) {
        // The orders were read by id, not by time, so the earliest creation time has to be
        // searched for. The summary's opening time stands in if no order was read.
        QDateTime earliest = orders.empty() ? summary->openedAt : orders.front().createdAt;
        for (const OrderRow& order : orders)
            earliest = std::min(earliest, order.createdAt);
        bill.rounds.push_back(BillRound {
            .id = std::nullopt, .number = 0, .at = earliest, .items = std::move(leading), .createdByName = {} });
    }
    // The group without a round takes the first place, though its own number is 0, so real rounds
    // then start at 2. The index advances only for rounds with lines: if the second of three
    // rounds is empty, the others are numbered 2 and 3, or 1 and 2 without that group. Emptying a
    // round therefore shifts the numbers after it.
    const int64_t firstNumber = bill.rounds.empty() ? 1 : 2;
    int64_t index = 0;
    for (const TableRoundRow& round : rounds) {
        const auto withLines = byRound.find(round.id);
        if (withLines == byRound.end()) {
            bill.emptyRoundIds.push_back(round.id);
            continue;
        }
        std::optional<QString> creator;
        if (round.createdByUserId) {
            const auto name = names.find(*round.createdByUserId);
            if (name != names.end())
                creator = name->second;
        }
        bill.rounds.push_back(BillRound { .id = round.id,
            .number = firstNumber + index++,
            .at = round.createdAt,
            .items = std::move(withLines->second),
            .createdByName = creator });
    }
    bill.foreignPricedProductIds = foreignPricedOn(db, productIds, summary->currencyCode);
    return bill;
}

TableBillRepository::TableBillRepository(AppDatabase& database, AppClock* clock, const SessionActor* session)
    : m_ctx(database, clock, session)
    , m_app(database)
{
}

// Returns the acting member's id for the records a write makes, or an empty string if an allowed
// actor carries no user id.
QString TableBillRepository::requireRight() const
{
    const Actor actor = m_ctx.sessionActor();
    if (checkAccess(m_app, actor, QStringLiteral("pos.checkout")) != Access::allowed)
        throw TableBillException(kForbidden);
    return actor.userId().value_or(QString());
}

OpenTables TableBillRepository::openTables()
{
    return readOpenTables(m_app.db(), m_app);
}

std::optional<TableBill> TableBillRepository::bill(const QString& tableId)
{
    return readTableBill(m_app.db(), m_app, tableId);
}

// The query keeps a pointer to this repository and runs again on later changes, so the repository
// must outlive the watch.
Watch<OpenTables> TableBillRepository::watchOpenTables(WatchListener<OpenTables> listener)
{
    return std::make_unique<WatchedQuery<OpenTables>>(
        m_app.db(), kBillTables, [this] { return openTables(); }, std::move(listener));
}

Watch<std::optional<TableBill>> TableBillRepository::watchBill(
    const QString& tableId, WatchListener<std::optional<TableBill>> listener)
{
    // The table id is captured by value because the query runs again after this call has returned.
    return std::make_unique<WatchedQuery<std::optional<TableBill>>>(
        m_app.db(), kBillTables, [this, tableId] { return bill(tableId); }, std::move(listener));
}

// Uses the same filter and order as the summaries, so the first row is the order that gives the
// table's bill its number.
std::vector<OrderRow> TableBillRepository::openOrders(const QString& tableId)
{
    return selectRows(m_app.db(), m_app.orders(),
        QStringLiteral("WHERE \"table_id\" = ? AND \"payment_status_key\" = 'open' "
                       "ORDER BY \"created_at\" ASC, \"id\" ASC"),
        { tableId });
}

std::optional<QString> TableBillRepository::kv(const QString& key)
{
    const std::vector<KvRow> rows
        = selectRows(m_app.db(), m_app.kvEntries(), QStringLiteral("WHERE \"key\" = ? LIMIT 1"), { key });
    if (rows.empty())
        return std::nullopt;
    return rows.front().value;
}

} // namespace tarlex
