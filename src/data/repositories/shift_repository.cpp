/*
 * Opens and closes cashier shifts and reads back what went through their drawers: payments, debts
 * paid, cash handed out, expenses and refunds. Each write runs in one transaction that checks the
 * actor's right first, then the state of the shift, and marks the shift for sync last. The reads
 * are free functions that take a database and its tables, and the repository's methods pass its
 * own to them. The last two functions turn loaded orders into the plain payment and order values
 * of a shift's figures.
 */
#include "data/repositories/shift_repository.h"

#include "core/ids.h"
#include "data/db/table_access.h"
#include "data/repositories/order_repository.h"
#include "data/sync/kv_keys.h"

#include <QTimeZone>

namespace tarlex {

namespace {

const QString kOpen = QStringLiteral("open");
// Without a terminal the member's shifts of every device meet here: the ones another device
// opened (marked when pulled) are that device's drawer. Binds the mark's prefix.
const QString kOpenedHere
    = QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM \"kv\" WHERE \"kv\".\"key\" = ? || \"cashier_shifts\".\"id\")");

// NULL and a value of another type both give nothing, which lets the callers choose their own
// fallback.
std::optional<QString> textOrNull(const SqlValue& value)
{
    if (const QString* text = std::get_if<QString>(&value))
        return *text;
    return std::nullopt;
}

// As lenient as textOrNull: a NULL or a value that is no integer counts as 0 and doesn't stop the
// read.
int64_t integerOf(const SqlValue& value)
{
    const int64_t* number = std::get_if<int64_t>(&value);
    return number ? *number : 0;
}

// Takes the connection and the tables as arguments so that the free read functions and the
// repository share one lookup.
std::optional<ShiftRow> shiftOn(Database& db, const SchemaTables& tables, const QString& shiftId)
{
    std::vector<ShiftRow> rows
        = selectRows(db, tables.cashierShifts(), QStringLiteral("WHERE \"id\" = ? LIMIT 1"), { shiftId });
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

// Reads the ledger entries of one type that refer to the shift, oldest first. Entries that refer
// to something else, such as the CHARGE of a sale on credit with its order, never come up here.
std::vector<DrawerDebtPayment> drawerLedger(Database& db, const QString& shiftId, const QString& typeKey, bool negate)
{
    std::vector<DrawerDebtPayment> out;
    for (const ResultRow& row :
        db.select(QStringLiteral(
                      "SELECT \"method_key\", \"currency_code\", \"amount_minor\" FROM \"customer_ledger_entries\" "
                      "WHERE \"type_key\" = ? AND \"ref_type\" = 'shift' AND \"ref_id\" = ? "
                      "ORDER BY \"created_at\" ASC, rowid ASC"),
            { typeKey, shiftId })) {
        const std::vector<SqlValue>& v = row.values();
        const int64_t amount = integerOf(v[2]);
        // An entry without a method is taken as cash. With negate, a stored payment of -2500 comes
        // out as 2500 received.
        out.push_back(DrawerDebtPayment { .methodKey = textOrNull(v[0]).value_or(QStringLiteral("cash")),
            .currencyCode = textOrNull(v[1]).value_or(QString()),
            .amountMinor = negate ? -amount : amount });
    }
    return out;
}

} // namespace

std::vector<std::pair<QString, int64_t>> ShiftDetail::openingByCurrency() const
{
    std::vector<std::pair<QString, int64_t>> out;
    for (const ShiftCountRow& count : counts)
        out.emplace_back(count.currencyCode, count.openingMinor);
    return out;
}

ShiftRepository::ShiftRepository(AppDatabase& database, AppClock* clock, const SessionActor* session)
    : m_context(database, clock, session)
{
}

// The terminal decides when there is one, and the user is then ignored. Without a terminal it is
// the user's shift, and without either any open shift, in both cases leaving out those marked as
// opened on another device.
std::optional<ShiftRow> ShiftRepository::currentOpenShift(
    const std::optional<QString>& terminalId, const std::optional<QString>& userId)
{
    AppDatabase& app = m_context.app();
    std::vector<ShiftRow> rows;
    // Should several shifts be open, the one opened last wins, and the later row wins between
    // equal opening times.
    const QString order = QStringLiteral(" ORDER BY \"opened_at\" DESC, rowid DESC LIMIT 1");
    const QString elsewhere = QLatin1String(KvKeys::kShiftElsewherePrefix);
    if (terminalId)
        rows = selectRows(app.db(), app.cashierShifts(),
            QStringLiteral("WHERE \"status_key\" = 'open' AND \"terminal_id\" = ?") + order, { *terminalId });
    else if (userId)
        rows = selectRows(app.db(), app.cashierShifts(),
            QStringLiteral("WHERE \"status_key\" = 'open' AND \"user_id\" = ?") + kOpenedHere + order,
            { *userId, elsewhere });
    else
        rows = selectRows(app.db(), app.cashierShifts(),
            QStringLiteral("WHERE \"status_key\" = 'open'") + kOpenedHere + order, { elsewhere });
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

Watch<std::optional<ShiftRow>> ShiftRepository::watchCurrentOpenShift(const std::optional<QString>& terminalId,
    const std::optional<QString>& userId, WatchListener<std::optional<ShiftRow>> listener)
{
    // The query captures the repository by pointer, so the repository must outlive the watch. It
    // runs again when cashier_shifts changes.
    return std::make_unique<WatchedQuery<std::optional<ShiftRow>>>(
        m_context.db(), TableSet { QStringLiteral("cashier_shifts") },
        [this, terminalId, userId] { return currentOpenShift(terminalId, userId); }, std::move(listener));
}

// Returns the actor as the context resolves it. The callers must do their later checks on this
// result and not on the actor they were given.
Actor ShiftRepository::requireAccess(const Actor& actor)
{
    const Actor acting = m_context.acting(actor);
    if (checkAccess(m_context.app(), acting, QStringLiteral("shift.own.open_close")) != Access::allowed)
        throw ShiftException(kForbidden);
    return acting;
}

QString ShiftRepository::openShift(const std::vector<std::pair<QString, int64_t>>& openingCash,
    const std::optional<QString>& terminalId, const QString& userId)
{
    return openShift(openingCash, terminalId, userId, m_context.sessionActor());
}

// Returns the id of the open shift, either a new one or the one already there. Everything from the
// right to the sync mark shares one transaction, so a refusal or a failed insert leaves no
// half-opened shift.
QString ShiftRepository::openShift(const std::vector<std::pair<QString, int64_t>>& openingCash,
    const std::optional<QString>& terminalId, const QString& userId, const Actor& actor)
{
    AppDatabase& app = m_context.app();
    return app.db().transaction([&] {
        const Actor acting = requireAccess(actor);
        // A member opens its own shift: a drawer opened in another's name would count cash
        // under someone who never saw it.
        if (!acting.isSystem() && acting.userId() != userId)
            throw ShiftException(kForbidden);
        const StoreRow store = requireStore(app);
        // Two quick taps on "open" must not leave two open shifts on one drawer: the check and
        // the insert share the transaction.
        const std::vector<ShiftRow> open = terminalId
            ? selectRows(app.db(), app.cashierShifts(),
                QStringLiteral("WHERE \"status_key\" = 'open' AND \"terminal_id\" = ? "
                               "ORDER BY \"opened_at\" DESC, rowid DESC LIMIT 1"),
                { *terminalId })
            : selectRows(app.db(), app.cashierShifts(),
                QStringLiteral("WHERE \"status_key\" = 'open' AND \"terminal_id\" IS NULL AND \"user_id\" = ?")
                    + kOpenedHere + QStringLiteral(" ORDER BY \"opened_at\" DESC, rowid DESC LIMIT 1"),
                { userId, QLatin1String(KvKeys::kShiftElsewherePrefix) });
        // The open shift is handed back unchanged: the new opening cash isn't written and nothing
        // is marked. On a terminal this may be another member's shift, since only the terminal is
        // compared.
        if (!open.empty())
            return open.front().id;

        // One reading of the clock serves as opening time and as time of the sync mark, so the two
        // can't differ.
        const QDateTime now = m_context.now();
        const QString id = newId(m_context.clock());
        CashierShiftsCompanion shift = CashierShiftsCompanion::insert(id, store.id, userId, now);
        shift.terminalId = terminalId;
        shift.statusKey = kOpen;
        shift.notes = std::optional<QString>();
        insert(app.db(), app.cashierShifts(), shift);
        // One row for each currency. Shift and currency together are unique, which the upsert in
        // closeShift relies on, so a currency may be listed only once.
        for (const auto& [currency, amount] : openingCash) {
            ShiftCashCountsCompanion count = ShiftCashCountsCompanion::insert(id, currency);
            count.openingMinor = amount;
            insert(app.db(), app.shiftCashCounts(), count);
        }
        // The mark names the shift alone; the cash counts get none of their own. It comes after
        // the inserts, once the shift and its counts are complete.
        m_context.mark(SyncKind::cashierShifts, id, now);
        return id;
    });
}

void ShiftRepository::closeShift(
    const QString& shiftId, const std::vector<ShiftCloseCount>& counts, const std::optional<QString>& notes)
{
    closeShift(shiftId, counts, notes, m_context.sessionActor());
}

// Closes an open shift and stores the counted cash in the same transaction. The expected amounts
// and variances are written as the caller worked them out and aren't computed again here.
void ShiftRepository::closeShift(const QString& shiftId, const std::vector<ShiftCloseCount>& counts,
    const std::optional<QString>& notes, const Actor& actor)
{
    AppDatabase& app = m_context.app();
    app.db().transaction([&] {
        const Actor acting = requireAccess(actor);
        const std::optional<ShiftRow> shift = shiftById(shiftId);
        if (!shift)
            throw StateError(QStringLiteral("Unbekannte Schicht ") + shiftId);
        // Another member's shift is closed by an owner or a manager only, as the close sheet
        // offers it; a cashier counts its own drawer.
        if (!acting.isSystem() && acting.userId() != shift->userId) {
            // An actor without a user id finds no active member and is refused, just like a member
            // who has been deactivated.
            const std::optional<MemberRow> member = activeMember(app, acting.userId().value_or(QString()));
            if (!member || member->roleKey == QStringLiteral("CASHIER"))
                throw ShiftException(kForbidden);
        }
        // Closing is final: a second close would otherwise overwrite the closing time and the
        // counts of the first.
        if (shift->statusKey != kOpen)
            throw StateError(QStringLiteral("Schicht ") + shiftId + QStringLiteral(" ist schon geschlossen"));
        // A clock set back must not close the shift before it opened or before its last sale.
        QDateTime now = std::max(m_context.now(), shift->openedAt);
        // MAX without GROUP BY returns one row even when the shift has no orders. Its value is
        // then NULL, so at(0) exists and the time below stays as it is.
        const std::vector<ResultRow> lastSale = app.db().select(
            QStringLiteral("SELECT MAX(\"created_at\") FROM \"orders\" WHERE \"shift_id\" = ?"), { shiftId });
        // With the shift opened at 08:00, the last sale at 18:05 and the clock at 17:50, the shift
        // closes at 18:05.
        if (const int64_t* at = std::get_if<int64_t>(&lastSale.at(0).values().at(0)))
            now = std::max(now, QDateTime::fromMSecsSinceEpoch(*at, QTimeZone::utc()));
        CashierShiftsCompanion changes;
        changes.closedAt = std::optional<QDateTime>(now);
        changes.statusKey = QStringLiteral("closed");
        // Without new notes the column is left out of the update, so notes already stored are
        // kept.
        if (notes)
            changes.notes = notes;
        update(app.db(), app.cashierShifts(), changes, QStringLiteral("\"id\" = ?"), { shiftId });
        for (const ShiftCloseCount& count : counts) {
            // A currency counted at the opening already has its row, so only the three closing
            // figures are replaced and opening_minor stays. A currency first taken in during the
            // shift gets a new row. Currencies missing from the counts keep their rows untouched.
            app.db().execute(
                QStringLiteral(
                    "INSERT INTO \"shift_cash_counts\" (\"shift_id\", \"currency_code\", \"expected_minor\", "
                    "\"counted_minor\", \"variance_minor\") VALUES (?, ?, ?, ?, ?) "
                    "ON CONFLICT (\"shift_id\", \"currency_code\") DO UPDATE SET "
                    "\"expected_minor\" = excluded.\"expected_minor\", "
                    "\"counted_minor\" = excluded.\"counted_minor\", "
                    "\"variance_minor\" = excluded.\"variance_minor\""),
                { shiftId, count.currencyCode, count.expectedMinor, count.countedMinor, count.varianceMinor });
            // The upsert is raw SQL and not a call of the table helpers, so the written table is
            // named here by hand.
            app.db().markWritten(QStringLiteral("shift_cash_counts"));
        }
        // Uses the corrected time and not the clock's, so the mark agrees with closed_at.
        m_context.mark(SyncKind::cashierShifts, shiftId, now);
    });
}

std::optional<ShiftRow> ShiftRepository::shiftById(const QString& shiftId)
{
    return shiftOn(m_context.db(), m_context.app(), shiftId);
}

// From here on the methods only pass on the repository's connection and tables; the rules of each
// read stand at the free functions below.
std::optional<ShiftDetail> ShiftRepository::shiftDetail(const QString& shiftId)
{
    return readShiftDetail(m_context.db(), m_context.app(), shiftId);
}

std::vector<ShiftPaymentRow> ShiftRepository::paymentsForShift(const QString& shiftId)
{
    return readShiftPayments(m_context.db(), m_context.app(), shiftId);
}

std::vector<OrderDetail> ShiftRepository::ordersForShift(const QString& shiftId)
{
    return readShiftOrders(m_context.db(), m_context.app(), shiftId);
}

std::vector<DrawerDebtPayment> ShiftRepository::debtPaymentsForShift(const QString& shiftId)
{
    return readShiftDebtPayments(m_context.db(), shiftId);
}

std::vector<DrawerDebtPayment> ShiftRepository::cashOutsForShift(const QString& shiftId)
{
    return readShiftCashOuts(m_context.db(), shiftId);
}

std::vector<DrawerOutflow> ShiftRepository::expensesForShift(
    const QString& shiftId, const std::optional<QDateTime>& closedAt)
{
    return readShiftExpenses(m_context.db(), shiftId, closedAt);
}

std::vector<ShiftPayment> ShiftRepository::refundsForShift(
    const QString& shiftId, const std::optional<QString>& terminalId)
{
    return readShiftRefunds(m_context.db(), m_context.app(), shiftId, terminalId);
}

// An unknown shift gives nothing, while a known shift without cash counts gives a detail with an
// empty list.
std::optional<ShiftDetail> readShiftDetail(Database& db, const SchemaTables& tables, const QString& shiftId)
{
    std::optional<ShiftRow> shift = shiftOn(db, tables, shiftId);
    if (!shift)
        return std::nullopt;
    return ShiftDetail { .shift = std::move(*shift),
        .counts = selectRows(db, tables.shiftCashCounts(),
            QStringLiteral("WHERE \"shift_id\" = ? ORDER BY \"currency_code\" ASC"), { shiftId }) };
}

// Gives one row for each payment, so a bill paid half in cash and half by card appears twice with
// the same order. Voided orders are included, and drawerPaymentsOf drops them later.
std::vector<ShiftPaymentRow> readShiftPayments(Database& db, const SchemaTables& tables, const QString& shiftId)
{
    std::vector<ShiftPaymentRow> out;
    for (OrderDetail& detail : loadOrderDetails(db, tables,
             QStringLiteral("WHERE \"shift_id\" = ? ORDER BY \"created_at\" ASC, rowid ASC"), { shiftId })) {
        // The payment can be moved out, but the order has to be copied because the next payment of
        // the same bill needs it again.
        for (OrderPaymentRow& payment : detail.payments)
            out.push_back(ShiftPaymentRow { .payment = std::move(payment), .order = detail.order });
    }
    return out;
}

// Bills still open are left out because they aren't sales of the shift yet. Voided ones stay in,
// and shiftOrdersOf passes on when they were voided.
std::vector<OrderDetail> readShiftOrders(Database& db, const SchemaTables& tables, const QString& shiftId)
{
    return loadOrderDetails(db, tables,
        QStringLiteral(
            "WHERE \"shift_id\" = ? AND \"payment_status_key\" <> 'open' ORDER BY \"created_at\" ASC, rowid ASC"),
        { shiftId });
}

std::vector<DrawerDebtPayment> readShiftDebtPayments(Database& db, const QString& shiftId)
{
    // Payments are stored negative (they lower the debt); the drawer received them.
    return drawerLedger(db, shiftId, QStringLiteral("PAYMENT"), true);
}

// Unlike debt payments, these amounts keep their stored sign.
std::vector<DrawerDebtPayment> readShiftCashOuts(Database& db, const QString& shiftId)
{
    return drawerLedger(db, shiftId, QStringLiteral("CASH_OUT"), false);
}

// Reads what was paid out of the drawer for expenses. The caller supplies the closing time, and
// without one the shift is treated as still open.
std::vector<DrawerOutflow> readShiftExpenses(
    Database& db, const QString& shiftId, const std::optional<QDateTime>& closedAt)
{
    // Keeps the figures of a closed shift steady. For a shift closed at 22:00, an expense voided
    // at 23:00 still counts, as the cash was missing at the count, while one voided at 21:00
    // doesn't. For an open shift this is NULL and every voided expense drops out.
    const SqlValue closed = closedAt ? SqlValue(closedAt->toMSecsSinceEpoch()) : SqlValue();
    std::vector<DrawerOutflow> out;
    for (const ResultRow& row :
        db.select(QStringLiteral(
                      "SELECT \"currency_code\", \"amount_minor\" FROM \"expenses\" WHERE \"shift_id\" = ? "
                      "AND \"from_drawer\" = 1 AND (\"voided_at\" IS NULL OR (? IS NOT NULL AND \"voided_at\" > ?)) "
                      "ORDER BY \"created_at\" ASC, \"id\" ASC"),
            { shiftId, closed, closed })) {
        out.push_back(DrawerOutflow { .currencyCode = textOrNull(row.values()[0]).value_or(QString()),
            .amountMinor = integerOf(row.values()[1]) });
    }
    return out;
}

// Finds the payments of orders voided during this shift but sold outside it, as that money left
// this drawer without ever having come into it.
std::vector<ShiftPayment> readShiftRefunds(
    Database& db, const SchemaTables& tables, const QString& shiftId, const std::optional<QString>& terminalId)
{
    const std::optional<ShiftRow> shift = shiftOn(db, tables, shiftId);
    // The caller's terminal must be the shift's own, and two missing terminals count as equal. An
    // unknown shift gives an empty list, not an error.
    if (!shift || shift->terminalId != terminalId)
        return {};
    // Only voids made on this device, on the shift's terminal, took money out of this drawer;
    // voids pulled from other tills fall in the same hours but were paid from their drawers.
    const SqlValue closed = shift->closedAt ? SqlValue(shift->closedAt->toMSecsSinceEpoch()) : SqlValue();
    std::vector<ShiftPayment> out;
    // Orders of the shift itself are left out, because drawerPaymentsOf already drops their
    // payments and a refund would take them off twice. A sale of 2000 from the shift before,
    // voided now, does count. The kv key is joined from a prefix and the order's id, so
    // voidTerminalKey must keep the id at the end. For an open shift the upper time bound falls
    // away.
    for (const ResultRow& row : db.select(
             QStringLiteral("SELECT p.\"method_key\", p.\"currency_code\", p.\"amount_minor\", p.\"change_minor\", "
                            "p.\"change_currency_code\" FROM \"order_payments\" p "
                            "INNER JOIN \"orders\" o ON o.\"id\" = p.\"order_id\" "
                            "INNER JOIN \"order_voids\" v ON v.\"order_id\" = o.\"id\" "
                            "INNER JOIN \"kv\" k ON k.\"key\" = ? || o.\"id\" AND k.\"value\" = ? "
                            "WHERE v.\"voided_at\" >= ? AND (o.\"shift_id\" IS NULL OR o.\"shift_id\" <> ?) "
                            "AND (? IS NULL OR v.\"voided_at\" <= ?) "
                            "ORDER BY v.\"voided_at\" ASC, p.rowid ASC"),
             { OrderRepository::voidTerminalKey(QString()), shift->terminalId.value_or(QString()),
                 shift->openedAt.toMSecsSinceEpoch(), shiftId, closed, closed })) {
        const std::vector<SqlValue>& v = row.values();
        // Amounts stay positive as they were when paid, so whoever totals the drawer has to
        // subtract them. The change keeps its own currency, which may differ from that of the
        // payment.
        out.push_back(ShiftPayment { .methodKey = textOrNull(v[0]).value_or(QString()),
            .currencyCode = textOrNull(v[1]).value_or(QString()),
            .amountMinor = integerOf(v[2]),
            .changeMinor = integerOf(v[3]),
            .changeCurrencyCode = textOrNull(v[4]) });
    }
    return out;
}

// Reduces the rows of readShiftPayments to what stayed in the drawer.
std::vector<ShiftPayment> drawerPaymentsOf(const std::vector<ShiftPaymentRow>& rows)
{
    std::vector<ShiftPayment> out;
    out.reserve(rows.size());
    for (const ShiftPaymentRow& row : rows) {
        // Money from an order of this shift that was voided came in and went out again, so it is
        // left out here. readShiftRefunds leaves the same orders out for its part.
        if (row.order.voidedAt)
            continue;
        const OrderPaymentRow& p = row.payment;
        out.push_back(ShiftPayment { .methodKey = p.methodKey,
            .currencyCode = p.currencyCode,
            .amountMinor = p.amountMinor,
            .changeMinor = p.changeMinor,
            .changeCurrencyCode = p.changeCurrencyCode });
    }
    return out;
}

// Keeps every order it is given, voided ones too, in the order received, so that sales and voids
// can both be counted from one list.
std::vector<ShiftOrder> shiftOrdersOf(const std::vector<OrderDetail>& orders)
{
    std::vector<ShiftOrder> out;
    out.reserve(orders.size());
    for (const OrderDetail& detail : orders) {
        ShiftOrder order;
        order.totalMinor = detail.order.totalMinor;
        // The time is turned to UTC before it is written as text, so the strings don't depend on
        // the zone of the device. Without a void the field keeps its default.
        if (detail.order.voidedAt)
            order.voidedAtIso = detail.order.voidedAt->toUTC().toString(Qt::ISODateWithMs);
        // An order without payments is still passed on, with its total and an empty payment list.
        for (const OrderPaymentRow& p : detail.payments)
            order.payments.push_back(ShiftOrderPayment { .methodKey = p.methodKey,
                .amountMinor = p.amountMinor,
                .currencyCode = p.currencyCode,
                .changeMinor = p.changeMinor,
                .changeCurrencyCode = p.changeCurrencyCode });
        out.push_back(std::move(order));
    }
    return out;
}

} // namespace tarlex
