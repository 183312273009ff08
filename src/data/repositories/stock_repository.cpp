/*
 * Records each change of stock as a movement row and leaves the stored quantity of the product
 * alone; the present stock is that quantity plus the sum of its movements, and lot quantities come
 * from the replay. The writes check catalogue access first, then open a transaction in which they
 * read the present state, test the quantity against it where a limit applies, and write. Movements
 * go through one insert function, which also marks the new row. Moving stock into or out of a lot
 * takes a pair of movements that cancel out in the product's total.
 */
#include "data/repositories/stock_repository.h"

#include "data/repositories/catalog_write_access.h"
#include "data/repositories/stock_movements.h"

#include "core/ids.h"
#include "core/money/checked_math.h"
#include "data/db/table_access.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <cmath>
#include <mutex>

namespace tarlex {

namespace {

// Who a movement names as its author: the member signed in, never the caller's idea of it; the
// system's own writers (set-up, import as the system) keep the user they were given.
std::optional<QString> authorOf(
    const RepoContext& context, const std::optional<QString>& userId, const std::optional<Actor>& actingFor)
{
    const Actor actor = context.acting(actingFor);
    return actor.isSystem() ? userId : actor.userId();
}

constexpr SyncKind kMovementKind = SyncKind::stockMovements;
constexpr SyncKind kLotKind = SyncKind::stockLots;

// What a lot holds now, in milli: its replayed quantity rounded half away from zero; 0 when
// the lot is not among the product's live lots.
int64_t lotRemainderMilli(const std::optional<ProductLots>& lots, const QString& lotId)
{
    if (!lots)
        return 0;
    for (const Lot& lot : lots->lots) {
        // Rounding is needed because the replay works in doubles: a result a hair below 1001
        // becomes 1001, where a plain cast would cut it to 1000.
        if (lot.id == lotId)
            return static_cast<int64_t>(std::round(lot.quantity * 1000.0));
    }
    return 0;
}

// Finds deleted lots too, as the query does not look at the deletion time. The replay leaves those
// out, so their remainder comes out as 0.
StockLotRow requireLot(AppDatabase& app, const QString& lotId)
{
    std::vector<StockLotRow> rows
        = selectRows(app.db(), app.stockLots(), QStringLiteral("WHERE \"id\" = ? LIMIT 1"), { lotId });
    if (rows.empty())
        throw StateError(QStringLiteral("Unbekannte Charge ") + lotId);
    return std::move(rows.front());
}

} // namespace

// The row, its mark and the switch to tracking are separate writes, so they hold together only
// inside the caller's transaction. The caller also passes the time, which lets two movements of
// one action share the same instant.
QString insertMovement(const RepoContext& context, const MovementDraft& movement, const QDateTime& at)
{
    AppDatabase& app = context.app();
    const StoreRow store = requireStore(app);
    const QString id = newId(context.clock());
    StockMovementsCompanion row;
    row.id = id;
    row.storeId = store.id;
    row.productId = movement.productId;
    row.lotId = movement.lotId;
    row.typeKey = movement.typeKey;
    row.qtyDeltaMilli = movement.deltaMilli;
    row.unitCostMinor = movement.unitCostMinor;
    row.currencyCode = movement.currencyCode;
    row.refType = movement.refType;
    row.refId = movement.refId;
    row.note = blankToNull(movement.note);
    row.userId = movement.userId;
    row.createdAt = at;
    insert(app.db(), app.stockMovements(), row);
    context.mark(kMovementKind, id, at);
    if (tracksStock(movement.typeKey)) {
        // Tracking starts quietly: the product's update time and sync state stay as they are.
        ProductsCompanion tracked;
        tracked.stockTracked = true;
        // The condition on the flag makes this a no-op for a product already tracked, so only the
        // first such movement touches the product row.
        update(app.db(), app.products(), tracked, QStringLiteral("\"id\" = ? AND \"stock_tracked\" = 0"),
            { movement.productId });
    }
    return id;
}

QString lotForReceipt(const RepoContext& context, const std::optional<ProductLots>& lots, const QString& productId,
    const QString& expiryDate, const std::optional<QString>& lotNumber, const QDateTime& at)
{
    AppDatabase& app = context.app();
    // A blank number becomes null before the comparison, so a receipt with an empty number field
    // joins the lot stored without a number.
    const std::optional<QString> number = blankToNull(lotNumber);
    if (lots) {
        // Only lots that still hold stock are candidates. A used-up lot with the same expiry and
        // number is not filled again; the receipt gets a new lot. Among several matches the first
        // by lot id wins.
        for (const Lot& lot : lots->withStock()) {
            if (lot.expiryDate == std::optional<QString>(expiryDate) && lot.lotNumber == number)
                return lot.id;
        }
    }
    const StoreRow store = requireStore(app);
    const std::vector<ProductPriceRow> prices
        = selectRows(app.db(), app.productPrices(), QStringLiteral("WHERE \"product_id\" = ?"), { productId });
    const ProductPriceRow* costed = nullptr;
    // A positive cost in the store's primary currency comes first. Failing that, the next loop
    // takes the first positive cost in any currency. With EUR as primary currency, prices costing
    // USD 300 and EUR 250 give EUR 250, while USD 300 and EUR 0 give USD 300.
    for (const ProductPriceRow& price : prices) {
        if (price.currencyCode == store.primaryCurrencyCode && price.costMinor.value_or(0) > 0) {
            costed = &price;
            break;
        }
    }
    for (const ProductPriceRow& price : prices) {
        if (!costed && price.costMinor.value_or(0) > 0)
            costed = &price;
    }
    const QString id = newId(context.clock());
    // No quantity is set here: the stock reaches the lot through the movement that the caller
    // writes with this id.
    StockLotsCompanion row;
    row.id = id;
    row.productId = productId;
    row.lotNumber = number;
    row.expiryDate = std::optional<QString>(expiryDate);
    // Cost and currency come from the same price row, so an amount never stands beside a foreign
    // code; without a positive cost both stay null.
    row.costMinor = costed ? costed->costMinor : std::nullopt;
    row.currencyCode = costed ? std::optional(costed->currencyCode) : std::nullopt;
    row.receivedAt = at;
    row.updatedAt = std::optional<QDateTime>(at);
    insert(app.db(), app.stockLots(), row);
    context.mark(kLotKind, id, at);
    return id;
}

StockRepository::StockRepository(AppDatabase& database, AppClock* clock, const SessionActor* session)
    : m_context(database, clock, session)
{
}

// Gives an SQL expression to embed in a query; `productsTable` must be the name or alias under
// which that query knows the products, since the inner select refers to its id. A product without
// movements has a null sum, which COALESCE turns into 0 so that the stored quantity survives. With
// 5000 stored and movements of -2000 and +500 the expression gives 3500.
QString StockRepository::stockMilliExpr(const QString& productsTable)
{
    return QStringLiteral("(\"%1\".\"stock_qty_milli\" + COALESCE((SELECT SUM(\"stock_movements\".\"qty_delta_milli\")"
                          " FROM \"stock_movements\" WHERE \"stock_movements\".\"product_id\" = \"%1\".\"id\"), 0))")
        .arg(productsTable);
}

int64_t StockRepository::stockMilliOf(const QString& productId)
{
    static const QString sql = QStringLiteral("SELECT ") + stockMilliExpr()
        + QStringLiteral(" FROM \"products\" WHERE \"products\".\"id\" = ? LIMIT 1");
    const std::vector<ResultRow> rows = m_context.db().select(sql, { productId });
    // An unknown product also answers 0, so a caller that must tell it from an empty stock has to
    // look up the product itself.
    if (rows.empty() || rows.front().values().empty())
        return 0;
    const auto* value = std::get_if<int64_t>(&rows.front().values().front());
    return value ? *value : 0;
}

LotsByProduct StockRepository::lotsByProduct(const std::optional<std::vector<QString>>& productIds)
{
    return replayedLotsOn(m_context.db(), productIds);
}

std::optional<ProductLots> StockRepository::lotsOf(const QString& productId)
{
    LotsByProduct all = lotsByProduct(std::vector<QString> { productId });
    const auto found = all.find(productId);
    if (found == all.end())
        return std::nullopt;
    return std::move(found->second);
}

namespace {

// A large map takes a while to free: off the interface thread while the program runs. The last
// holder may let go as the program ends (a queued answer or a screen torn down last), when the
// application and its pool are gone or going: then it goes in place.
void releaseLotsMap(const LotsByProduct* gone)
{
    QThreadPool* pool = QCoreApplication::instance() != nullptr && !QCoreApplication::closingDown()
        ? QThreadPool::globalInstance()
        : nullptr;
    if (pool == nullptr) {
        delete gone;
        return;
    }
    // The raw pointer is this task's alone: the function runs as the deleter of the shared
    // pointer, after the last holder has let go.
    pool->start([gone] { delete gone; });
}

} // namespace

Watch<SharedLotsByProduct> StockRepository::watchLotsByProduct(WatchListener<SharedLotsByProduct> listener)
{
    // The last value handed out, kept by the read itself: its runs come one after another, but
    // on whichever worker is free.
    struct Last {
        std::mutex mutex;
        SharedLotsByProduct lots;
    };
    auto last = std::make_shared<Last>();
    AppDatabase& app = m_context.app();
    return std::make_unique<WatchedQuery<SharedLotsByProduct>>(
        app.db(),
        TableSet { app.stockLots().tableName(), app.stockMovements().tableName(), app.products().tableName() },
        [last](Database& db) {
            LotsByProduct lots = replayedLotsOn(db, std::nullopt);
            // The replay runs before the lock is taken; the lock covers comparing and replacing
            // the kept value as one step.
            const std::lock_guard lock(last->mutex);
            // The maps are compared by content. When nothing has changed, the fresh map is dropped
            // and the old pointer goes out again, so holders keep sharing one map.
            if (!last->lots || *last->lots != lots) {
                // The map is allocated by hand because std::make_shared takes no deleter of its
                // own.
                last->lots = SharedLotsByProduct(new LotsByProduct(std::move(lots)), &releaseLotsMap);
            }
            return last->lots;
        },
        std::move(listener), WatchOptions { .weight = ReadWeight::heavy });
}

// The movement names no lot, so how it affects the product's lots is decided by the replay, from
// the type and the sign of the quantity.
QString StockRepository::adjustStock(int64_t deltaMilli, const std::optional<QString>& note, const QString& productId,
    const QString& typeKey, const std::optional<QString>& userId, const std::optional<Actor>& actingFor)
{
    if (deltaMilli == 0)
        throw ArgumentError(
            QStringLiteral("deltaMilli"), QString::number(deltaMilli), QStringLiteral("darf nicht 0 sein"));
    requireCatalogWrite(m_context, actingFor);
    return m_context.db().transaction([&] {
        const QDateTime now = m_context.now();
        return insertMovement(m_context,
            { .deltaMilli = deltaMilli,
                .productId = productId,
                .typeKey = typeKey,
                .userId = authorOf(m_context, userId, actingFor),
                .note = note },
            now);
    });
}

// Stores a count as the difference from the present stock: 8000 counted against 10000 gives a
// COUNT movement of -2000. An empty result means that nothing was written.
std::optional<QString> StockRepository::countStock(int64_t countedMilli, const QString& productId,
    const std::optional<QString>& userId, const std::optional<QString>& note, bool startTrackingOnMatch,
    const std::optional<Actor>& actingFor, const CheckedRun* run)
{
    requireCatalogWrite(m_context, actingFor, run);
    AppDatabase& app = m_context.app();
    return app.db().transaction([&]() -> std::optional<QString> {
        // The stock is read inside the transaction that writes the difference, so that the
        // movement fits the stock it was computed from.
        const int64_t difference = checkedSub(countedMilli, stockMilliOf(productId));
        if (difference == 0) {
            if (!startTrackingOnMatch)
                return std::nullopt;
            // A matching count normally writes nothing. When the caller wants tracking to start, a
            // product not yet tracked gets a COUNT movement of 0, which records the count and
            // passes through the tracking step of the insert.
            const std::vector<ProductRow> rows
                = selectRows(app.db(), app.products(), QStringLiteral("WHERE \"id\" = ? LIMIT 1"), { productId });
            if (rows.empty())
                throw StateError(QStringLiteral("Unbekannter Artikel ") + productId);
            if (rows.front().stockTracked)
                return std::nullopt;
        }
        const QDateTime now = m_context.now();
        return insertMovement(m_context,
            { .deltaMilli = difference,
                .productId = productId,
                .typeKey = QStringLiteral("COUNT"),
                .userId = authorOf(m_context, userId, actingFor),
                .note = note },
            now);
    });
}

// The result is what countStock accepts as `run` and hands on to its access check, for several
// counts in a row.
CheckedRun StockRepository::beginCounts(const std::optional<Actor>& actingFor) const
{
    return beginCatalogWrites(m_context, actingFor);
}

QString StockRepository::receiveStock(int64_t deltaMilli, const QString& expiryDate,
    const std::optional<QString>& lotNumber, const std::optional<QString>& note, const QString& productId,
    const std::optional<QString>& userId, const std::optional<Actor>& actingFor)
{
    if (deltaMilli <= 0)
        throw ArgumentError(QStringLiteral("deltaMilli"), QString::number(deltaMilli), QStringLiteral("muss > 0 sein"));
    requireCatalogWrite(m_context, actingFor);
    return m_context.db().transaction([&] {
        const QDateTime now = m_context.now();
        // The lot is found or created in the same transaction as the movement, so a failed insert
        // leaves no empty lot behind.
        const QString lotId = lotForReceipt(m_context, lotsOf(productId), productId, expiryDate, lotNumber, now);
        return insertMovement(m_context,
            { .deltaMilli = deltaMilli,
                .productId = productId,
                .typeKey = QStringLiteral("PURCHASE"),
                .userId = authorOf(m_context, userId, actingFor),
                .lotId = lotId,
                .note = note },
            now);
    });
}

QString StockRepository::writeOffLot(
    const QString& lotId, int64_t qtyMilli, const std::optional<QString>& userId, const std::optional<Actor>& actingFor)
{
    requireCatalogWrite(m_context, actingFor);
    AppDatabase& app = m_context.app();
    return app.db().transaction([&] {
        const StockLotRow lot = requireLot(app, lotId);
        const int64_t remainder = lotRemainderMilli(lotsOf(lot.productId), lot.id);
        // From one thousandth up to all that the lot holds: with a remainder of 1500, 1500 passes
        // and 1501 is refused. A lot with nothing left, or a deleted one, refuses any quantity.
        if (qtyMilli < 1 || qtyMilli > remainder)
            throw ArgumentError(QStringLiteral("qtyMilli"), QString::number(qtyMilli),
                QStringLiteral("höchstens ") + QString::number(remainder));
        const QDateTime now = m_context.now();
        // The movement carries the lot's own cost and currency, so the value of the loss stays
        // readable from the movement itself.
        return insertMovement(m_context,
            { .deltaMilli = -qtyMilli,
                .productId = lot.productId,
                .typeKey = QStringLiteral("EXPIRED"),
                .userId = authorOf(m_context, userId, actingFor),
                .lotId = lot.id,
                .unitCostMinor = lot.costMinor,
                .currencyCode = lot.currencyCode },
            now);
    });
}

void StockRepository::deleteLot(
    const QString& lotId, const std::optional<QString>& userId, const std::optional<Actor>& actingFor)
{
    requireCatalogWrite(m_context, actingFor);
    AppDatabase& app = m_context.app();
    app.db().transaction([&] {
        const std::vector<StockLotRow> rows
            = selectRows(app.db(), app.stockLots(), QStringLiteral("WHERE \"id\" = ? LIMIT 1"), { lotId });
        // An unknown lot and one already deleted both end quietly, so a repeated call moves no
        // stock a second time.
        if (rows.empty() || rows.front().deletedAt)
            return;
        const StockLotRow& lot = rows.front();
        const QDateTime now = m_context.now();
        // The remainder must be read before the deletion time is set, because the replay sees live
        // lots only and would give 0 afterwards.
        const int64_t remainder = lotRemainderMilli(lotsOf(lot.productId), lot.id);
        if (remainder > 0) {
            // What is left stays in the product's stock without a lot. A remainder of 2000 gives
            // -2000 on the lot and +2000 without one, so the total does not change.
            const MovementDraft out { .deltaMilli = -remainder,
                .productId = lot.productId,
                .typeKey = QStringLiteral("TRANSFER"),
                .userId = authorOf(m_context, userId, actingFor),
                .lotId = lot.id,
                .note = QStringLiteral("lotRemoved"),
                .refId = lot.id,
                .refType = QStringLiteral("lotRemove") };
            insertMovement(m_context, out, now);
            // The second half keeps the type, note and reference of the first, so the two can be
            // recognised as a pair. They also share one instant, which leaves their order to the
            // order of insertion.
            MovementDraft back = out;
            back.deltaMilli = remainder;
            back.lotId = std::nullopt;
            insertMovement(m_context, back, now);
        }
        StockLotsCompanion deleted;
        deleted.deletedAt = std::optional<QDateTime>(now);
        deleted.updatedAt = std::optional<QDateTime>(now);
        // The row stays in the table with its deletion time, so movements that name the lot still
        // point to an existing row.
        update(app.db(), app.stockLots(), deleted, QStringLiteral("\"id\" = ?"), { lot.id });
        m_context.mark(kLotKind, lot.id, now);
    });
}

// Writes no movement, so the product's total stays the same. A new expiry date still matters for
// quantities: the next replay applies it to all the movements it folds, which can shift stock
// among the product's lots.
void StockRepository::updateLot(const QString& lotId, const std::optional<QString>& expiryDate,
    const std::optional<QString>& lotNumber, const std::optional<Actor>& actingFor)
{
    requireCatalogWrite(m_context, actingFor);
    AppDatabase& app = m_context.app();
    app.db().transaction([&] {
        const QDateTime now = m_context.now();
        StockLotsCompanion row;
        row.expiryDate = expiryDate;
        row.lotNumber = blankToNull(lotNumber);
        row.updatedAt = std::optional<QDateTime>(now);
        update(app.db(), app.stockLots(), row, QStringLiteral("\"id\" = ?"), { lotId });
        m_context.mark(kLotKind, lotId, now);
    });
}

// Puts stock that no lot covers into a lot and leaves the product's total as it is. The answer is
// the id of the lot, not of a movement.
QString StockRepository::assignLot(const QString& expiryDate, const std::optional<QString>& lotNumber,
    const QString& productId, int64_t qtyMilli, const std::optional<QString>& userId,
    const std::optional<Actor>& actingFor)
{
    requireCatalogWrite(m_context, actingFor);
    return m_context.db().transaction([&] {
        const std::optional<ProductLots> lots = lotsOf(productId);
        // With 10000 in stock and 6000 of it in lots, up to 4000 can be assigned. A product
        // without live lots is absent from the replay, so its whole stock is available.
        const int64_t available
            = lots ? static_cast<int64_t>(std::round(lots->undated() * 1000.0)) : stockMilliOf(productId);
        if (qtyMilli <= 0 || qtyMilli > available)
            throw ArgumentError(QStringLiteral("qtyMilli"), QString::number(qtyMilli),
                QStringLiteral("höchstens ") + QString::number(available));
        const QDateTime now = m_context.now();
        // The lot has to exist before the movements, as both refer to its id.
        const QString lotId = lotForReceipt(m_context, lots, productId, expiryDate, lotNumber, now);
        const MovementDraft out { .deltaMilli = -qtyMilli,
            .productId = productId,
            .typeKey = QStringLiteral("TRANSFER"),
            .userId = authorOf(m_context, userId, actingFor),
            .note = QStringLiteral("lotAssigned"),
            .refId = lotId,
            .refType = QStringLiteral("lotAssign") };
        // The half without a lot goes in first and the half for the lot second. Both carry the
        // same time, and the replay then follows the order of insertion, so swapping the two
        // inserts would change what it computes.
        insertMovement(m_context, out, now);
        MovementDraft in = out;
        in.deltaMilli = qtyMilli;
        in.lotId = lotId;
        insertMovement(m_context, in, now);
        return lotId;
    });
}

Watch<std::vector<StockMovementRow>> StockRepository::watchLocalMovements(
    const QString& productId, WatchListener<std::vector<StockMovementRow>> listener)
{
    AppDatabase& app = m_context.app();
    // Newest first, with the id deciding between equal times. This is an order for display; the
    // replay breaks such ties by insertion instead.
    return watchRows(app.db(), app.stockMovements(),
        QStringLiteral("WHERE \"product_id\" = ? ORDER BY \"created_at\" DESC, \"id\" DESC"), { productId },
        std::move(listener));
}

} // namespace tarlex
