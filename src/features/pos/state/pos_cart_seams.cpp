// What the cart controller asks of the till's other state: the expired-stock check, the
// loaded promotions and the add feedback (the program's add beep, switched by the scanner
// settings in force).

#include "features/pos/state/pos_cart_controller.h"
#include "features/pos/state/pos_expiry.h"
#include "features/pos/state/pos_providers.h"
#include "platform/scanner/add_feedback.h"

namespace tarlex::pos {

const state::Provider<PosIncreaseCheck> posIncreaseCheckProvider(
    [](state::Ref& ref) -> PosIncreaseCheck {
        state::ProviderContainer* container = &ref.container();
        return [container](const PosCart& before, const PosCart& after) {
            return expiryGuardBlocks(*container, before, after);
        };
    },
    { .name = "posIncreaseCheckProvider" });

const state::Provider<std::optional<QSet<QString>>> posLivePromotionIdsProvider(
    [](state::Ref& ref) { return livePromotionIdsOf(ref.watch(promotionRulesProvider)); },
    { .name = "posLivePromotionIdsProvider" });

const state::Provider<PosAddFeedback> posAddFeedbackProvider(
    [](state::Ref& ref) -> PosAddFeedback {
        state::ProviderContainer* container = &ref.container();
        return [container] { scanner::playScanFeedback(*container); };
    },
    { .name = "posAddFeedbackProvider" });

} // namespace tarlex::pos
