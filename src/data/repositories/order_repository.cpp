/*
 * Books confirmed sales, voids them again and reads an order back with its lines and payments.
 * Both createSale forms end in book, which checks the draft by itself, answers a repeated id from
 * the stored order, checks the rest against the database and only then writes the order, its
 * lines, payments, stock movements and debt. voidOrder keeps the order row, marks it voided and
 * adds opposite stock and ledger records through movement and ledger. Sale and void each run in
 * one transaction, so either all of their records exist or none.
 */
#include "data/repositories/order_repository.h"

#include "core/catalog/pack.h"
#include "core/ids.h"
#include "core/money/checked_math.h"
#include "core/rbac/permissions.h"
#include "core/sale/cart.h"
#include "data/db/kv_entry.h"
#include "data/db/table_access.h"
#include "data/db/table_rules/invoice_number.h"
#include "data/db/table_rules/order_vat_number.h"
#include "data/repositories/sale_checks.h"
#include "data/repositories/step_up_approvals.h"
#include "data/repositories/stock_lots.h"

#include <QStringList>

#include <algorithm>
#include <iterator>
#include <set>

namespace tarlex {

namespace {

const QString kTerminalId = QStringLiteral("terminalId");

void writeKv(AppDatabase& app, const QString& key, const QString& value)
{
    writeKvEntry(app.db(), key, value);
}

void notNegative(const char* name, int64_t value)
{
    if (value < 0)
        throw ArgumentError(
            QString::fromLatin1(name), QString::number(value), QStringLiteral("darf nicht negativ sein"));
}

// An absent amount passes; a present one is held to the same rule as the plain amounts.
void notNegative(const char* name, const std::optional<int64_t>& value)
{
    if (value)
        notNegative(name, *value);
}

// Everything that needs no database. A draft that would book nonsense is refused whole
// rather than written: an "open" order with no table would be in no list of the till.
void checkDraft(const SaleDraft& draft)
{
    if (draft.lines.empty())
        throw ArgumentError(QString(), QString(), QStringLiteral("Warenkorb ist leer"));
    // writeDebt reads the customer id without asking again whether there is one, so it relies on
    // this refusal.
    if (draft.debtMinor > 0 && !draft.customerId)
        throw ArgumentError(QString(), QString(), QStringLiteral("Verkauf auf Rechnung braucht einen Kunden"));
    // Zero passes in all of these. roundingMinor is not among them, so a draft may carry a
    // negative one.
    notNegative("subtotalMinor", draft.subtotalMinor);
    notNegative("totalMinor", draft.totalMinor);
    notNegative("discountMinor", draft.discountMinor);
    notNegative("taxMinor", draft.taxMinor);
    notNegative("debtMinor", draft.debtMinor);
    notNegative("codeDiscountMinor", draft.codeDiscountMinor);
    notNegative("serviceFeeMinor", draft.serviceFeeMinor);
    notNegative("serviceTaxMinor", draft.serviceTaxMinor);
    notNegative("secondaryTotalMinor", draft.secondaryTotalMinor);
    for (const SaleLineDraft& line : draft.lines) {
        notNegative("quantityMilli", line.quantityMilli);
        notNegative("unitPriceMinor", line.unitPriceMinor);
        notNegative("lines.subtotalMinor", line.subtotalMinor);
        notNegative("lines.discountMinor", line.discountMinor);
        notNegative("lines.taxMinor", line.taxMinor);
        notNegative("promoDiscountMinor", line.promoDiscountMinor);
        notNegative("costMinor", line.costMinor);
    }
    for (const SalePaymentDraft& payment : draft.payments) {
        notNegative("amountMinor", payment.amountMinor);
        notNegative("tenderedMinor", payment.tenderedMinor);
        notNegative("changeMinor", payment.changeMinor);
    }
    // A debt equal to the total passes: 5000 owed on a total of 5000 is a sale wholly on credit,
    // while 5001 is refused.
    if (draft.debtMinor > draft.totalMinor)
        throw ArgumentError(QStringLiteral("debtMinor"), QString::number(draft.debtMinor),
            QStringLiteral("Schuld über dem Gesamtbetrag"));
    if (draft.paymentStatusKey == QStringLiteral("paid") && draft.debtMinor > 0)
        throw ArgumentError(
            QStringLiteral("paymentStatusKey"), draft.paymentStatusKey, QStringLiteral("Bezahlt mit offener Schuld"));
    if (draft.paymentStatusKey == QStringLiteral("open"))
        throw ArgumentError(
            QStringLiteral("paymentStatusKey"), draft.paymentStatusKey, QStringLiteral("Ein Verkauf ist nie offen"));
}

} // namespace

// The base class is initialised before the member, so the message is built while the vector is
// still whole; the move into m_productIds comes after it.
UnknownProductsException::UnknownProductsException(std::vector<QString> productIds)
    : TarlexError(QStringLiteral("UnknownProductsException([")
        + QStringList(productIds.begin(), productIds.end()).join(QStringLiteral(", ")) + QStringLiteral("])"))
    , m_productIds(std::move(productIds))
{
}

OrderRepository::OrderRepository(AppDatabase& database, AppClock* clock, const SessionActor* session)
    : m_context(database, clock, session)
{
}

SaleResult OrderRepository::createSale(const SaleDraft& draft)
{
    return book(draft, m_context.sessionActor());
}

SaleResult OrderRepository::createSale(const SaleDraft& draft, const Actor& actor)
{
    return book(draft, m_context.acting(actor));
}

namespace {

// Reduces each line to the four figures that requireTotalsOfLines compares with the order's
// amounts. The line subtotals are not handed over, because requireLineAmounts has already tied
// them to gross and discount.
std::vector<BookedLine> bookedLinesOf(const SaleDraft& draft)
{
    std::vector<BookedLine> lines;
    for (const SaleLineDraft& line : draft.lines) {
        lines.push_back(BookedLine { .unitPriceMinor = line.unitPriceMinor,
            .quantityMilli = line.quantityMilli,
            .discountMinor = line.discountMinor,
            .taxMinor = line.taxMinor });
    }
    return lines;
}

// Each line's own amount as the cart gives it: its gross minus its discount, never below 0,
// and a discount of at most the gross.
void requireLineAmounts(const SaleDraft& draft)
{
    for (const SaleLineDraft& line : draft.lines) {
        CartLine priced;
        priced.unitPriceMinor = line.unitPriceMinor;
        // Quantities are stored in thousandths and the cart counts in units: 1500 becomes 1.5. At
        // a unit price of 200 the gross is 300, and with a discount of 50 the line has to state a
        // subtotal of exactly 250.
        priced.quantity = static_cast<double>(line.quantityMilli) / 1000.0;
        const int64_t gross = lineGross(priced);
        // Tested before the subtotal, so the difference taken below cannot fall under 0.
        if (line.discountMinor > gross)
            throw ArgumentError(QStringLiteral("lines.discountMinor"), QString::number(line.discountMinor),
                QStringLiteral("über dem Zeilenbetrag"));
        if (line.subtotalMinor != gross - line.discountMinor)
            throw ArgumentError(QStringLiteral("lines.subtotalMinor"), QString::number(line.subtotalMinor),
                QStringLiteral("passt nicht zu Menge, Preis und Rabatt"));
    }
}

} // namespace

SaleResult OrderRepository::book(const SaleDraft& given, const Actor& actor)
{
    // Both checks read nothing but the draft and run before the transaction opens. A malformed
    // draft is therefore refused even when its id was booked before.
    checkDraft(given);
    requireLineAmounts(given);
    // The member signed in sells and is recorded as the cashier; whom the draft names plays no
    // part, so its discount policy and credit rights are that member's own.
    SaleDraft draft = given;
    // A system actor keeps the cashier named in the draft and skips both this access check and
    // checkSaleApprovals further down.
    if (!actor.isSystem()) {
        if (checkAccess(m_context.app(), actor, QStringLiteral("pos.checkout")) != Access::allowed)
            throw OrderException(kForbidden);
        draft.cashierId = actor.userId().value_or(QString());
    }
    AppDatabase& app = m_context.app();
    // The lookup of the id, the drawing of the invoice number and all the writes share this
    // transaction. An exception from any step undoes the ones before it, so no order is left
    // without its lines or its stock movements.
    return app.db().transaction([&]() -> SaleResult {
        // A sale sent again (its reply was lost) is answered with what was booked.
        const std::vector<OrderRow> existing
            = selectRows(app.db(), app.orders(), QStringLiteral("WHERE \"id\" = ? LIMIT 1"), { draft.id });
        // The id alone decides: the stored invoice number is returned even if the draft now
        // differs in other fields. This stands before the store, product and total checks, so that
        // a change made since the first booking cannot refuse a sale that already exists.
        if (!existing.empty())
            return SaleResult {
                .orderId = draft.id, .invoiceNumber = existing.front().invoiceNumber, .replayed = true
            };

        const StoreRow store = requireStore(app);
        requireKnownProducts(app.db(), draft.lines, store.id);
        // The code discount counts only when the draft names a promotion code. writeOrder applies
        // the same condition, so the amounts checked here are the amounts stored; change both
        // together.
        requireTotalsOfLines(bookedLinesOf(draft),
            BookedAmounts { .subtotalMinor = draft.subtotalMinor,
                .discountMinor = draft.discountMinor,
                .codeDiscountMinor = draft.promotionCodeId ? draft.codeDiscountMinor : 0,
                .taxMinor = draft.taxMinor,
                .serviceFeeMinor = draft.serviceFeeMinor,
                .serviceTaxMinor = draft.serviceTaxMinor,
                .totalMinor = draft.totalMinor },
            store.taxInclusive);
        // One stamp serves the order, its stock movements, the debt and the sync mark. It comes
        // from saleStamp and not straight from the clock, so the steps below must use `now` and
        // not ask the clock again.
        const QDateTime now = saleStamp(app, m_context.now(), store.id, draft.shiftId, draft.deviceId);
        if (!actor.isSystem())
            checkSaleApprovals(app, store, draft, now.toMSecsSinceEpoch(), m_approvals.get());
        const QString invoice = drawInvoiceNumber(app.db(), store.invoicePrefix);

        writeOrder(draft, store, invoice, now);
        writeLines(draft);
        writePayments(draft);
        writeStockMovements(draft, store, now);
        writeDebt(draft, store, now);
        // This one mark covers the order with its lines and payments, which get none of their own
        // here. Stock movements are marked one by one in movement.
        m_context.mark(SyncKind::orders, draft.id, now);
        return SaleResult { .orderId = draft.id, .invoiceNumber = invoice, .replayed = false };
    });
}

void OrderRepository::writeOrder(
    const SaleDraft& draft, const StoreRow& store, const QString& invoice, const QDateTime& now)
{
    AppDatabase& app = m_context.app();
    std::vector<int64_t> lineTaxBps;
    for (const SaleLineDraft& line : draft.lines)
        lineTaxBps.push_back(line.taxBp);

    OrdersCompanion order
        = OrdersCompanion::insert(draft.id, store.id, invoice, draft.cashierId, draft.currencyCode, now, now);
    order.shiftId = draft.shiftId;
    order.terminalId = draft.terminalId;
    order.customerId = draft.customerId;
    order.tableId = std::optional<QString>();
    putDraftAmounts(order, draft);
    order.channelKey = draft.channelKey;
    order.originDeviceId = draft.deviceId;
    order.discountApprovedByUserId = draft.discountApprovedByUserId;
    // Worked out at booking from the order's tax, the rates of its lines and the store's number,
    // then stored with the order. A later change of the store's number leaves this order as it
    // was.
    order.vatNumber = frozenVatNumber(draft.taxMinor, lineTaxBps, store.vatNumber);
    // A sale is settled at the moment it is created, also when part of it is owed. voidOrder
    // relies on the two stamps to keep a void from being dated before its sale.
    order.settledAt = std::optional<QDateTime>(now);
    order.serviceFeeBp = draft.serviceFeeBp;
    order.serviceFeeMinor = draft.serviceFeeMinor;
    order.serviceTaxBp = draft.serviceTaxBp;
    order.serviceTaxMinor = draft.serviceTaxMinor;
    order.fulfillment = draft.fulfillment;
    order.promotionCodeId = draft.promotionCodeId;
    // Without a promotion code neither the coupon text nor its discount is stored: a draft with a
    // codeDiscountMinor of 300 and no promotionCodeId is booked with 0, the same figure book used
    // when it compared the totals.
    order.couponCode = draft.promotionCodeId ? draft.couponCode : std::nullopt;
    order.codeDiscountMinor = draft.promotionCodeId ? draft.codeDiscountMinor : 0;
    insert(app.db(), app.orders(), order);
}

void OrderRepository::writeLines(const SaleDraft& draft)
{
    AppDatabase& app = m_context.app();
    // Numbers the lines from 0 in the order of the draft. Reading an order and voiding it both
    // sort by this number.
    int64_t sortOrder = 0;
    for (const SaleLineDraft& line : draft.lines)
        insert(app.db(), app.orderItems(), orderItemOf(line, draft.id, sortOrder++));
}

void OrderRepository::writePayments(const SaleDraft& draft)
{
    AppDatabase& app = m_context.app();
    // Payment ids are made fresh, not taken from the draft. A repeated sale still adds no second
    // set, because book answers it before reaching this step.
    for (const SalePaymentDraft& payment : draft.payments)
        insert(app.db(), app.orderPayments(), orderPaymentOf(payment, newId(m_context.clock()), draft.id));
}

void OrderRepository::writeStockMovements(const SaleDraft& draft, const StoreRow& store, const QDateTime& now)
{
    for (const SaleLineDraft& line : draft.lines) {
        // A custom amount line has no product to take from stock, and a quantity of 0 moves
        // nothing.
        if (!line.productId || line.quantityMilli == 0)
            continue;
        // Stock counts single pieces while the line counts packs: two packs of six (quantityMilli
        // 2000, packQty 6) are 12000 thousandths, booked as -12000. Without an id here, movement
        // makes a new one.
        movement(Movement { .deltaMilli = checkedNeg(stockMilliOf(line.quantityMilli, line.packQty)),
                     .lotId = std::nullopt,
                     .productId = *line.productId,
                     .refId = draft.id,
                     .refType = QStringLiteral("order"),
                     .storeId = store.id,
                     .typeKey = QStringLiteral("SALE"),
                     .userId = draft.cashierId,
                     .id = std::nullopt },
            now);
    }
}

// The debt of a sale on credit, in a currency the device knows, owed by a customer who is not
// deleted.
void OrderRepository::writeDebt(const SaleDraft& draft, const StoreRow& store, const QDateTime& now)
{
    if (draft.debtMinor <= 0)
        return;
    AppDatabase& app = m_context.app();
    const bool knownCurrency
        = !selectRows(app.db(), app.currencies(), QStringLiteral("WHERE \"code\" = ? LIMIT 1"), { draft.currencyCode })
               .empty();
    // By now the order, its lines, payments and stock movements are written. Throwing from here,
    // or for a missing customer below, undoes them all, which works only because book calls this
    // inside its transaction.
    if (!knownCurrency)
        throw StateError(QStringLiteral("Unbekannte Währung ") + draft.currencyCode);
    const bool liveCustomer = !selectRows(app.db(), app.customers(),
        QStringLiteral("WHERE \"id\" = ? AND \"deleted_at\" IS NULL LIMIT 1"), { *draft.customerId })
                                   .empty();
    if (!liveCustomer)
        throw StateError(QStringLiteral("Unbekannter Kunde ") + *draft.customerId);
    bookSaleDebt(m_context,
        SaleDebt { .orderId = draft.id,
            .storeId = store.id,
            .customerId = *draft.customerId,
            .currencyCode = draft.currencyCode,
            .amountMinor = draft.debtMinor,
            .rateMicros = draft.rateMicros,
            .cashierId = draft.cashierId },
        now);
}

// Writes one stock movement and marks it for sync. When the caller gives an id that is already
// stored, the call ends without a write or a mark, so a return under a derived id is never booked
// twice. Without a given id a new one is made and no lookup is needed.
void OrderRepository::movement(const Movement& m, const QDateTime& at)
{
    AppDatabase& app = m_context.app();
    const QString id = m.id.value_or(newId(m_context.clock()));
    if (m.id && !selectRows(app.db(), app.stockMovements(), QStringLiteral("WHERE \"id\" = ? LIMIT 1"), { id }).empty())
        return;
    StockMovementsCompanion row
        = StockMovementsCompanion::insert(id, m.storeId, m.productId, m.typeKey, m.deltaMilli, at);
    row.lotId = m.lotId;
    row.refType = std::optional<QString>(m.refType);
    row.refId = std::optional<QString>(m.refId);
    row.userId = m.userId;
    insert(app.db(), app.stockMovements(), row);
    m_context.mark(SyncKind::stockMovements, id, at);
}

// Follows the same rule for ids as movement: a given id that is already stored ends the call
// without a write or a mark, which keeps a reversal from being applied to the customer's account
// twice.
void OrderRepository::ledger(const LedgerEntry& e, const QDateTime& at)
{
    AppDatabase& app = m_context.app();
    const QString id = e.id.value_or(newId(m_context.clock()));
    if (e.id
        && !selectRows(app.db(), app.customerLedgerEntries(), QStringLiteral("WHERE \"id\" = ? LIMIT 1"), { id })
                .empty())
        return;
    CustomerLedgerEntriesCompanion row = CustomerLedgerEntriesCompanion::insert(
        id, e.storeId, e.customerId, e.typeKey, e.currencyCode, e.amountMinor, at);
    row.rateMicros = e.rateMicros;
    row.methodKey = std::optional<QString>();
    row.refType = std::optional<QString>(e.refType);
    row.refId = std::optional<QString>(e.refId);
    row.userId = e.userId;
    row.note = e.note;
    insert(app.db(), app.customerLedgerEntries(), row);
    m_context.mark(SyncKind::customerLedgerEntries, id, at);
}

// Everything that enters the id must be equal on each device, so it is built from the order, the
// line and the time of sale; the time of the void, the acting member and the reason stay out.
// Order "o1" with line "i1" gives the name "void-return/o1/i1". Changing this text changes the
// ids, and a return booked under the old form would no longer be recognised.
QString OrderRepository::voidReturnId(const QString& orderId, const QString& itemId, int64_t soldAtMillis)
{
    return derivedId(soldAtMillis, QStringLiteral("void-return/") + orderId + QLatin1Char('/') + itemId);
}

// The lot joins the name because one line can go back to several lots, and each of those returns
// needs an id of its own. The shorter voidReturnId stays free for the part that goes back without
// a lot.
QString OrderRepository::voidLotReturnId(
    const QString& orderId, const QString& itemId, const QString& lotId, int64_t soldAtMillis)
{
    return derivedId(
        soldAtMillis, QStringLiteral("void-return/") + orderId + QLatin1Char('/') + itemId + QLatin1Char('/') + lotId);
}

// One reversal exists per order and currency, matching the sums voidOrder builds, so the currency
// is enough to tell them apart.
QString OrderRepository::voidReversalId(const QString& orderId, const QString& currencyCode, int64_t soldAtMillis)
{
    return derivedId(soldAtMillis, QStringLiteral("void-reversal/") + orderId + QLatin1Char('/') + currencyCode);
}

// The settings key under which voidOrder keeps the terminal that voided this order.
QString OrderRepository::voidTerminalKey(const QString& orderId)
{
    return QStringLiteral("orders.voidTerminal.") + orderId;
}

// Returns true when this call voided the order and false when it was voided already. An unknown
// order, an open table bill, a missing right or a missing approval ends in an exception and leaves
// nothing written.
bool OrderRepository::voidOrder(
    const QString& orderId, const std::optional<QString>& approvedByUserId, const QString& reason)
{
    AppDatabase& app = m_context.app();
    // The member signed in now, read once: who the caller thinks voids plays no part.
    const Actor actor = m_context.sessionActor();
    return app.db().transaction([&] {
        if (checkAccess(app, actor, QStringLiteral("order.void")) != Access::allowed)
            throw OrderException(kForbidden);
        const QString actingUserId = actor.userId().value_or(QString());
        const std::vector<OrderRow> orders
            = selectRows(app.db(), app.orders(), QStringLiteral("WHERE \"id\" = ? LIMIT 1"), { orderId });
        if (orders.empty())
            throw StateError(QStringLiteral("Unbekannte Bestellung ") + orderId);
        const OrderRow& order = orders.front();
        // Stands before checkVoidApproval, so a repeated void is answered without asking for an
        // approval and without writing anything.
        if (order.voidedAt)
            return false;
        if (order.paymentStatusKey == QStringLiteral("open"))
            throw StateError(QStringLiteral("Offene Tischrechnung ") + orderId + QStringLiteral(" — erst kassieren"));
        checkVoidApproval(actingUserId, approvedByUserId);

        // Never before the sale it voids, whatever the clock says now.
        const QDateTime now = std::max({ m_context.now(), order.createdAt, order.settledAt.value_or(order.createdAt) });
        OrderVoidsCompanion voidRow = OrderVoidsCompanion::insert(orderId, now, actingUserId, reason);
        voidRow.stepUpByUserId = approvedByUserId;
        insert(app.db(), app.orderVoids(), voidRow);

        // The order keeps its amounts as sold. Its stock and debt are undone by new records
        // further down, not by changing old ones.
        OrdersCompanion changes;
        changes.voidedAt = std::optional<QDateTime>(now);
        changes.voidedByUserId = std::optional<QString>(actingUserId);
        changes.voidReason = std::optional<QString>(reason);
        changes.stepUpByUserId = approvedByUserId;
        changes.updatedAt = now;
        update(app.db(), app.orders(), changes, QStringLiteral("\"id\" = ?"), { orderId });
        m_context.mark(SyncKind::voids, orderId, now);
        // An empty text is stored when the device has no terminal id, so the key exists for every
        // order voided here.
        writeKv(app, voidTerminalKey(orderId), kvEntryValue(app, kTerminalId).value_or(QString()));

        // The returns and the reversal of a void take ids that follow from the order and its
        // line or currency: a sale voided on two devices before either synced gives the same
        // records on both, and the service books them once.
        const int64_t soldAt = order.createdAt.toMSecsSinceEpoch();
        // A sale's lines name no lot: the lots gave by the first-expiry rules. The stock goes back
        // to the lots it came from, each product's lines in turn drawing on what the sale took from
        // them; what no lot gave (the undated stock) goes back undated under the line's own id.
        std::map<QString, std::vector<std::pair<QString, int64_t>>> takenFromLots;
        // The sort matters for more than looks: earlier lines draw on the lots first, and the lot
        // enters the id of each return. Another sequence could give the same void different ids on
        // another device.
        for (const OrderItemRow& item : selectRows(app.db(), app.orderItems(),
                 QStringLiteral("WHERE \"order_id\" = ? ORDER BY \"sort_order\" ASC, rowid ASC"), { orderId })) {
            if (!item.productId || item.quantityMilli == 0)
                continue;
            const Movement back { .deltaMilli = stockMilliOf(item.quantityMilli, item.packQty),
                .lotId = item.lotId,
                .productId = *item.productId,
                .refId = orderId,
                .refType = QStringLiteral("void"),
                .storeId = order.storeId,
                .typeKey = QStringLiteral("RETURN"),
                .userId = actingUserId,
                .id = voidReturnId(orderId, item.id, soldAt) };
            // A line that names its lot goes back there whole. An amount that is not above 0
            // cannot be shared out among lots, so it is booked as it stands.
            if (item.lotId || back.deltaMilli <= 0) {
                movement(back, now);
                continue;
            }
            auto pool = takenFromLots.find(*item.productId);
            // What the sale took from the lots is read once per product. Later lines of that
            // product find the same pool, already reduced by the lines before them.
            if (pool == takenFromLots.end())
                pool = takenFromLots
                           .emplace(*item.productId,
                               lotsTakenBy(app.db(), *item.productId,
                                   MovementsOf { .refType = QStringLiteral("order"), .refId = orderId }))
                           .first;
            // With 5000 to return and lots that gave 3000 and 1000, the first lot gets 3000, the
            // second 1000, and the last 1000 goes back undated. A second line of the same product
            // then finds both lots at 0 and returns undated as a whole.
            int64_t left = back.deltaMilli;
            for (auto& [lotId, held] : pool->second) {
                if (left <= 0)
                    break;
                const int64_t part = std::min(left, held);
                if (part <= 0)
                    continue;
                // `held` refers into the pool, so this reduction is what the product's next line
                // sees. Working on a copy would return the same lot stock twice.
                held -= part;
                left -= part;
                Movement toLot = back;
                toLot.deltaMilli = part;
                toLot.lotId = lotId;
                toLot.id = voidLotReturnId(orderId, item.id, lotId, soldAt);
                movement(toLot, now);
            }
            // Keeps the id that `back` already carries, so there is at most one undated return per
            // line.
            if (left > 0) {
                Movement undated = back;
                undated.deltaMilli = left;
                movement(undated, now);
            }
        }

        struct Sum {
            QString currency;
            int64_t amount = 0;
            QString customerId;
            std::optional<int64_t> rateMicros;
        };
        std::vector<Sum> sums; // in the order the currencies were first met
        for (const LedgerEntryRow& entry : selectRows(app.db(), app.customerLedgerEntries(),
                 QStringLiteral(
                     "WHERE \"ref_type\" = 'order' AND \"ref_id\" = ? ORDER BY \"created_at\" ASC, rowid ASC"),
                 { orderId })) {
            auto it = std::find_if(
                sums.begin(), sums.end(), [&](const Sum& s) { return s.currency == entry.currencyCode; });
            if (it == sums.end())
                it = sums.insert(sums.end(),
                    Sum { .currency = entry.currencyCode, .amount = 0, .customerId = {}, .rateMicros = {} });
            it->amount = checkedAdd(it->amount, entry.amountMinor);
            // The last entry of a currency wins: its reversal carries the customer and the rate of
            // the newest entry, while the amount covers all of them.
            it->customerId = entry.customerId;
            it->rateMicros = entry.rateMicros;
        }
        // The reversal brings the order's ledger effect to zero in each currency: entries of 7000
        // and -2000 add up to 5000 and are answered with -5000. Entries that already cancel out
        // need no record.
        for (const Sum& sum : sums) {
            if (sum.amount == 0)
                continue;
            ledger(LedgerEntry { .amountMinor = checkedNeg(sum.amount),
                       .currencyCode = sum.currency,
                       .customerId = sum.customerId,
                       .rateMicros = sum.rateMicros,
                       .refId = orderId,
                       .refType = QStringLiteral("void"),
                       .storeId = order.storeId,
                       .typeKey = QStringLiteral("ADJUSTMENT"),
                       .userId = actingUserId,
                       .note = reason,
                       .id = voidReversalId(orderId, sum.currency, soldAt) },
                now);
        }
        return true;
    });
}

// Returns quietly when the acting member's role needs no step-up and no approver was named. A
// named approver is checked in full even when the role would not have needed one, since voidOrder
// writes that name into the records.
void OrderRepository::checkVoidApproval(const QString& actingUserId, const std::optional<QString>& approvedByUserId)
{
    AppDatabase& app = m_context.app();
    const std::optional<MemberRow> actor = activeMember(app, actingUserId);
    const bool stepUp = actor && needsStepUp(actor->roleKey);
    const bool named = approvedByUserId && !approvedByUserId->isEmpty();
    if (!stepUp && !named)
        return;
    if (!named)
        throw OrderException(QStringLiteral("voidNotApproved"));
    // Only an active owner approves: one with a PIN with that PIN, one who signs in without a
    // PIN (and has none) with the tap the approval sheet recorded. An owner with neither, and
    // an approver nothing was granted for just now, approve nothing.
    const std::optional<MemberRow> approver = activeMember(app, *approvedByUserId);
    if (!approver || approver->roleKey != QStringLiteral("OWNER"))
        throw OrderException(QStringLiteral("voidNotApproved"));
    const bool hasPin = approver->pinHash && !approver->pinHash->isEmpty();
    if (!hasPin && !approver->withoutPin)
        throw OrderException(QStringLiteral("voidNotApproved"));
    // Redeemed only after the approver's role and way of signing in have passed. Without an
    // approvals object there is no proof, and the void is refused.
    const std::optional<StepUpApprovals::Proof> proof
        = m_approvals ? m_approvals->redeem(*approvedByUserId) : std::nullopt;
    // A PIN proof is enough for either kind of owner. Any other proof counts only for an owner who
    // does not need a PIN.
    if (!proof || (approverNeedsPin(*approver) && *proof != StepUpApprovals::Proof::pin))
        throw OrderException(QStringLiteral("voidNotApproved"));
}

std::optional<OrderDetail> OrderRepository::orderDetail(const QString& orderId)
{
    return loadOrderDetail(m_context.db(), m_context.app(), orderId);
}

Watch<std::optional<OrderDetail>> OrderRepository::watchOrderDetail(
    const QString& orderId, WatchListener<std::optional<OrderDetail>> listener)
{
    // Watching the orders table is enough for sales and voids, since both write the order row in
    // the same transaction as its other records. The query captures `this`, so the watch must not
    // outlive the repository.
    return std::make_unique<WatchedQuery<std::optional<OrderDetail>>>(
        m_context.db(), TableSet { QStringLiteral("orders") }, [this, orderId] { return orderDetail(orderId); },
        std::move(listener));
}

} // namespace tarlex
