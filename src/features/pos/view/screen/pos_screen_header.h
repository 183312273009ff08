#pragma once

// The till's header as the screen builds it for one layout: the store, the shift, the
// member, the rate chip, the demo bar and the header's switches, each bound to the till's
// actions.

#include "app_state/session/app_session.h"
#include "data/db/generated/shift_tables.g.h"
#include "features/pos/state/pos_setup.h"
#include "features/pos/view/screen/pos_screen_layout.h"
#include "ui/controls/sync_status_chip.h"

#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::app_state {
class Router;
}

namespace tarlex::pos {

class PosActions;
class PosHeader;
struct PosScreenWatched;

struct TillHeaderHost {
    state::ProviderContainer* container = nullptr;
    PosActions* actions = nullptr;
    app_state::Router* router = nullptr; // may be none
    PosBreakpoints breakpoints {};
    std::function<void()> toggleAutoPrint;
    std::function<void(bool sideBySide)> openDesign;
};

// Everything the header shows and offers, read once per refresh: a header built for equal facts
// looks and acts the same, so the screen keeps the one it has (and the keys in it) until they
// differ. The shift chip's minute and the demo bar follow their own changes.
struct TillHeaderFacts {
    PosBreakpoints breakpoints {};
    PosSetup setup {};
    std::optional<ShiftRow> openShift {};
    std::optional<app_state::SessionUser> user {};
    bool back = false;
    // The rate chip's age of the rate, while the chip is shown.
    std::optional<RateAge> rateAge {};
    bool rateShown = false;
    bool syncShown = false;
    ui::SyncIndicator syncIndicator = ui::SyncIndicator::synced;
    int64_t syncPending = 0;
    int64_t syncRejected = 0;
    bool fullScreen = false;
    bool fullScreenSupported = false;
    bool soundOn = false;
    std::optional<bool> autoPrint {};

    friend bool operator==(const TillHeaderFacts&, const TillHeaderFacts&) = default;
};

TillHeaderFacts readTillHeaderFacts(const TillHeaderHost& host, const PosScreenWatched& watched);

// The header for `facts`, with `demoBar` above its bar when given (the one a header built
// before had: it watches demo mode itself, so it moves over rather than read it again), or a
// new one.
PosHeader* buildTillHeader(const TillHeaderHost& host, const TillHeaderFacts& facts, const PosScreenWatched& watched,
    QWidget* demoBar, QWidget* parent);

} // namespace tarlex::pos
