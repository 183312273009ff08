// What the cart controller asks of the till's other state: the expired-stock check, the
// loaded promotions and the add feedback. Until those are wired these answer as a till
// without lots, without loaded promotions and without a sound would.

#include "features/pos/state/pos_cart_controller.h"

namespace tarlex::pos {

const state::Provider<PosIncreaseCheck> posIncreaseCheckProvider(
    [](state::Ref&) -> PosIncreaseCheck {
        return [](const PosCart&, const PosCart&) { return std::optional<QString>(); };
    },
    { .name = "posIncreaseCheckProvider" });

const state::Provider<std::optional<QSet<QString>>> posLivePromotionIdsProvider(
    [](state::Ref&) { return std::optional<QSet<QString>>(); }, { .name = "posLivePromotionIdsProvider" });

const state::Provider<PosAddFeedback> posAddFeedbackProvider(
    [](state::Ref&) -> PosAddFeedback { return [] {}; }, { .name = "posAddFeedbackProvider" });

} // namespace tarlex::pos
