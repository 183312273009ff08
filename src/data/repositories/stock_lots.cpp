/*
 * Computes what the lots hold by starting from the stored remainders and the stored product stock
 * and folding the movements over them in time order. The replay loads lots, stock and movements in
 * bulk, groups them by product and then works through one product at a time; the accessors of
 * ProductLots read its result. Finding the lots a record took from is a comparison of two such
 * replays, one with the record and one without. Rows count in whole thousandths, while the lot
 * rules work on doubles in base units, so each crossing between the two divides or multiplies by
 * 1000.
 */
#include "data/repositories/stock_lots.h"

#include "core/format/datetime.h"
#include "core/money/checked_math.h"
#include "core/money/js_math.h"
#include "data/db/table_access.h"
#include "data/repositories/repo_support.h"

#include <QSet>

#include <algorithm>
#include <iterator>

namespace tarlex {

namespace {

Lot lotOfRow(const StockLotRow& row)
{
    Lot lot;
    lot.id = row.id;
    lot.lotNumber = row.lotNumber;
    lot.expiryDate = row.expiryDate;
    // 1500 thousandths become 1.5 base units.
    lot.quantity = static_cast<double>(row.qtyRemainingMilli) / 1000.0;
    lot.costMinor = row.costMinor.value_or(0);
    lot.receivedAt = row.receivedAt.toUTC().toString(Qt::ISODateWithMs);
    return lot;
}

// The rows of `table` whose `column` is one of `ids`, a query per slice of 500.
template <class Table>
std::vector<typename Table::Row> rowsWithIds(
    Database& db, const Table& table, const QString& condition, const std::vector<QString>& ids, const QString& order)
{
    std::vector<typename Table::Row> rows;
    // `order` sorts within one slice only. Rows of one product stay in order across the whole
    // result because its id stands in a single slice, which needs `ids` without duplicates.
    for (const std::vector<QString>& slice : chunked(ids)) {
        const std::vector<SqlValue> args(slice.begin(), slice.end());
        std::vector<typename Table::Row> part
            = selectRows(db, table, condition + sqlPlaceholders(slice.size()) + order, args);
        std::move(part.begin(), part.end(), std::back_inserter(rows));
    }
    return rows;
}

} // namespace

bool ProductLots::hasDated() const
{
    return std::any_of(lots.begin(), lots.end(), [](const Lot& lot) { return lot.quantity > 0; });
}

std::vector<Lot> ProductLots::withStock() const
{
    std::vector<Lot> out;
    std::copy_if(lots.begin(), lots.end(), std::back_inserter(out), [](const Lot& lot) { return lot.quantity > 0; });
    return out;
}

double ProductLots::undated() const
{
    // Both arguments must come from the same replay: the total includes the movements that changed
    // the lots.
    return undatedQuantity(lots, static_cast<double>(stockMilli) / 1000.0);
}

double ProductLots::expired(const QString& day) const
{
    return expiredQuantity(lots, day);
}

double ProductLots::sellable(const QString& day) const
{
    return sellableStock(lots, day, static_cast<double>(stockMilli) / 1000.0);
}

std::optional<int64_t> ProductLots::daysToEarliestValid(const QString& day) const
{
    std::optional<int64_t> best;
    for (const Lot& lot : lots) {
        // Lots that are used up or carry no expiry date do not count, so the result is empty when
        // no other lot is left.
        if (!(lot.quantity > 0) || !lot.expiryDate || lot.expiryDate->isEmpty())
            continue;
        const std::optional<int64_t> days = daysUntilExpiry(lot.expiryDate, day);
        // A lot that expires on `day` itself counts with 0 days; one already past is skipped. Of
        // -2, 0 and 5 days the answer is 0.
        if (days && *days >= 0 && (!best || *days < *best))
            best = days;
    }
    return best;
}

namespace {

std::optional<QString> storeTimezoneOn(Database& db)
{
    const std::vector<StoreRow> stores = selectRows(db, StoresTable(), QStringLiteral("LIMIT 1"));
    if (stores.empty() || stores.front().timezone.isEmpty())
        return std::nullopt;
    return stores.front().timezone;
}

} // namespace

LotsByProduct replayedLotsOn(
    Database& db, const std::optional<std::vector<QString>>& productIds, const std::optional<MovementsOf>& leftOut)
{
    static const QString liveLots = QStringLiteral("WHERE \"deleted_at\" IS NULL");
    std::vector<StockLotRow> lotRows = productIds
        ? rowsWithIds(db, StockLotsTable(), liveLots + QStringLiteral(" AND \"product_id\" IN "), *productIds, {})
        : selectRows(db, StockLotsTable(), liveLots);
    LotsByProduct out;
    // A product without a live lot is missing from the result altogether. Callers must read that
    // as "no lots", not as "no stock".
    if (lotRows.empty())
        return out;

    // The products are taken from the lots found, each once. The queries below then skip products
    // without lots, and no movement is loaded and replayed twice.
    std::vector<QString> products;
    QSet<QString> seen;
    for (const StockLotRow& row : lotRows) {
        if (!seen.contains(row.productId)) {
            seen.insert(row.productId);
            products.push_back(row.productId);
        }
    }
    const ZoneSetting zone = storeTimezoneOn(db);

    std::map<QString, int64_t> storedStock;
    for (const std::vector<QString>& slice : chunked(products)) {
        const std::vector<SqlValue> args(slice.begin(), slice.end());
        for (const ResultRow& row : db.select(QStringLiteral("SELECT \"id\", \"stock_qty_milli\" FROM \"products\""
                                                             " WHERE \"id\" IN ")
                     + sqlPlaceholders(slice.size()),
                 args))
            storedStock[std::get<QString>(row.values().at(0))] = std::get<int64_t>(row.values().at(1));
    }
    // In time order, and movements of one instant in the order they were written: ids made in
    // the same millisecond are not ordered, and a lot assignment writes its two halves at one
    // instant, so replaying them by id could take the quantity out of the wrong lot.
    std::map<QString, std::vector<StockMovementRow>> movements;
    for (StockMovementRow& row : rowsWithIds(db, StockMovementsTable(), QStringLiteral("WHERE \"product_id\" IN "),
             products, QStringLiteral(" ORDER BY \"created_at\" ASC, \"rowid\" ASC")))
        movements[row.productId].push_back(std::move(row));

    std::map<QString, std::vector<StockLotRow>> lotsOfProduct;
    for (StockLotRow& row : lotRows)
        lotsOfProduct[row.productId].push_back(std::move(row));
    for (auto& [productId, rows] : lotsOfProduct) {
        // A fixed order by id gives equal data an equal result, which the comparison of two
        // replays as whole values relies on.
        std::sort(rows.begin(), rows.end(),
            [](const StockLotRow& a, const StockLotRow& b) { return QString::compare(a.id, b.id) < 0; });
        ProductLots entry;
        entry.productId = productId;
        for (const StockLotRow& row : rows) {
            entry.lots.push_back(lotOfRow(row));
            entry.lotRows.emplace(row.id, row);
        }
        const auto stored = storedStock.find(productId);
        // The running total starts at the stored stock, without any movement, just as the lots
        // start at their stored remainders.
        int64_t running = stored == storedStock.end() ? 0 : stored->second;
        for (const StockMovementRow& movement : movements[productId]) {
            // Type and id must both match; a movement without a reference is never left out. The
            // skip comes before both the lots and the running total, so the two stay in step.
            if (leftOut && movement.refType == std::optional<QString>(leftOut->refType)
                && movement.refId == std::optional<QString>(leftOut->refId))
                continue;
            const LotMovement step { movement.typeKey, static_cast<double>(movement.qtyDeltaMilli) / 1000.0,
                movement.lotId };
            // The lot rules get the stock as it was before this movement and the store's day on
            // which it happened, not today's. With 5000 stored and movements of -2000 and +1000,
            // the first step sees 5.0, the second 3.0, and the total ends at 4000.
            entry.lots = lotsAfterMovement(
                entry.lots, step, storeDayKey(movement.createdAt, zone), static_cast<double>(running) / 1000.0);
            running = checkedAdd(running, movement.qtyDeltaMilli);
        }
        entry.stockMilli = running;
        out.emplace(productId, std::move(entry));
    }
    return out;
}

std::vector<std::pair<QString, int64_t>> lotsTakenBy(Database& db, const QString& productId, const MovementsOf& record)
{
    const std::vector<QString> one { productId };
    // The two replays read the database separately, so a write between them would show up as taken
    // stock; run both in one transaction where others may write.
    const LotsByProduct now = replayedLotsOn(db, one);
    const LotsByProduct before = replayedLotsOn(db, one, record);
    const auto withRecord = now.find(productId);
    const auto withoutRecord = before.find(productId);
    std::vector<std::pair<QString, int64_t>> taken;
    if (withRecord == now.end() || withoutRecord == before.end())
        return taken;
    // Rounding to whole thousandths before subtracting keeps the tiny errors of doubles from
    // appearing as stock taken.
    const auto milli = [](double quantity) { return jsRound(quantity * 1000.0); };
    std::map<QString, int64_t> held;
    for (const Lot& lot : withRecord->second.lots)
        held[lot.id] = milli(lot.quantity);
    // If lot A holds 0 now and 2000 without the record, and lot B 3000 and 4000, the result is A
    // with 2000 and B with 1000.
    for (const Lot& lot : sortFefo(withoutRecord->second.lots)) {
        const auto found = held.find(lot.id);
        const int64_t more = checkedSub(milli(lot.quantity), found == held.end() ? 0 : found->second);
        // A lot that would hold the same or less without the record, such as one the record
        // filled, gave nothing and is left out.
        if (more > 0)
            taken.emplace_back(lot.id, more);
    }
    return taken;
}

} // namespace tarlex
