#include "data/repositories/repo_indexes.h"

namespace tarlex {

const std::vector<QString>& repositoryIndexSql()
{
    static const std::vector<QString> all = {
        // A member's discounted sales of the store day, found by their sale time.
        QStringLiteral("CREATE INDEX IF NOT EXISTS \"perf_orders_cashier_sold\" ON \"orders\" (\"cashier_id\", "
                       "COALESCE(\"settled_at\", \"created_at\"))"),
        // The voids made while a shift ran.
        QStringLiteral("CREATE INDEX IF NOT EXISTS \"perf_order_voids_voided\" ON \"order_voids\" (\"voided_at\")"),
        // The sales of a report range, by sale time (soldAt's expression, unqualified).
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS \"perf_orders_sold_at\" ON \"orders\" (COALESCE(\"settled_at\", \"created_at\"))"),
        // The orders that carry a coupon code, for its use count.
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS \"perf_orders_promotion_code\" ON \"orders\" (\"promotion_code_id\")"),
        // The scan lookup by a product's own barcode, which asks without the store's id; the
        // id decides between products that share a code.
        QStringLiteral("CREATE INDEX IF NOT EXISTS \"perf_products_barcode\" ON \"products\" (\"barcode\", \"id\")"),
    };
    return all;
}

void ensureRepositoryIndexes(AppDatabase& database)
{
    Database& db = database.db();
    db.transaction([&] {
        for (const QString& sql : repositoryIndexSql())
            db.execute(sql);
    });
}

} // namespace tarlex
