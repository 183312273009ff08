#pragma once

// The till's header as the screen builds it for one layout: the store, the shift, the
// member, the rate chip, the demo bar and the header's switches, each bound to the till's
// actions.

#include "features/pos/view/screen/pos_screen_layout.h"

#include <functional>

class QWidget;

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::app_state {
class Router;
}

namespace tarlex::pos {

class PosActions;
struct PosScreenWatched;

struct TillHeaderHost {
    state::ProviderContainer* container = nullptr;
    PosActions* actions = nullptr;
    app_state::Router* router = nullptr; // may be none
    PosBreakpoints breakpoints {};
    std::function<void()> toggleAutoPrint;
    std::function<void(bool sideBySide)> openDesign;
};

QWidget* buildTillHeader(const TillHeaderHost& host, const PosScreenWatched& watched, QWidget* parent);

} // namespace tarlex::pos
