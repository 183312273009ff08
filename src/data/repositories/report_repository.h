#pragma once

// The reads behind the sales reports. Nothing here writes.

#include "core/sale/coupon.h"
#include "data/db/app_database.h"
#include "data/db/converters.h"
#include "data/db/watched_query.h"
#include "data/repositories/order_models.h"
#include "data/repositories/report_models.h"

#include <QDateTime>
#include <QHash>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tarlex {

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
