// Paying a table bill: the open orders merged into the earliest, which becomes the paid order.

#include "core/ids.h"
#include "core/json_text.h"
#include "data/db/kv_entry.h"
#include "data/db/table_access.h"
#include "data/db/table_rules/order_vat_number.h"
#include "data/repositories/order_repository.h"
#include "data/repositories/sale_checks.h"
#include "data/repositories/table_bill_repository.h"
#include "data/sync/kv_keys.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tarlex {

namespace {

using Json = nlohmann::ordered_json;

// The object in a stored settlement record; an empty one for any other text.
Json decodedSettlement(const QString& text)
{
    const std::optional<Json> value = readJsonText(text);
    if (!value || !value->is_object())
        return Json::object();
    return *value;
}

// Lets two lists of rounds be compared without regard to order or repeats: A, B and B, A, A are
// equal.
std::set<QString> asSet(const std::vector<QString>& ids)
{
    return std::set<QString>(ids.begin(), ids.end());
}

} // namespace

// Without a stored mode the answer is false, so the stricter rules for working with a server
// apply.
bool TableBillRepository::serverless()
{
    const std::optional<QString> mode = kv(QStringLiteral("appMode"));
    return mode == QStringLiteral("offline") || mode == QStringLiteral("demo");
}

// Looks for a stale marker of any of the orders in the key-value table; the marker's presence
// counts, not its value. The keys are queried in slices to limit the values bound to one
// statement, and the first hit ends the search.
bool TableBillRepository::anyStale(const std::vector<QString>& orderIds)
{
    if (orderIds.empty())
        return false;
    std::vector<SqlValue> keys;
    for (const QString& id : orderIds)
        keys.emplace_back(KvKeys::staleBill(id));
    for (const std::vector<SqlValue>& slice : chunked(keys)) {
        if (!m_app.db()
                 .select(QStringLiteral("SELECT 1 FROM \"kv\" WHERE \"key\" IN ") + sqlPlaceholders(slice.size())
                         + QStringLiteral(" LIMIT 1"),
                     slice)
                 .empty())
            return true;
    }
    return false;
}

// Tells in advance whether settle() would accept the bill as far as rounds and stale markers go.
// It judges the bill it is given, while settle() repeats both checks on the rows it reads inside
// its own transaction.
bool TableBillRepository::canSettleHere(const TableBill& bill)
{
    if (serverless())
        return true;
    if (anyStale(bill.summary.orderIds))
        return false;
    return !bill.roundIds().empty();
}

// Turns all open orders of a table into one paid order. The checks on repeats, rounds and currency
// come first, then the orders are merged, the merged lines are compared with the draft's amounts,
// and at last the order, its payments, the settlement record and any debt are written. One
// transaction spans all of it, so a failed check after the merge must leave the orders separate
// and open.
SettleResult TableBillRepository::settle(const TableSettlementDraft& draft)
{
    if (draft.paymentStatusKey == QLatin1String("open"))
        throw ArgumentError(QString(), QString(), QStringLiteral("Kassieren braucht einen Zahlstatus"));
    // The debt booking at the end reads the customer id without testing it again and relies on
    // this check.
    if (draft.debtMinor > 0 && !draft.customerId)
        throw ArgumentError(QString(), QString(), QStringLiteral("Verkauf auf Rechnung braucht einen Kunden"));

    return m_app.db().transaction([&]() -> SettleResult {
        // The member signed in settles and is recorded as the cashier, whoever the draft names.
        const QString member = requireRight();
        const QString settlementKey = KvKeys::tableSettlement(draft.settlementId);
        // A stored record means this settlement was carried out before. The caller gets the
        // earlier order back, and no second payment or debt is booked.
        if (const std::optional<QString> stored = kv(settlementKey)) {
            const Json record = decodedSettlement(*stored);
            const auto orderId = record.find("orderId");
            // A record without a usable order id still counts as a repeat and returns empty texts.
            // If the order row is gone, the invoice number alone stays empty.
            SettleResult replay { .orderId = QString(), .invoiceNumber = QString(), .replayed = true };
            if (orderId != record.end() && orderId->is_string()) {
                replay.orderId = QString::fromStdString(orderId->get<std::string>());
                const std::vector<OrderRow> order = selectRows(
                    m_app.db(), m_app.orders(), QStringLiteral("WHERE \"id\" = ? LIMIT 1"), { replay.orderId });
                if (!order.empty())
                    replay.invoiceNumber = order.front().invoiceNumber;
            }
            return replay;
        }

        const std::vector<OrderRow> open = openOrders(draft.tableId);
        std::vector<QString> orderIds;
        for (const OrderRow& order : open)
            orderIds.push_back(order.id);
        std::vector<QString> currentRounds;
        if (!open.empty()) {
            std::vector<SqlValue> args(orderIds.begin(), orderIds.end());
            for (const TableRoundRow& round : selectRows(m_app.db(), m_app.tableRounds(),
                     QStringLiteral("WHERE \"order_id\" IN ") + sqlPlaceholders(args.size())
                         + QStringLiteral(" ORDER BY \"created_at\" ASC, \"id\" ASC"),
                     args))
                currentRounds.push_back(round.id);
        }
        // The draft must name exactly the rounds the bill has now. If it lists r1 and r2 while r3
        // has been added since, the exception carries all three so that the caller can show the
        // current bill. A table with nothing open ends here too, with an empty list.
        if (open.empty() || asSet(currentRounds) != asSet(draft.roundIds))
            throw TableBillChangedException(currentRounds);
        // This order keeps its id and invoice number and takes in the others. It is a reference
        // into `open`, so that vector must stay unchanged until the result is returned.
        const OrderRow& paid = open.front();
        // The settlement record names the bill by table and rounds, and without rounds that list
        // would be empty. Where no server is involved this does not matter.
        if (currentRounds.empty() && !serverless())
            throw TableBillWithoutRoundsException(draft.tableId, paid.id);
        if (anyStale(orderIds) && !serverless())
            throw TableBillWithoutRoundsException(draft.tableId, paid.id);
        // One payment in one currency cannot settle orders kept in another: their amounts
        // are not in the bill's total, and merging them would book them at the wrong value.
        for (const OrderRow& order : open) {
            if (order.currencyCode != paid.currencyCode)
                throw TableBillException(QStringLiteral("mixedCurrencies"));
        }

        const StoreRow store = requireStore(m_app);
        // A clock set back settles the bill no earlier than it was opened (its invoice number
        // was drawn then) and than its shift opened.
        const QDateTime now = std::max(stampInShift(m_app, m_ctx.now(), draft.shiftId), paid.createdAt);

        // Starts at 1 because the order at 0 is the one that stays. With A, B and C open, the
        // items and rounds of B and C move to A before their order rows are removed, so none is
        // left pointing to a deleted order.
        for (std::size_t i = 1; i < open.size(); ++i) {
            OrderItemsCompanion moveItems;
            moveItems.orderId = paid.id;
            update(m_app.db(), m_app.orderItems(), moveItems, QStringLiteral("\"order_id\" = ?"), { open[i].id });
            TableRoundsCompanion moveRounds;
            moveRounds.orderId = paid.id;
            update(m_app.db(), m_app.tableRounds(), moveRounds, QStringLiteral("\"order_id\" = ?"), { open[i].id });
            remove(m_app.db(), m_app.orders(), QStringLiteral("\"id\" = ?"), { open[i].id });
        }

        std::vector<int64_t> lineTaxBps;
        std::vector<BookedLine> booked;
        // Read after the merge, so this one query returns the lines of all the former orders.
        for (const OrderItemRow& item :
            selectRows(m_app.db(), m_app.orderItems(), QStringLiteral("WHERE \"order_id\" = ?"), { paid.id })) {
            lineTaxBps.push_back(item.taxBp);
            const auto tax = draft.lineTaxMinor.find(item.id);
            // A tax amount in the draft takes precedence over the stored one: with 190 stored and
            // 185 in the draft, 185 enters the check of the totals and is written to the line
            // below. Lines the draft does not mention keep their tax.
            booked.push_back(BookedLine { .unitPriceMinor = item.unitPriceMinor,
                .quantityMilli = item.quantityMilli,
                .discountMinor = item.discountMinor,
                .taxMinor = tax == draft.lineTaxMinor.end() ? item.taxMinor : tax->second });
            if (tax == draft.lineTaxMinor.end() || tax->second == item.taxMinor)
                continue;
            OrderItemsCompanion retaxed;
            retaxed.taxMinor = tax->second;
            update(m_app.db(), m_app.orderItems(), retaxed, QStringLiteral("\"id\" = ?"), { item.id });
        }

        // The bill's own lines give its figures, and the payment passes what a sale passes.
        requireTotalsOfLines(booked,
            BookedAmounts { .subtotalMinor = draft.subtotalMinor,
                .discountMinor = draft.discountMinor,
                .codeDiscountMinor = 0,
                .taxMinor = draft.taxMinor,
                .serviceFeeMinor = draft.serviceFeeMinor,
                .serviceTaxMinor = draft.serviceTaxMinor,
                .totalMinor = draft.totalMinor },
            store.taxInclusive);
        // Filled for the approval check alone and not stored. It names the signed-in member as
        // cashier, as the order itself does.
        SaleDraft asSale;
        asSale.id = paid.id;
        asSale.cashierId = member;
        asSale.currencyCode = paid.currencyCode;
        asSale.subtotalMinor = draft.subtotalMinor;
        asSale.totalMinor = draft.totalMinor;
        asSale.customerId = draft.customerId;
        asSale.discountMinor = draft.discountMinor;
        asSale.debtMinor = draft.debtMinor;
        asSale.discountApprovedByUserId = draft.discountApprovedByUserId;
        checkSaleApprovals(m_app, store, asSale, now.toMSecsSinceEpoch(), m_approvals.get());

        OrdersCompanion order;
        order.cashierId = member;
        order.shiftId = draft.shiftId;
        // A draft without a terminal leaves the one recorded when the bill was opened, whereas the
        // shift is replaced by the draft's in any case.
        if (draft.terminalId)
            order.terminalId = draft.terminalId;
        order.customerId = draft.customerId;
        putDraftAmounts(order, draft);
        order.discountApprovedByUserId = draft.discountApprovedByUserId;
        order.serviceFeeBp = draft.serviceFeeBp;
        order.serviceFeeMinor = draft.serviceFeeMinor;
        order.serviceTaxBp = draft.serviceTaxBp;
        order.serviceTaxMinor = draft.serviceTaxMinor;
        order.receiptNotes = std::optional<QString>();
        // Kept on the order itself, so a later change to the store's number does not alter a paid
        // bill.
        order.vatNumber = frozenVatNumber(draft.taxMinor, lineTaxBps, store.vatNumber);
        order.settledAt = std::optional<QDateTime>(now);
        order.updatedAt = now;
        update(m_app.db(), m_app.orders(), order, QStringLiteral("\"id\" = ?"), { paid.id });

        for (const SalePaymentDraft& payment : draft.payments)
            insert(m_app.db(), m_app.orderPayments(), orderPaymentOf(payment, newId(m_ctx.clock()), paid.id));

        Json rounds = Json::array();
        // The check above has shown these to be the same set as the bill's current rounds.
        for (const QString& id : draft.roundIds)
            rounds.push_back(id.toStdString());
        const Json record = { { "orderId", paid.id.toStdString() }, { "tableId", draft.tableId.toStdString() },
            { "roundIds", rounds } };
        // Written in the same transaction as the payment, so the record exists exactly when the
        // bill was settled; the repeat check at the top reads its orderId.
        writeKvEntry(m_app.db(), settlementKey, QString::fromStdString(record.dump()));
        m_ctx.mark(SyncKind::tableSettlements, draft.settlementId, now);

        if (draft.debtMinor > 0) {
            bookSaleDebt(m_ctx,
                SaleDebt { .orderId = paid.id,
                    .storeId = store.id,
                    .customerId = *draft.customerId,
                    .currencyCode = paid.currencyCode,
                    .amountMinor = draft.debtMinor,
                    .rateMicros = draft.rateMicros,
                    .cashierId = member },
                now);
        }
        return SettleResult { .orderId = paid.id, .invoiceNumber = paid.invoiceNumber, .replayed = false };
    });
}

} // namespace tarlex
