/*
 * Streams offers and coupon codes from the repositories' watches to the screens, and turns rows
 * into the values those screens show. The two offer streams pass the repository's lists on as they
 * come, while the code stream first joins each list with its use counts. The summary is then
 * computed from that joined list, and its rule for shared codes relies on how those counts are
 * reported.
 */
#include "features/offers/state/offer_providers.h"

#include "data/providers/coupon_repository_provider.h"
#include "data/providers/data_providers.h"
#include "data/providers/promotion_repository_provider.h"
#include "data/providers/watch_stream.h"
#include "data/repositories/coupon_repository.h"
#include "data/repositories/coupon_usage.h"

namespace tarlex::catalog {

const state::StreamProvider<std::vector<PromotionView>> offerViewsProvider(
    [](state::Ref& ref, state::StreamSink<std::vector<PromotionView>> sink) {
        followWatch(ref, ref.watch(promotionRepositoryProvider), sink,
            [](PromotionRepository& promotions, auto listener) { return promotions.watchAll(std::move(listener)); });
    },
    { .name = "offerViewsProvider", .autoDispose = true });

const state::StreamProviderFamily<std::vector<PromotionView>, QString> productOffersProvider(
    [](state::Ref& ref, const QString& productId, state::StreamSink<std::vector<PromotionView>> sink) {
        // The product id is captured by value, so the callback doesn't depend on the lifetime of
        // the reference parameter.
        followWatch(ref, ref.watch(promotionRepositoryProvider), sink,
            [productId](PromotionRepository& promotions, auto listener) {
                return promotions.watchForProduct(productId, std::move(listener));
            });
    },
    { .name = "productOffersProvider", .autoDispose = true });

const state::StreamProviderFamily<std::vector<CouponCodeUses>, QString> couponCodesProvider(
    [](state::Ref& ref, const QString& offerId, state::StreamSink<std::vector<CouponCodeUses>> sink) {
        std::shared_ptr<CouponRepository> coupons = ref.watch(couponRepositoryProvider);
        // The counts are read synchronously as each list arrives, in one grouped count, so
        // the next list is taken up only once this one's result is out.
        std::shared_ptr<AppDatabase> database = ref.watch(appDatabaseProvider);
        // The listener's lambda holds the database by shared pointer, so the database stays open
        // to the counting for as long as the listener exists.
        keepWatch(ref,
            coupons->watchCodes(offerId,
                streamListener<std::vector<PromotionCodeRow>>(sink,
                    [database](const std::vector<PromotionCodeRow>& codes) {
                        // The counts are matched to the codes by position, so couponUsedCounts has
                        // to give one count per code in the same order; the loop reads uses[i] for
                        // each code without a further check.
                        const std::vector<int64_t> uses = couponUsedCounts(*database, codes);
                        std::vector<CouponCodeUses> counted;
                        counted.reserve(codes.size());
                        for (size_t i = 0; i < codes.size(); ++i)
                            counted.push_back({ codes[i], uses[i] });
                        return counted;
                    })),
            coupons);
    },
    { .name = "couponCodesProvider", .autoDispose = true });

std::vector<StoredPrice> storedPricesOf(const std::vector<ProductPriceRow>& prices)
{
    std::vector<StoredPrice> stored;
    stored.reserve(prices.size());
    for (const ProductPriceRow& row : prices)
        stored.push_back({ row.currencyCode, row.sellMinor, row.costMinor });
    return stored;
}

CouponSummary couponSummary(const std::vector<CouponCodeUses>& codes)
{
    CouponSummary summary { int64_t(codes.size()), 0 };
    // Two single-use codes with 1 and 0 uses and two shared codes reporting 5 each give 4 codes
    // and 6 uses, not 11. A flag is needed because the first shared code may report 0 and still
    // counts as the one taken. An empty list gives 0 and 0.
    bool sharedCounted = false;
    for (const CouponCodeUses& entry : codes) {
        if (entry.code.singleUse) {
            summary.uses += entry.uses;
        } else if (!sharedCounted) {
            summary.uses += entry.uses;
            sharedCounted = true;
        }
    }
    return summary;
}

} // namespace tarlex::catalog
