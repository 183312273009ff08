/*
 * Provides a constant false that depends on no other provider.
 */
#include "platform/store_rules.h"

namespace tarlex::platform {

const state::Provider<bool> appStoreRulesProvider(
    [](state::Ref&) { return false; }, { .name = "appStoreRulesProvider" });

} // namespace tarlex::platform
