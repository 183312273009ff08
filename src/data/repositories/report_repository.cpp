#include "data/repositories/report_repository.h"
#include "data/repositories/repo_support.h"

#include "data/db/converters.h"
#include "data/db/table_access.h"
#include "data/repositories/order_loader.h"

#include <QSet>

namespace tarlex {

namespace {

int64_t integerAt(const std::vector<ResultRow>& rows)
{
    const auto* value = std::get_if<int64_t>(&rows.at(0).values().at(0));
    return value ? *value : 0;
}

} // namespace

int64_t couponUsedCount(Database& db, const PromotionCodeRow& code)
{
    // The codes that share the count, with their stored counts summed in SQL.
    static const QString codesOfPromotion
        = QStringLiteral("SELECT COALESCE(SUM(\"used_count\"), 0) FROM \"promotion_codes\" WHERE \"promotion_id\" = ?");
    static const QString ordersOfPromotion
        = QStringLiteral("SELECT COUNT(*) FROM \"orders\" WHERE \"voided_at\" IS NULL AND \"promotion_code_id\" IN"
                         " (SELECT \"id\" FROM \"promotion_codes\" WHERE \"promotion_id\" = ?)");
    static const QString ordersOfCode
        = QStringLiteral("SELECT COUNT(*) FROM \"orders\" WHERE \"voided_at\" IS NULL AND \"promotion_code_id\" = ?");
    if (code.singleUse)
        return std::max(code.usedCount, integerAt(db.select(ordersOfCode, { code.id })));
    const int64_t stored = integerAt(db.select(codesOfPromotion, { code.promotionId }));
    return std::max(stored, integerAt(db.select(ordersOfPromotion, { code.promotionId })));
}

ReportRepository::ReportRepository(AppDatabase& database)
    : m_app(database)
{
}

QString ReportRepository::soldAt(const QString& table)
{
    return QStringLiteral("COALESCE(\"%1\".\"settled_at\", \"%1\".\"created_at\")").arg(table);
}

std::vector<OrderDetail> ReportRepository::salesInRange(const QDateTime& from, const QDateTime& to)
{
    static const QString tail
        = QStringLiteral("WHERE %1 >= ? AND %1 < ? AND \"payment_status_key\" <> 'open' AND \"voided_at\" IS NULL"
                         " ORDER BY %1 ASC")
              .arg(soldAt(QStringLiteral("orders")));
    return loadOrderDetails(m_app, tail, { msOf(from), msOf(to) });
}

Watch<std::vector<OrderDetail>> ReportRepository::watchSalesInRange(
    const QDateTime& from, const QDateTime& to, WatchListener<std::vector<OrderDetail>> listener)
{
    return std::make_unique<WatchedQuery<std::vector<OrderDetail>>>(
        m_app.db(),
        TableSet { m_app.orders().tableName(), m_app.orderItems().tableName(), m_app.orderPayments().tableName() },
        [this, from, to] { return salesInRange(from, to); }, std::move(listener));
}

QHash<QString, CouponUsageCode> ReportRepository::couponCodesFor(const std::vector<QString>& codeIds)
{
    QHash<QString, CouponUsageCode> out;
    std::vector<QString> ids;
    QSet<QString> seen;
    for (const QString& id : codeIds) {
        if (!seen.contains(id)) {
            seen.insert(id);
            ids.push_back(id);
        }
    }
    if (ids.empty())
        return out;
    Database& db = m_app.db();
    for (const std::vector<QString>& slice : chunked(ids)) {
        const std::vector<SqlValue> args(slice.begin(), slice.end());
        const auto codes = selectRows(
            db, m_app.promotionCodes(), QStringLiteral("WHERE \"id\" IN ") + sqlPlaceholders(slice.size()), args);
        for (const PromotionCodeRow& code : codes) {
            const auto promotions
                = selectRows(db, m_app.promotions(), QStringLiteral("WHERE \"id\" = ?"), { code.promotionId });
            CouponUsageCode usage;
            usage.singleUse = code.singleUse;
            usage.usedCount = couponUsedCount(db, code);
            usage.usageLimit = promotions.empty() ? std::nullopt : promotions.front().usageLimit;
            out.insert(code.id, usage);
        }
    }
    return out;
}

} // namespace tarlex
