#pragma once

// The records that cross the table-bill repository: the open bills as the till and the floor
// plan read them, the drafts of a round and of a settlement, their results, and the
// repository's refusals.

#include "core/restaurant/floor_plan.h"
#include "data/db/generated/order_tables.g.h"
#include "data/repositories/order_models.h"

#include <QDateTime>
#include <QString>

#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace tarlex {

// The summary of one table's open bill: the union of the table's open orders, the earliest
// of them (by creation, then id) giving its number, time, currency and cashier.
struct OpenTableBill {
    QString orderId;
    std::vector<QString> orderIds; // earliest first
    QString invoiceNumber;
    QDateTime openedAt;
    int64_t totalMinor = 0; // over the orders in the first order's currency only
    int64_t taxMinor = 0; // the same orders
    QString currencyCode;
    int64_t itemCount = 0; // lines of every open order, whatever its currency
    std::optional<QString> cashierName;

    // The floor plan's value: the opening time in UTC, and no total.
    tables::OpenBill toDomain() const;
    bool operator==(const OpenTableBill&) const = default;
};

// Table id -> its open bill, in the order of each table's first open order (earliest first).
using OpenTables = std::vector<std::pair<QString, OpenTableBill>>;
const OpenTableBill* findOpenTable(const OpenTables& tables, const QString& tableId);

// One group of a bill's lines: a round, or (no id, number 0) the lines of no known round.
struct BillRound {
    std::optional<QString> id {};
    int64_t number = 0;
    QDateTime at {};
    std::vector<OrderItemRow> items {};
    std::optional<QString> createdByName {};
    bool operator==(const BillRound&) const = default;
};

struct TableBill {
    OpenTableBill summary;
    std::vector<BillRound> rounds;
    int64_t taxMinor = 0;
    std::vector<QString> emptyRoundIds; // rounds whose lines were all taken back
    std::set<QString> foreignPricedProductIds;

    // Every round of the bill's open orders: those with lines in order, then the empty ones.
    std::vector<QString> roundIds() const;
    bool operator==(const TableBill&) const = default;
};

// One round sent to a table; `roundId` is made by the till and reused when it retries.
struct TableRoundDraft {
    QString roundId;
    QString tableId;
    QString userId;
    std::vector<SaleLineDraft> lines;
    std::optional<QString> shiftId;
    std::optional<QString> terminalId;
    std::optional<QString> originDeviceId;
    QString channelKey;
};

struct RoundResult {
    bool operator==(const RoundResult&) const = default;
};

// What the kitchen's cancellation ticket needs of a reduced line.
struct LineChangeResult {
    int64_t packQty = 1;
    std::optional<QString> packNameKey;
    std::optional<QString> packLabel;
    int64_t removedMilli = 0;
    bool orderVoided = false;
    std::optional<QString> productId;
    I18nMap nameI18n;
    bool operator==(const LineChangeResult&) const = default;
};

// A confirmed payment of a table bill; `settlementId` is made once per payment session.
struct TableSettlementDraft {
    QString settlementId;
    QString tableId;
    std::vector<QString> roundIds; // the rounds of the bill the payment sheet showed
    QString cashierId;
    std::vector<SalePaymentDraft> payments;
    int64_t subtotalMinor = 0;
    int64_t totalMinor = 0;
    std::optional<QString> shiftId;
    std::optional<QString> terminalId;
    std::optional<QString> customerId;
    int64_t discountMinor = 0;
    int64_t discountBp = 0;
    int64_t taxMinor = 0;
    int64_t taxBp = 0;
    int64_t roundingMinor = 0;
    std::optional<QString> secondaryCurrencyCode;
    std::optional<int64_t> secondaryTotalMinor;
    std::optional<int64_t> rateMicros;
    QString paymentStatusKey;
    int64_t debtMinor = 0;
    std::optional<QString> discountApprovedByUserId;
    int64_t serviceFeeBp = 0;
    int64_t serviceFeeMinor = 0;
    int64_t serviceTaxBp = 0;
    int64_t serviceTaxMinor = 0;
    std::map<QString, int64_t> lineTaxMinor; // line id -> its tax as the payment computed it
};

struct SettleResult {
    QString orderId; // empty when a replay cannot name it
    QString invoiceNumber;
    bool replayed = false;
    bool operator==(const SettleResult&) const = default;
};

// The line no longer belongs to an open order of the table: the table was paid meanwhile.
class TableBillClosedException : public TarlexError {
public:
    TableBillClosedException()
        : TarlexError(QStringLiteral("TableBillClosedException"))
    {
    }
};

// The bill's rounds are no longer those the payment sheet showed; `roundIds` are the current.
class TableBillChangedException : public TarlexError {
public:
    explicit TableBillChangedException(std::vector<QString> roundIds);
    const std::vector<QString>& roundIds() const noexcept { return m_roundIds; }

private:
    std::vector<QString> m_roundIds;
};

// The bill cannot be paid on this device while it works with the cloud.
class TableBillWithoutRoundsException : public TarlexError {
public:
    TableBillWithoutRoundsException(QString tableId, QString orderId);
    const QString& tableId() const noexcept { return m_tableId; }
    const QString& orderId() const noexcept { return m_orderId; }

private:
    QString m_tableId;
    QString m_orderId;
};

// A refusal with one code: "forbidden" (the acting member may not take orders or payments),
// "mixedCurrencies" (the table's open orders are in more than one currency, so one payment
// cannot cover them).
class TableBillException : public RepositoryException {
public:
    explicit TableBillException(QString code)
        : RepositoryException(QStringLiteral("TableBillException"), std::move(code))
    {
    }
};

} // namespace tarlex
