/*
 * Picks the till's quick products from sales statistics and prices them for the till.
 * posQuickItemsProvider hands quickIds to the repository as its ranking function; that ranks the
 * statistics by order count and by recency and merges both lists. posQuickProvider then turns the
 * listed items into PosProducts with the setup's currency and rate, the promotions and the store's
 * units. The ranking functions use nothing but their arguments, so they can run away from the
 * providers' thread.
 */
#include "features/pos/state/quick_products.h"

#include "data/providers/catalog_query_repository_provider.h"
#include "data/providers/data_providers.h"
#include "data/providers/store_unit_providers.h"
#include "data/providers/watch_stream.h"
#include "features/pos/state/pos_providers.h"
#include "features/pos/state/pos_setup_providers.h"

#include <QTimeZone>

#include <algorithm>

namespace tarlex::pos {

namespace {

std::vector<SoldStat> soldOnly(const std::vector<SoldStat>& stats)
{
    // Filtering into a copy also gives the callers a list they can sort while the input stays
    // untouched.
    std::vector<SoldStat> sold;
    std::copy_if(
        stats.begin(), stats.end(), std::back_inserter(sold), [](const SoldStat& s) { return s.orderCount > 0; });
    return sold;
}

std::vector<QString> firstIds(const std::vector<SoldStat>& stats)
{
    std::vector<QString> ids;
    // Takes the list as it comes, so it must already be sorted; a shorter list gives fewer ids.
    for (size_t i = 0; i < stats.size() && i < kQuickRankLimit; ++i)
        ids.push_back(stats[i].productId);
    return ids;
}

bool quickHolds(const std::vector<QString>& ids, const QString& id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The setup's store id alone, so that other changes of the setup keep the window start.
const state::Provider<std::optional<QString>> quickStoreIdProvider(
    [](state::Ref& ref) -> std::optional<QString> {
        const auto setup = ref.watch(posSetupProvider);
        // A loading setup and a missing store both give none, and the item provider answers both
        // with an empty list.
        if (!setup.hasValue() || !setup.value())
            return std::nullopt;
        return setup.value()->store.id;
    },
    { .name = "quickStoreIdProvider", .autoDispose = true });

} // namespace

std::vector<QString> rankTopSold(const std::vector<SoldStat>& stats)
{
    std::vector<SoldStat> sold = soldOnly(stats);
    std::sort(sold.begin(), sold.end(), [](const SoldStat& a, const SoldStat& b) {
        // Seven orders come before five; of two products with five orders each, the one sold later
        // comes first. The id settles full ties, because std::sort does not keep the input order
        // of equal entries.
        if (a.orderCount != b.orderCount)
            return a.orderCount > b.orderCount;
        if (a.lastSoldAtMs != b.lastSoldAtMs)
            return a.lastSoldAtMs > b.lastSoldAtMs;
        return a.productId.compare(b.productId) < 0;
    });
    return firstIds(sold);
}

std::vector<QString> rankRecentSold(const std::vector<SoldStat>& stats)
{
    std::vector<SoldStat> sold = soldOnly(stats);
    std::sort(sold.begin(), sold.end(), [](const SoldStat& a, const SoldStat& b) {
        // The order count only decides who takes part, through soldOnly; it does not influence the
        // order here.
        if (a.lastSoldAtMs != b.lastSoldAtMs)
            return a.lastSoldAtMs > b.lastSoldAtMs;
        return a.productId.compare(b.productId) < 0;
    });
    return firstIds(sold);
}

std::vector<QString> mergeQuick(const std::vector<QString>& recent, const std::vector<QString>& top)
{
    // With 12 ids in each list and none shared, the result is top 1 to 8, then recent 1 to 4, and
    // the last loop adds nothing. If recent holds only ids already chosen, the last loop fills up
    // with top 9 to 12 instead.
    std::vector<QString> ids;
    for (const QString& id : top) {
        if (ids.size() >= kQuickTopFirst)
            break;
        if (!quickHolds(ids, id))
            ids.push_back(id);
    }
    size_t added = 0;
    for (const QString& id : recent) {
        if (added >= kQuickRecentMax || ids.size() >= kQuickLimit)
            break;
        if (!quickHolds(ids, id)) {
            ids.push_back(id);
            // Only ids really added count, so a recent seller that is already among the top ones
            // does not use up a place.
            ++added;
        }
    }
    // Starts again at the front of the top list; quickHolds skips the ids chosen before.
    for (const QString& id : top) {
        if (ids.size() >= kQuickLimit)
            break;
        if (!quickHolds(ids, id))
            ids.push_back(id);
    }
    return ids;
}

std::vector<QString> quickIds(const std::vector<SoldStat>& stats)
{
    return mergeQuick(rankRecentSold(stats), rankTopSold(stats));
}

const state::StreamProvider<std::vector<ProductListItem>> posQuickItemsProvider(
    [](state::Ref& ref, state::StreamSink<std::vector<ProductListItem>> sink) {
        const std::optional<QString> storeId = ref.watch(quickStoreIdProvider);
        if (!storeId) {
            // Sending an empty list gives the readers a value instead of an endless loading state.
            // The watched store id builds the provider again once there is a store.
            sink.add({});
            return;
        }
        // The clock is read, not watched, so passing time alone does not restart the query.
        const QDateTime start
            = QDateTime::fromMSecsSinceEpoch(ref.read(appClockProvider)->nowMillis(), QTimeZone::utc())
                  .addSecs(-kQuickWindowSeconds);
        followWatch(ref, ref.watch(catalogQueryRepositoryProvider), sink,
            [start, storeId](CatalogQueryRepository& catalog, auto listener) {
                return catalog.watchSoldPicks(start, *storeId, &quickIds, std::move(listener));
            });
    },
    { .name = "posQuickItemsProvider", .autoDispose = true });

const state::Provider<std::vector<PosProduct>> posQuickProvider(
    [](state::Ref& ref) -> std::vector<PosProduct> {
        const auto items = ref.watch(posQuickItemsProvider);
        const auto setup = ref.watch(posSetupProvider);
        if (!items.hasValue() || !setup.hasValue() || items.value().empty() || !setup.value())
            return {};

        // Promotions and units are not waited for: until they have a value, the products are made
        // without rules and unit references, and the watches rebuild the list when they arrive.
        const auto rules = ref.watch(promotionRulesProvider);
        const auto units = ref.watch(storeUnitsProvider);
        const std::vector<StoreUnitRef> unitRefs
            = units.hasValue() ? storeUnitRefsOf(units.value()) : std::vector<StoreUnitRef> {};
        const PosSetup& loaded = *setup.value();
        const std::optional<RateContext> rate = loaded.rateContext();
        // Lets productRules point at a valid empty list, so that no rules have to be copied per
        // product.
        static const std::vector<PromotionRule> noRules;
        std::vector<PosProduct> products;
        for (const ProductListItem& item : items.value()) {
            const std::vector<PromotionRule>* productRules = &noRules;
            if (rules.hasValue()) {
                const auto found = rules.value().constFind(item.product.id);
                if (found != rules.value().constEnd())
                    productRules = &found.value();
            }
            // An item that yields no till product is left out and the others keep their order, so
            // the result can be shorter than the item list.
            if (std::optional<PosProduct> product
                = posProductFrom(item, loaded.currency, rate, *productRules, unitRefs))
                products.push_back(std::move(*product));
        }
        return products;
    },
    { .name = "posQuickProvider", .autoDispose = true });

} // namespace tarlex::pos
