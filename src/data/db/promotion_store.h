#pragma once

// Queries over stored promotions: a promotion's product list, and the stored rows turned
// into the price rules of the till and of coupon checks.

#include "core/sale/coupon.h"
#include "core/sale/promotion.h"
#include "data/db/app_database.h"

#include <QDateTime>
#include <QHash>

#include <vector>

namespace tarlex {

// Makes the promotion's products exactly `productIds` (a repeated id counts once). Runs in
// the caller's transaction; the products are not checked to exist.
void replacePromotionItems(AppDatabase& app, const QString& promotionId, const std::vector<QString>& productIds);
// In the order the database gives them.
std::vector<QString> promotionProductIds(AppDatabase& app, const QString& promotionId);

PromotionRule promotionRuleOf(const PromotionRow& row);
CouponRule couponRuleOf(const PromotionRow& row, const std::vector<QString>& productIds);
// The code text itself is not part of the rule.
CouponCodeRow couponCodeOf(const PromotionCodeRow& row);

// The running offers of a store by product: promotions that need no code, are not deleted
// and have not ended by `now` (the earlier of planned and manual end). One that starts
// later is listed already; the offer choice applies the start.
QHash<QString, std::vector<PromotionRule>> promotionRulesByProduct(
    AppDatabase& app, const QString& storeId, const QDateTime& now);

} // namespace tarlex
