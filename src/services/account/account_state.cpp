#include "services/account/account_state.h"

namespace tarlex {

const state::StateProvider<AccountState> accountProvider(
    [](state::Ref&) { return AccountState {}; }, { .name = "accountProvider" });

const state::StateProvider<bool> accountAvailableProvider(
    [](state::Ref&) { return false; }, { .name = "accountAvailableProvider" });

} // namespace tarlex
