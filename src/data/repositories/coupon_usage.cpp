/*
 * Works out the use counts of a list of codes in two passes: first one tally for each distinct
 * promotion, then one number per code from its promotion's tally. The number of queries grows with
 * the promotions, two for each, and not with the codes. An empty list runs no query.
 */
#include "data/repositories/coupon_usage.h"

#include "data/db/table_access.h"

#include <QHash>

#include <algorithm>

namespace tarlex {

std::vector<int64_t> couponUsedCounts(AppDatabase& app, const std::vector<PromotionCodeRow>& codes)
{
    Database& db = app.db();
    // Per promotion: every code's stored count and the orders of each code, as one grouped
    // count (through the orders' coupon code index), instead of a count per code.
    struct Tally {
        QHash<QString, int64_t> stored;
        QHash<QString, int64_t> ordered;
        int64_t storedAll = 0;
        int64_t orderedAll = 0;
    };
    QHash<QString, Tally> tallies;
    for (const PromotionCodeRow& code : codes) {
        if (tallies.contains(code.promotionId))
            continue;
        Tally tally;
        // Deleted codes are read too, and single-use ones also add to storedAll, as in
        // CouponRepository::usedCount.
        for (const PromotionCodeRow& row :
            selectRows(db, app.promotionCodes(), QStringLiteral("WHERE \"promotion_id\" = ?"), { code.promotionId })) {
            tally.stored.insert(row.id, row.usedCount);
            tally.storedAll += row.usedCount;
        }
        for (const ResultRow& row :
            db.select(QStringLiteral(
                          "SELECT \"promotion_code_id\", COUNT(\"id\") FROM \"orders\" WHERE \"voided_at\" IS NULL "
                          "AND \"promotion_code_id\" IN (SELECT \"id\" FROM \"promotion_codes\" WHERE "
                          "\"promotion_id\" = ?) GROUP BY \"promotion_code_id\""),
                { code.promotionId })) {
            const int64_t n = std::get<int64_t>(row.values().at(1));
            tally.ordered.insert(std::get<QString>(row.values().at(0)), n);
            tally.orderedAll += n;
        }
        tallies.insert(code.promotionId, std::move(tally));
    }
    std::vector<int64_t> counts;
    counts.reserve(codes.size());
    for (const PromotionCodeRow& code : codes) {
        const Tally& tally = tallies[code.promotionId];
        // A code without orders has no group in the result, so its order count falls back to 0;
        // one without a stored row falls back to the count passed in. For a shared code the sums
        // are compared: 4 stored and 5 ordered give 5.
        counts.push_back(code.singleUse
                ? std::max(tally.stored.value(code.id, code.usedCount), tally.ordered.value(code.id, 0))
                : std::max(tally.storedAll, tally.orderedAll));
    }
    return counts;
}

} // namespace tarlex
