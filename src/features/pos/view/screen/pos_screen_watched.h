#pragma once

// Everything one build of the till screen reads: its layout and body take their inputs from
// this record and from nowhere else.

#include "app_state/session/app_session.h"
#include "core/state/async_value.h"
#include "data/db/generated/shift_tables.g.h"
#include "features/pos/state/pos_design.h"
#include "features/pos/state/pos_setup.h"
#include "services/sync/sync_status.h"
#include "services/update/update_state.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::pos {

struct PosScreenWatched {
    std::optional<app_state::SessionUser> user {};
    state::AsyncValue<std::optional<PosSetup>> setup = state::AsyncValue<std::optional<PosSetup>>::loading();
    std::optional<UpdateState> updateState {};
    bool canCheckout = false;
    bool canWriteProducts = false;
    bool cartEmpty = true;
    bool cartAtTable = false;
    bool fullScreen = false;
    std::optional<ShiftRow> openShift {};
    std::optional<SyncStatus> syncStatus {};
    QDateTime now {};
    bool foreignPrices = false;
    PosDesign design {};
    bool designReady = false;
    QString query {};
    bool customAmountEnabled = true;

    // The setup when it has one (also while it reloads), else none.
    const PosSetup* setupValue() const;
};

PosScreenWatched readPosScreenWatched(state::ProviderContainer& container);

} // namespace tarlex::pos
