#pragma once

// The reads behind the sales reports. Nothing here writes.

#include "core/sale/coupon.h"
#include "data/db/app_database.h"
#include "data/db/watched_query.h"
#include "data/repositories/order_models.h"

#include <QHash>

#include <functional>
#include <memory>
#include <vector>

namespace tarlex {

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

    // The sold orders of [from, to), by sale time, with their lines and payments: neither
    // voided nor an open table bill. Read again after every change of the orders.
    std::vector<OrderDetail> salesInRange(const QDateTime& from, const QDateTime& to);
    Watch<std::vector<OrderDetail>> watchSalesInRange(
        const QDateTime& from, const QDateTime& to, WatchListener<std::vector<OrderDetail>> listener);

    // The usage of each code found, deleted codes included; ids without a code are absent.
    QHash<QString, CouponUsageCode> couponCodesFor(const std::vector<QString>& codeIds);

private:
    AppDatabase& m_app;
};

} // namespace tarlex
