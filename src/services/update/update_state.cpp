#include "services/update/update_state.h"

namespace tarlex {

UpdateTier UpdateState::tier() const
{
    const bool offered = phase == UpdatePhase::available || phase == UpdatePhase::required
        || (phase == UpdatePhase::failed && version.has_value());
    if (!offered || !packageForPlatform) {
        return UpdateTier::none;
    }
    if (mandatory || phase == UpdatePhase::required) {
        return UpdateTier::required;
    }
    return important ? UpdateTier::important : UpdateTier::normal;
}

bool UpdateState::overdueAt(const QDateTime& now) const
{
    return tier() == UpdateTier::required && deadline && now.toUTC() > deadline->toUTC();
}

const state::StateProvider<std::optional<UpdateState>> updateStateProvider(
    [](state::Ref&) { return std::optional<UpdateState>(); }, { .name = "updateStateProvider" });

const state::StateProvider<std::shared_ptr<UpdateService>> updateServiceProvider(
    [](state::Ref&) { return std::shared_ptr<UpdateService>(); }, { .name = "updateServiceProvider" });

} // namespace tarlex
