/*
 * Takes one snapshot of the providers the till screen depends on, so that layout and body work
 * from the same values. Shift and foreign prices are flattened to plain defaults while they have
 * no value. The setup keeps its async state, and setupValue() reduces it to a pointer for callers
 * that only need the result.
 */
#include "features/pos/view/screen/pos_screen_watched.h"

#include "app_state/preferences/full_screen.h"
#include "app_state/session/store_context.h"
#include "core/state/provider_container.h"
#include "data/providers/data_providers.h"
#include "features/pos/state/pos_cart_controller.h"
#include "features/pos/state/pos_design_store.h"
#include "features/pos/state/pos_providers.h"
#include "features/pos/state/pos_setup_providers.h"

#include <QTimeZone>

namespace tarlex::pos {

// Two things can be missing: the async value itself, or the setup inside a value that did arrive.
// The pointer leads into this record, so it must not outlive it.
const PosSetup* PosScreenWatched::setupValue() const
{
    if (!setup.hasValue() || !setup.value())
        return nullptr;
    return &*setup.value();
}

PosScreenWatched readPosScreenWatched(state::ProviderContainer& container)
{
    PosScreenWatched w;
    w.user = container.read(app_state::currentUserProvider);
    w.setup = container.read(posSetupProvider);
    w.updateState = container.read(updateStateProvider);
    w.canCheckout = container.read(app_state::canProvider(QStringLiteral("pos.checkout")));
    w.canWriteProducts = container.read(app_state::canProvider(QStringLiteral("product.write")));
    const PosCartPtr cart = container.read(posCartProvider);
    w.cartEmpty = cart->lines.empty();
    w.cartAtTable = cart->tableId.has_value();
    w.fullScreen = container.read(app_state::fullScreenProvider);
    // With no value yet, openShift stays empty, which reads the same as no open shift.
    const auto shift = container.read(posOpenShiftProvider);
    if (shift.hasValue())
        w.openShift = shift.value();
    w.syncStatus = container.read(syncStatusProvider);
    // The time comes from the container's clock, so the snapshot follows whatever clock is
    // provided there.
    w.now = QDateTime::fromMSecsSinceEpoch(container.read(appClockProvider)->nowMillis(), QTimeZone::utc());
    const auto foreign = container.read(posStoreHasForeignPricesProvider);
    w.foreignPrices = foreign.hasValue() && foreign.value();
    w.design = container.read(posDesignProvider);
    w.designReady = container.read(posDesignReadyProvider);
    w.query = container.read(posFilterProvider).text;
    w.customAmountEnabled = container.read(app_state::storeFeaturesProvider).customAmountEnabled;
    return w;
}

} // namespace tarlex::pos
