/*
 * Sorts products into three lists by the one expiry badge their lots earn on a given day.
 * expiryArticlesOf works from its arguments alone; the provider feeds it the loaded lots and the
 * store day.
 */
#include "features/stock/state/expiry_articles.h"

#include "app_state/timer/store_day.h"
#include "core/state/async_provider.h"
#include "core/stock/expiry_badge.h"
#include "data/providers/stock_lot_providers.h"

namespace tarlex::stock {

std::vector<QString> ExpiryArticles::soon() const
{
    std::vector<QString> ids = week;
    ids.insert(ids.end(), month.begin(), month.end());
    return ids;
}

ExpiryArticles expiryArticlesOf(const LotsByProduct& lots, const QString& day)
{
    ExpiryArticles articles;
    for (const auto& [productId, product] : lots) {
        const std::optional<ExpiryBadge> badge = ExpiryBadge::of(product.lots, day);
        // A product without a badge goes in no list. The others go through the switch once with
        // their single badge, which is what keeps the three lists disjoint.
        if (!badge)
            continue;
        switch (badge->kind) {
        case ExpiryBadgeKind::expired:
            articles.expired.push_back(productId);
            break;
        case ExpiryBadgeKind::week:
            articles.week.push_back(productId);
            break;
        case ExpiryBadgeKind::month:
            articles.month.push_back(productId);
            break;
        }
    }
    return articles;
}

const state::Provider<ExpiryArticles> expiryArticlesProvider(
    [](state::Ref& ref) {
        const LotsByProduct* lots = loadedLots(ref.watch(productLotsProvider));
        // The day is watched before the early return, so it is a dependency even while the lots
        // are loading.
        const QString day = ref.watch(app_state::storeDayProvider);
        if (!lots)
            return ExpiryArticles {};
        return expiryArticlesOf(*lots, day);
    },
    { .name = "expiryArticlesProvider" });

} // namespace tarlex::stock
