/*
 * Sorts offers into groups by their status at one instant, decides which card buttons an offer
 * gets and supplies the timer that can repeat the regrouping. The grouping and the button choice
 * hold no state: time, status and permission all come in as arguments.
 */
#include "features/offers/flow/offer_groups.h"

#include "core/sale/offer_rules.h"
#include "data/db/promotion_store.h"

#include <QTimer>

namespace tarlex::offers {

std::vector<OfferGroup> groupOffers(const std::vector<PromotionView>& views, int64_t nowMs)
{
    // Each group sits at the index its status casts to, so this order must match the enumerator
    // values of PromotionStatus; otherwise offers land under the wrong status.
    std::vector<OfferGroup> groups { { PromotionStatus::active, {} }, { PromotionStatus::upcoming, {} },
        { PromotionStatus::ended, {} } };
    for (const PromotionView& view : views) {
        const PromotionStatus status = offerStatusAt(promotionRuleOf(view.promotion), nowMs);
        groups[size_t(status)].offers.push_back(view);
    }
    // Empty groups go only after the loop, because erasing earlier would shift the indexes. With
    // active and ended offers alone, ended moves from index 2 to 1, so callers go by status, not
    // position.
    std::erase_if(groups, [](const OfferGroup& g) { return g.offers.empty(); });
    return groups;
}

std::vector<OfferAction> offerActions(const PromotionView& view, PromotionStatus status, bool canWrite)
{
    std::vector<OfferAction> actions;
    if (!canWrite)
        return actions;
    if (status != PromotionStatus::ended) {
        actions.push_back(OfferAction::edit);
        actions.push_back(OfferAction::stop);
    }
    if (view.promotion.requiresCode)
        actions.push_back(OfferAction::codes);
    // An upcoming offer can be removed even when used. An ended, used coupon is left with codes
    // alone, and an ended, used offer without codes gets no button.
    if (status == PromotionStatus::upcoming || !view.used)
        actions.push_back(OfferAction::remove);
    return actions;
}

QString actionKey(OfferAction action)
{
    switch (action) {
    case OfferAction::edit:
        return QStringLiteral("edit");
    case OfferAction::stop:
        return QStringLiteral("stop");
    case OfferAction::codes:
        return QStringLiteral("codes");
    case OfferAction::remove:
        return QStringLiteral("delete");
    }
    return {};
}

PeriodicScheduler qtPeriodicScheduler()
{
    return [](QObject& owner, int intervalMs, std::function<void()> tick) {
        // The timer is a child of the owner, which is also the connection's context, so ticks end
        // with the owner. The first tick comes after a full interval, not at once.
        auto* timer = new QTimer(&owner);
        timer->setInterval(intervalMs);
        QObject::connect(timer, &QTimer::timeout, &owner, std::move(tick));
        timer->start();
    };
}

} // namespace tarlex::offers
