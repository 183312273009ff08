#include "data/repositories/report_repository.h"
#include "data/repositories/repo_support.h"

#include "data/db/table_access.h"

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
    // Sales of a range are found by their sale time, and coupon uses by the code an order
    // carries; the versioned schema indexes neither. Ours, made again whenever missing. The
    // sale-time index is on soldAt's expression (unqualified, as an index must be), which
    // SQLite then recognises in the range queries.
    Database& db = m_app.db();
    db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS \"perf_orders_sold_at\""
                              " ON \"orders\" (COALESCE(\"settled_at\", \"created_at\"))"));
    db.execute(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS \"perf_orders_promotion_code\" ON \"orders\" (\"promotion_code_id\")"));
}

QString ReportRepository::soldAt(const QString& table)
{
    return QStringLiteral("COALESCE(\"%1\".\"settled_at\", \"%1\".\"created_at\")").arg(table);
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
