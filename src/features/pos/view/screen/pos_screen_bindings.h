#pragma once

// The real dialogs, sheets and neighbouring services behind the till's actions, as the till
// screen binds them: every entry opens over the till's own provider container, so that a
// sheet reads the same cart, setup and repositories as the till.

#include "features/pos/actions/pos_dialogs.h"

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::app_state {
class Router;
}

namespace tarlex::pos {

PosDialogs tillDialogs(state::ProviderContainer& container);

// `router` may be none (a till shown without one): then going, pushing and closing pages are
// left unset, which the actions take as "no router".
PosNeighbours tillNeighbours(state::ProviderContainer& container, app_state::Router* router);

} // namespace tarlex::pos
