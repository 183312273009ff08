#pragma once

// The reads behind the sales reports. Nothing here writes.

#include "core/sale/coupon.h"
#include "data/db/app_database.h"
#include "data/db/converters.h"
#include "data/db/watched_query.h"
#include "data/repositories/order_models.h"

#include <QDateTime>
#include <QHash>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tarlex {

// A line of a sold order with the columns the report figures read.
struct SoldLineFacts {
    std::optional<QString> productId;
    int64_t quantityMilli = 0;
    int64_t subtotalMinor = 0;
    std::optional<int64_t> costMinorSnapshot;
    int64_t taxMinor = 0;
    int64_t taxBp = 0;
    int64_t packQty = 1;
    int64_t promoDiscountMinor = 0;
};

struct SoldPaymentFacts {
    QString methodKey;
    QString currencyCode;
    int64_t amountMinor = 0;
    int64_t changeMinor = 0;
    std::optional<QString> changeCurrencyCode;
};

// A sold order with the columns the report figures read, its lines in their order and its
// payments. The product names are read only when asked for (SoldNames), since a figure
// needs the name of a product's first line alone.
struct SoldOrderFacts {
    int64_t soldAtMs = 0; // the sale time (soldAt)
    std::optional<QDateTime> voidedAt;
    QString currencyCode;
    int64_t totalMinor = 0;
    int64_t subtotalMinor = 0;
    int64_t discountMinor = 0;
    int64_t taxMinor = 0;
    int64_t taxBp = 0;
    int64_t serviceFeeMinor = 0;
    int64_t serviceTaxBp = 0;
    int64_t serviceTaxMinor = 0;
    int64_t codeDiscountMinor = 0;
    std::optional<QString> promotionCodeId;
    std::optional<QString> couponCode;
    std::vector<SoldLineFacts> lines;
    std::vector<SoldPaymentFacts> payments;
};

// The stored product name of a line of the order being visited, by its index.
class SoldNames {
public:
    virtual ~SoldNames() = default;
    virtual LocalizedText nameOf(size_t line) const = 0;
    // The name's text as the line stores it, where the names come from the database.
    virtual std::optional<QString> storedText(size_t line) const
    {
        (void)line;
        return std::nullopt;
    }
};

using SoldOrderVisitor = std::function<void(const SoldOrderFacts&, const SoldNames&)>;

// Hands the sold orders of [fromMs, toMs) to `visit` one by one, in the order and with the
// rows of ReportRepository::salesInRange, reading each row once on `db` (any connection to
// the file, a worker's too). The order, the lines and the names it hands over are valid
// during the call only.
void visitSalesInRange(Database& db, int64_t fromMs, int64_t toMs, const SoldOrderVisitor& visit);

// The statements visitSalesInRange reads with (orders, their lines, their payments), each
// with the range's two parameters, so that their query plans can be checked.
std::vector<QString> soldRangeStatements();

// The usage of each code found (deleted codes included), read on `db`; ids without a code
// are absent.
QHash<QString, CouponUsageCode> couponCodesIn(Database& db, const std::vector<QString>& codeIds);

// How often a code counts as used: a single-use code by itself, a shared code together
// with every code of its promotion; the larger of their stored use counts and the number
// of orders, not voided, that carry one of them.
int64_t couponUsedCount(Database& db, const PromotionCodeRow& code);

class ReportRepository {
public:
    explicit ReportRepository(AppDatabase& database);

    // The sale time of an order of `table` (a table name or alias): a settled order counts
    // at its settlement, so a table bill opened yesterday and paid today belongs to today;
    // any other at its creation.
    static QString soldAt(const QString& table);

    // The sold orders of [from, to), by sale time (ties by row), with their lines and payments: neither
    // voided nor an open table bill. Read again after every change of the orders.
    std::vector<OrderDetail> salesInRange(const QDateTime& from, const QDateTime& to);
    Watch<std::vector<OrderDetail>> watchSalesInRange(
        const QDateTime& from, const QDateTime& to, WatchListener<std::vector<OrderDetail>> listener);

    // What `fold(db, fromMs, toMs)` makes of the sold orders of [from, to) (with
    // visitSalesInRange and couponCodesIn on the connection it gets), again after every
    // change of the orders, their lines or payments. It runs as a heavy read on a worker's
    // connection: the first result, too, arrives through the event loop.
    template <class T, class Fold>
    Watch<T> watchSalesFold(const QDateTime& from, const QDateTime& to, Fold fold, WatchListener<T> listener)
    {
        return std::make_unique<WatchedQuery<T>>(
            m_app.db(), salesTables(),
            [fold = std::move(fold), fromMs = msOf(from), toMs = msOf(to)](
                Database& db) { return fold(db, fromMs, toMs); },
            std::move(listener), WatchOptions { .weight = ReadWeight::heavy });
    }

    // The usage of each code found, deleted codes included; ids without a code are absent.
    QHash<QString, CouponUsageCode> couponCodesFor(const std::vector<QString>& codeIds);

private:
    TableSet salesTables() const;

    AppDatabase& m_app;
};

} // namespace tarlex
