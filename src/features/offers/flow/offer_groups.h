#pragma once

// The offers list's grouping: every offer in the group of its status at one instant, the
// groups in the order active, upcoming, ended, each keeping the list's order, and which card
// buttons an offer has. The regrouping runs again on a periodic tick whose scheduler is
// injected, so that a test moves time without sleeping.

#include "core/sale/promotion.h"
#include "data/repositories/promotion_repository.h"

#include <QObject>

#include <functional>
#include <vector>

namespace tarlex::offers {

struct OfferGroup {
    PromotionStatus status = PromotionStatus::active;
    std::vector<PromotionView> offers;
};

// Only the groups that have offers.
std::vector<OfferGroup> groupOffers(const std::vector<PromotionView>& views, int64_t nowMs);

enum class OfferAction { edit, stop, codes, remove };

// Edit and stop unless ended; codes for a coupon; delete while upcoming or never used. None
// without the permission.
std::vector<OfferAction> offerActions(const PromotionView& view, PromotionStatus status, bool canWrite);
QString actionKey(OfferAction action); // "edit", "stop", "codes", "delete"

// Starts `tick` every `intervalMs` for as long as `owner` lives.
using PeriodicScheduler = std::function<void(QObject& owner, int intervalMs, std::function<void()> tick)>;
// The scheduler of the running program: a QTimer owned by `owner`.
PeriodicScheduler qtPeriodicScheduler();

inline constexpr int kRegroupIntervalMs = 30'000;

} // namespace tarlex::offers
