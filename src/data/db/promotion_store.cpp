/*
 * Stores a promotion's product list and turns stored promotion rows into the rules that price and
 * coupon checks work on. Date columns become milliseconds since the epoch on the way, with none
 * kept as none. The coupon rule wraps the plain promotion rule, and the listing by product maps
 * its joined rows through that same conversion, so a new rule field has to be filled in one place.
 */
#include "data/db/promotion_store.h"

#include "data/db/table_access.h"

#include <QSet>

namespace tarlex {

namespace {

std::optional<int64_t> msOrNull(const std::optional<QDateTime>& time)
{
    return time ? std::optional<int64_t>(time->toMSecsSinceEpoch()) : std::nullopt;
}

} // namespace

void replacePromotionItems(AppDatabase& app, const QString& promotionId, const std::vector<QString>& productIds)
{
    // The old list goes first, so an empty `productIds` leaves the promotion without products.
    // Between this and the last insert the list is incomplete, which is why the caller's
    // transaction matters.
    remove(app.db(), app.promotionItems(), QStringLiteral("promotion_id = ?"), { promotionId });
    QSet<QString> seen;
    for (const QString& productId : productIds) {
        // For A, B, A the second A is skipped here, and two rows are inserted.
        if (seen.contains(productId))
            continue;
        seen.insert(productId);
        insert(app.db(), app.promotionItems(), PromotionItemsCompanion::insert(promotionId, productId),
            InsertMode::insertOrIgnore);
    }
}

std::vector<QString> promotionProductIds(AppDatabase& app, const QString& promotionId)
{
    std::vector<QString> ids;
    for (const PromotionItemRow& row :
        selectRows(app.db(), app.promotionItems(), QStringLiteral("WHERE promotion_id = ?"), { promotionId }))
        ids.push_back(row.productId);
    return ids;
}

PromotionRule promotionRuleOf(const PromotionRow& row)
{
    PromotionRule rule;
    rule.id = row.id;
    rule.kindKey = row.kindKey;
    rule.percentBp = row.percentBp;
    rule.amountMinor = row.amountMinor;
    rule.currencyCode = row.currencyCode;
    rule.startsAt = row.startsAt.toMSecsSinceEpoch();
    rule.endsAt = msOrNull(row.endsAt);
    rule.endedAt = msOrNull(row.endedAt);
    rule.deletedAt = msOrNull(row.deletedAt);
    return rule;
}

CouponRule couponRuleOf(const PromotionRow& row, const std::vector<QString>& productIds)
{
    // The row holds no product list, so the caller passes it in, for instance from
    // `promotionProductIds`.
    CouponRule rule;
    rule.promotion = promotionRuleOf(row);
    rule.requiresCode = row.requiresCode;
    rule.targetKey = row.targetKey;
    rule.minTotalMinor = row.minTotalMinor;
    rule.usageLimit = row.usageLimit;
    rule.productIds = productIds;
    return rule;
}

CouponCodeRow couponCodeOf(const PromotionCodeRow& row)
{
    return CouponCodeRow { row.promotionId, row.singleUse, msOrNull(row.deletedAt) };
}

QHash<QString, std::vector<PromotionRule>> promotionRulesByProduct(
    AppDatabase& app, const QString& storeId, const QDateTime& now)
{
    const int64_t nowMs = now.toMSecsSinceEpoch();
    QHash<QString, std::vector<PromotionRule>> byProduct;
    // The join gives one row for each pair of promotion and product: a promotion with three
    // products comes back three times and is listed under each of them. One without products does
    // not appear.
    const std::vector<ResultRow> rows
        = app.db().select(QStringLiteral("SELECT p.*, i.product_id AS item_product_id FROM promotions p "
                                         "JOIN promotion_items i ON i.promotion_id = p.id "
                                         "WHERE p.store_id = ? AND p.deleted_at IS NULL AND p.requires_code = 0"),
            { storeId });
    for (const ResultRow& row : rows) {
        const PromotionRule rule = promotionRuleOf(app.promotions().map(row));
        // The earlier end counts: planned for 2000 and ended by hand at 1500 gives 1500. With
        // neither set the promotion runs on without limit.
        std::optional<int64_t> end = rule.endsAt;
        if (rule.endedAt && (!end || *rule.endedAt < *end))
            end = rule.endedAt;
        // The end itself is already outside: with an end of 1500, the offer still counts at 1499
        // and is gone at 1500.
        if (end && nowMs >= *end)
            continue;
        // The name must match the alias in the SELECT, because the result of `find` is
        // dereferenced directly.
        byProduct[std::get<QString>(*row.find(u"item_product_id"))].push_back(rule);
    }
    return byProduct;
}

} // namespace tarlex
