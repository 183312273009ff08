/*
 * Keeps the books of a fake sync service in memory: records go in through take(), which changes
 * orders, bills, stock and ledger and returns an outcome with the records that changed as a
 * result. A table's first round opens a bill, later rounds and line changes alter it, and a
 * settlement closes it. Quantities are counted in thousandths as integers, and money in minor
 * units. Emitted records are full copies, so each handler finishes its changes before it builds
 * them.
 */
#include "support/loopback_books.h"

#include <QStringList>

#include <algorithm>

namespace tarlex::test {

namespace {

using Json = LoopbackBooks::Json;
using Outcome = LoopbackBooks::Taken::Outcome;

// A missing key, a null and a value that is not a string all give an empty string.
QString textOf(const Json& record, const char* key)
{
    const auto found = record.find(key);
    return found != record.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

// Only JSON integers count; a missing key, text or a fraction gives 0.
int64_t intOf(const Json& record, const char* key)
{
    const auto found = record.find(key);
    return found != record.end() && found->is_number_integer() ? found->get<int64_t>() : 0;
}

// Records booked once and never changed afterwards: a second copy is a duplicate.
bool journalKind(const QString& kind)
{
    static const std::set<QString> kinds { QStringLiteral("orders"), QStringLiteral("voids"),
        QStringLiteral("stockMovements"), QStringLiteral("customerLedgerEntries"), QStringLiteral("tableRounds"),
        QStringLiteral("tableLineChanges"), QStringLiteral("kitchenDone"), QStringLiteral("tableSettlements") };
    return kinds.count(kind) > 0;
}

// Leaves the outcome at the default of Taken and attaches no emitted records; handlers add those
// afterwards.
LoopbackBooks::Taken stored(Json record)
{
    LoopbackBooks::Taken taken;
    taken.record = std::move(record);
    return taken;
}

LoopbackBooks::Taken refused(const QString& reason)
{
    LoopbackBooks::Taken taken;
    taken.outcome = Outcome::refused;
    taken.reason = reason;
    return taken;
}

} // namespace

// Thousandths of a quantity given as an integer or as decimal text: 3 gives 3000 and "1.5" gives
// 1500. A JSON floating-point number, like null, gives 0.
int64_t LoopbackBooks::milliOf(const Json& value)
{
    if (value.is_number_integer())
        return value.get<int64_t>() * 1000;
    if (!value.is_string())
        return 0;
    const QString text = QString::fromStdString(value.get<std::string>());
    // The sign is taken off first, because the whole part of "-0.25" would read as 0 and lose it.
    // The result here is -250.
    const bool negative = text.startsWith(QLatin1Char('-'));
    const QStringList parts = text.mid(negative ? 1 : 0).split(QLatin1Char('.'));
    int64_t milli = parts.value(0).toLongLong() * 1000;
    if (parts.size() > 1)
        milli += parts[1].leftJustified(3, QLatin1Char('0')).left(3).toLongLong();
    return negative ? -milli : milli;
}

// The reverse of milliOf(), always with three decimals: 1500 gives "1.500" and 5 gives "0.005".
// The sign is written separately, since -250 has a whole part of 0 and must still become "-0.250".
std::string LoopbackBooks::milliText(int64_t milli)
{
    const int64_t whole = (milli < 0 ? -milli : milli) / 1000;
    const int64_t part = (milli < 0 ? -milli : milli) % 1000;
    return (milli < 0 ? "-" : "") + std::to_string(whole) + "."
        + QString::number(part).rightJustified(3, '0').toStdString();
}

LoopbackBooks::Taken LoopbackBooks::take(const QString& kind, const QString& id, const Json& record)
{
    // Stops a repeated journal record before it can change anything; a stock movement sent twice
    // would otherwise count twice. Kinds outside the journal, such as products, pass and replace
    // what was there.
    if (journalKind(kind) && m_known.count({ kind, id })) {
        Taken taken;
        taken.outcome = Outcome::duplicate;
        return taken;
    }
    Taken taken;
    if (kind == QLatin1String("voids"))
        taken = takeVoid(id, record);
    else if (kind == QLatin1String("stockMovements"))
        taken = takeMovement(record);
    else if (kind == QLatin1String("tableRounds"))
        taken = takeRound(id, record);
    else if (kind == QLatin1String("tableLineChanges"))
        taken = takeLineChange(record);
    else if (kind == QLatin1String("kitchenDone"))
        taken = takeKitchenDone(id, record);
    else if (kind == QLatin1String("tableSettlements"))
        taken = takeSettlement(record);
    else if (kind == QLatin1String("orders")) {
        // The order is kept in the map for lookup and its id in the list for arrival order; the
        // searches below walk that list.
        m_orders[id] = record;
        m_orderOrder.push_back(id);
        taken = stored(record);
    } else if (kind == QLatin1String("customerLedgerEntries")) {
        m_ledger[id] = record;
        taken = stored(record);
    } else if (kind == QLatin1String("products")) {
        m_products[id] = record;
        // The product must be in m_products before this call. The returned record carries the
        // stock counted here, not the quantity the sender wrote.
        taken = stored(productWithStock(id));
    } else {
        taken = stored(record);
    }
    // Only stored records are remembered, so a refused one can be sent again, for example a void
    // that came before its order.
    if (taken.outcome == Outcome::stored && journalKind(kind))
        m_known.insert({ kind, id });
    return taken;
}

LoopbackBooks::Taken LoopbackBooks::takeVoid(const QString& orderId, const Json& record)
{
    const auto found = m_orders.find(orderId);
    if (found == m_orders.end())
        return refused(QStringLiteral("missing_ref"));
    Json& order = found->second;
    // A repeat of a void booked through take() already ends there. This catches, for example, an
    // order whose own record carried "voidedAt" when it was booked.
    if (order.contains("voidedAt") && !order["voidedAt"].is_null()) {
        if (m_refuseSecondVoids)
            return refused(QStringLiteral("already_voided"));
        Taken taken;
        taken.outcome = Outcome::duplicate;
        return taken;
    }
    // A key missing from the void becomes null, so the order has all four afterwards.
    for (const char* key : { "voidedAt", "voidedByUserId", "voidReason", "stepUpByUserId" })
        order[key] = record.contains(key) ? record[key] : Json();
    // A void without its time leaves the order's "updatedAt" as it was.
    order["updatedAt"] = record.value("voidedAt", order.value("updatedAt", Json()));
    Taken taken = stored(record);
    taken.emitted.push_back(orderEmitted(orderId));
    return taken;
}

LoopbackBooks::Taken LoopbackBooks::takeMovement(const Json& record)
{
    const QString productId = textOf(record, "productId");
    // The delta is signed and is added even when the product is not known yet; the stock then
    // shows once the product arrives.
    m_stock[productId] += milliOf(record.value("qtyDelta", Json()));
    Taken taken = stored(record);
    if (std::optional<Emitted> product = productEmitted(productId))
        taken.emitted.push_back(std::move(*product));
    return taken;
}

// Adds a round to the table's open bill, or opens one under the order id the round brings. Stock
// is not touched here.
LoopbackBooks::Taken LoopbackBooks::takeRound(const QString& roundId, const Json& record)
{
    const QString tableId = textOf(record, "tableId");
    QString orderId = textOf(record, "orderId");
    Taken taken = stored(record);
    if (const auto open = m_openBillOfTable.find(tableId); open != m_openBillOfTable.end()) {
        // Two tills may each open a bill for the same table. If A is open and a round names B, its
        // items go to A and mergedInto tells the sender A's id and invoice number.
        if (open->second != orderId)
            taken.mergedInto = std::make_pair(open->second, textOf(m_orders[open->second], "invoiceNumber"));
        orderId = open->second;
    } else {
        Json order = Json::object();
        order["id"] = orderId.toStdString();
        order["invoiceNumber"] = record.value("invoiceNumber", Json());
        order["shiftId"] = record.value("shiftId", Json());
        order["terminalId"] = Json();
        order["customerId"] = Json();
        order["tableId"] = tableId.toStdString();
        order["cashierId"] = record.value("cashierId", Json());
        order["currencyCode"] = m_currency.toStdString();
        order["paymentStatusKey"] = "open";
        order["voidedAt"] = Json();
        order["createdAt"] = record.value("createdAt", Json());
        order["updatedAt"] = record.value("createdAt", Json());
        order["settledAt"] = Json();
        order["items"] = Json::array();
        order["payments"] = Json::array();
        order["tickets"] = Json::array();
        m_orders[orderId] = std::move(order);
        // Bills opened by rounds join the same list as booked orders, which is how line changes
        // and kitchen reports find them.
        m_orderOrder.push_back(orderId);
        m_openBillOfTable[tableId] = orderId;
    }
    Json& order = m_orders[orderId];
    for (Json item : record.value("items", Json::array())) {
        // Each item is marked with its round, since one bill collects the items of several.
        item["roundId"] = roundId.toStdString();
        order["items"].push_back(std::move(item));
    }
    // The ticket takes the round's id, the key by which takeKitchenDone() finds it later.
    order["tickets"].push_back(Json { { "id", roundId.toStdString() },
        { "printerKey", record.value("printerKey", Json()) }, { "printedAt", record.value("printedAt", Json()) },
        { "createdByUserId", record.value("cashierId", Json()) }, { "createdAt", record.value("createdAt", Json()) } });
    order["updatedAt"] = record.value("createdAt", Json());
    // The totals must be rebuilt before orderEmitted() copies the order.
    recomputeBill(order);
    taken.emitted.push_back(orderEmitted(orderId));
    return taken;
}

// Lowers the quantity of one line, or removes the line at zero. The item is searched by id through
// the orders in arrival order, and the first match decides.
LoopbackBooks::Taken LoopbackBooks::takeLineChange(const Json& record)
{
    const QString itemId = textOf(record, "itemId");
    for (const QString& orderId : m_orderOrder) {
        Json& order = m_orders[orderId];
        Json& items = order["items"];
        for (auto item = items.begin(); item != items.end(); ++item) {
            if (textOf(*item, "id") != itemId)
                continue;
            const int64_t before = milliOf(item->value("quantity", Json()));
            // The record holds the new quantity, not the difference. One without a quantity reads
            // as 0 and removes the line.
            const int64_t after = milliOf(record.value("quantity", Json()));
            // An equal or higher quantity is refused before anything has changed.
            if (after >= before)
                return refused(QStringLiteral("invalid"));
            // Product and pack size are read now, because erasing the line below invalidates
            // `item`. A missing or zero pack size counts as 1.
            const QString productId = textOf(*item, "productId");
            const int64_t pack = std::max<int64_t>(1, intOf(*item, "packQty"));
            if (after == 0) {
                // Erasing inside the loop works because the function returns in this same pass and
                // never advances the iterator.
                items.erase(item);
            } else {
                (*item)["quantity"] = milliText(after);
                (*item)["subtotalMinor"] = intOf(*item, "unitPriceMinor") * after / 1000;
            }
            order["updatedAt"] = record.value("createdAt", Json());
            // Discounts, taxes and fees on the bill are reset here as well, not only the subtotal.
            recomputeBill(order);
            Taken taken = stored(record);
            taken.emitted.push_back(orderEmitted(orderId));
            if (!productId.isEmpty()) {
                // The service books the return of a sent round's line when it applies the change.
                m_stock[productId] += (before - after) * pack;
                // The bill is always emitted; the product follows only if its record is known,
                // though its stock has changed either way. Going from 3 to 1 with a pack size of 6
                // returns 2000 * 6 = 12000 thousandths, or 12 units.
                if (std::optional<Emitted> product = productEmitted(productId))
                    taken.emitted.push_back(std::move(*product));
            }
            return taken;
        }
    }
    return refused(QStringLiteral("missing_ref"));
}

LoopbackBooks::Taken LoopbackBooks::takeKitchenDone(const QString& roundId, const Json& record)
{
    for (const QString& orderId : m_orderOrder) {
        Json& order = m_orders[orderId];
        for (Json& ticket : order["tickets"]) {
            if (textOf(ticket, "id") != roundId)
                continue;
            // A report without "printedAt" sets the ticket's time to null.
            ticket["printedAt"] = record.value("printedAt", Json());
            Taken taken = stored(record);
            taken.emitted.push_back(orderEmitted(orderId));
            return taken;
        }
    }
    // No order has a ticket for this round; as the refusal is not remembered, the report can come
    // again after its round.
    return refused(QStringLiteral("missing_ref"));
}

LoopbackBooks::Taken LoopbackBooks::takeSettlement(const Json& record)
{
    const auto open = m_openBillOfTable.find(textOf(record, "tableId"));
    // A table without an open bill counts as settled, whether a bill was closed before or none was
    // opened.
    if (open == m_openBillOfTable.end())
        return refused(QStringLiteral("already_settled"));
    // A copy of the id, needed after the erase below has invalidated `open`.
    const QString orderId = open->second;
    Json& order = m_orders[orderId];
    for (const char* key : { "cashierId", "shiftId", "customerId", "subtotalMinor", "discountMinor", "discountBp",
             "taxMinor", "taxBp", "totalMinor", "roundingMinor", "serviceFeeBp", "serviceFeeMinor", "serviceTaxBp",
             "serviceTaxMinor", "secondaryCurrencyCode", "secondaryTotalMinor", "rateMicros", "paymentStatusKey",
             "discountApprovedByUserId", "vatNumber", "receiptNotes", "payments", "settledAt" }) {
        // Only keys the settlement carries are written; the others keep the bill's values. The
        // totals are taken as sent and not recomputed.
        if (record.contains(key))
            order[key] = record[key];
    }
    order["updatedAt"] = record.value("settledAt", Json());
    // With the table free again, its next round opens a new bill.
    m_openBillOfTable.erase(open);
    Taken taken = stored(record);
    taken.emitted.push_back(orderEmitted(orderId));
    return taken;
}

// While a bill is open its total is the plain sum of its lines. Lines of 500 and 250 give 750 for
// both subtotal and total, with discounts, taxes, rounding and fees at 0 until a settlement sets
// them.
void LoopbackBooks::recomputeBill(Json& order) const
{
    int64_t subtotal = 0;
    for (const Json& item : order["items"])
        subtotal += intOf(item, "subtotalMinor");
    for (const char* key : { "discountMinor", "discountBp", "taxMinor", "taxBp", "roundingMinor", "serviceFeeBp",
             "serviceFeeMinor", "serviceTaxBp", "serviceTaxMinor" })
        order[key] = 0;
    order["subtotalMinor"] = subtotal;
    order["totalMinor"] = subtotal;
}

// Copies the order as it stands now, so later changes do not reach it. at() throws for an unknown
// id; callers pass one they have just found or created.
LoopbackBooks::Emitted LoopbackBooks::orderEmitted(const QString& id) const
{
    return Emitted { QStringLiteral("orders"), id, m_orders.at(id) };
}

// Works on a copy, so the stored product keeps the quantity it came with. The id must be known, or
// at() throws; a product without any movement shows "0.000".
Json LoopbackBooks::productWithStock(const QString& productId) const
{
    Json product = m_products.at(productId);
    const auto stock = m_stock.find(productId);
    product["stockQuantity"] = milliText(stock == m_stock.end() ? 0 : stock->second);
    return product;
}

// Guards productWithStock(): an unknown product gives nothing to emit instead of an exception.
std::optional<LoopbackBooks::Emitted> LoopbackBooks::productEmitted(const QString& productId) const
{
    if (!m_products.count(productId))
        return std::nullopt;
    return Emitted { QStringLiteral("products"), productId, productWithStock(productId) };
}

int64_t LoopbackBooks::stockMilli(const QString& productId) const
{
    const auto found = m_stock.find(productId);
    return found == m_stock.end() ? 0 : found->second;
}

// Sums the signed amounts of the customer's ledger entries on each call, so there is no running
// balance to keep in step.
int64_t LoopbackBooks::debtMinor(const QString& customerId) const
{
    int64_t debt = 0;
    for (const auto& [id, entry] : m_ledger) {
        if (textOf(entry, "customerId") == customerId)
            debt += intOf(entry, "amountMinor");
    }
    return debt;
}

std::optional<Json> LoopbackBooks::order(const QString& id) const
{
    const auto found = m_orders.find(id);
    return found == m_orders.end() ? std::nullopt : std::optional<Json>(found->second);
}

std::vector<QString> LoopbackBooks::orderIds() const
{
    // Arrival order, which the map of orders cannot give because it sorts by id.
    return m_orderOrder;
}

} // namespace tarlex::test
