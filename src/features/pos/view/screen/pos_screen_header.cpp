/*
 * Turns the till's state into its header in two steps: one function gathers what the header
 * depends on into a value that can be compared, the other makes the widget from that value and
 * binds its callbacks. Both take the values watched for the refresh, since the rate chip's time
 * and the sync status are passed on outside the facts. The callbacks hold plain pointers to the
 * container and the actions, which must therefore outlive the header; the router alone is held
 * weakly.
 */
#include "features/pos/view/screen/pos_screen_header.h"

#include "app_state/preferences/full_screen.h"
#include "app_state/router/router.h"
#include "app_state/session/store_context.h"
#include "core/profiles/store_navigation.h"
#include "core/state/provider_container.h"
#include "core/time/app_clock.h"
#include "data/providers/data_providers.h"
#include "features/onboarding/face/demo_bar.h"
#include "features/pos/flow/pos_actions.h"
#include "features/pos/view/header/pos_header.h"
#include "features/pos/view/header/rate_chip.h"
#include "features/pos/view/screen/pos_screen_watched.h"
#include "features/sync/face/sync_indicator.h"
#include "platform/printing/printer_settings_store.h"
#include "platform/scanner/scanner_settings.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QTimeZone>

namespace tarlex::pos {

namespace {

Q_LOGGING_CATEGORY(lcTillHeader, "tarlex.pos.screen")

bool hasBackControl(const app_state::SessionUser& user, const PosSetup& setup, const StoreFeatures& features)
{
    // The setup must carry a profile here, as it is dereferenced unchecked.
    return posHasBackControl(visibleStoreNav(std::optional<QString>(user.role), *setup.profile, false, features));
}

// The header's switches of the window, the sound and the receipt printer.
void bindHeaderSwitches(PosHeaderOptions& o, const TillHeaderHost& host, const TillHeaderFacts& facts)
{
    state::ProviderContainer* c = host.container;
    const bool compact = facts.breakpoints.compact;
    // A compact layout leaves the window and sound states unset, while their toggles stay bound.
    if (!compact)
        o.fullScreen = facts.fullScreen;
    if (facts.fullScreenSupported)
        o.onToggleFullScreen = [c] { c->notifier(app_state::fullScreenProvider).toggle(); };
    if (!compact)
        o.soundOn = facts.soundOn;
    // Reads the setting at the moment of the click, so a second click on the same header turns
    // back what the first one did.
    o.onToggleSound = [c] { scanner::setAddSound(*c, !c->read(scanner::addSoundOnProvider)); };
    o.autoPrint = facts.autoPrint;
    o.onToggleAutoPrint = host.toggleAutoPrint;
    const bool sideBySide = facts.breakpoints.sideBySide;
    o.onDesign = [openDesign = host.openDesign, sideBySide] { openDesign(sideBySide); };
}

} // namespace

TillHeaderFacts readTillHeaderFacts(const TillHeaderHost& host, const PosScreenWatched& watched)
{
    state::ProviderContainer* c = host.container;
    TillHeaderFacts f;
    f.breakpoints = host.breakpoints;
    // Needs a loaded setup: the value is dereferenced without a test, so the caller must wait for
    // it.
    f.setup = *watched.setupValue();
    f.openShift = watched.openShift;
    f.user = watched.user;
    f.back = watched.user && hasBackControl(*watched.user, f.setup, c->read(app_state::storeFeaturesProvider));
    f.rateShown = !f.breakpoints.compact && watched.foreignPrices;
    // A shown chip without a rate keeps an empty age. The age is stored instead of the time
    // itself, so a later clock reading alone does not make the facts differ.
    if (f.rateShown && f.setup.rate)
        f.rateAge = f.setup.rateAge(watched.now);
    // The chip shows the indicator and the two counts; the time of the last sync is not on it.
    if (watched.syncStatus && watched.syncStatus->enabled) {
        f.syncShown = true;
        f.syncIndicator = syncIndicatorOf(*watched.syncStatus);
        f.syncPending = watched.syncStatus->pending;
        f.syncRejected = watched.syncStatus->rejected;
    }
    f.fullScreen = watched.fullScreen;
    try {
        f.fullScreenSupported = c->notifier(app_state::fullScreenProvider).supported();
    } catch (const std::exception& error) {
        // The flag then keeps its false, and the header is built without the full-screen toggle.
        qCWarning(lcTillHeader) << "full screen not known:" << error.what();
    }
    f.soundOn = c->read(scanner::addSoundOnProvider);
    const auto printers = c->read(printing::printerSettingsProvider);
    if (printers.hasValue()) {
        // Three outcomes: empty while the settings have no value or name no receipt printer,
        // otherwise that printer's true or false.
        if (const std::optional<printing::SavedPrinter> receipt = printers.value().receiptPrinter())
            f.autoPrint = receipt->autoPrint;
    }
    return f;
}

PosHeader* buildTillHeader(const TillHeaderHost& host, const TillHeaderFacts& facts, const PosScreenWatched& watched,
    QWidget* demoBar, QWidget* parent)
{
    const PosSetup& setup = facts.setup;
    const PosBreakpoints& bp = facts.breakpoints;
    state::ProviderContainer* c = host.container;
    PosActions* a = host.actions;
    PosHeaderOptions o;
    o.size = bp.headerSize;
    o.storeName = setup.store.name;
    o.openShift = facts.openShift;
    o.onShiftTap = [a] { a->payment().shiftTap(); };
    // A shift still open keeps its chip even after the store has turned shifts off.
    o.showShift = setup.store.shiftsEnabled || facts.openShift.has_value();
    if (facts.user)
        o.user = *facts.user;
    o.onLock = [a] { a->cart().lock(); };
    if (facts.back)
        o.onBack = [a] { a->cart().goBack(); };
    if (facts.rateShown)
        o.rateChip = new RateChip(
            setup, watched.now, [a] { a->cart().editRate(); }, !bp.wide, parent);
    if (!demoBar) {
        // The weak pointer turns empty when the router is destroyed; the demo bar's link then does
        // nothing, as it does without a router.
        QPointer<app_state::Router> router = host.router;
        demoBar = new onboarding::DemoBar(
            *c,
            [router](const QString& location) {
                if (router)
                    router->go(location);
            },
            parent);
    }
    o.demoBar = demoBar;
    o.syncStatus = watched.syncStatus;
    // Asks the clock at each call, unlike `watched.now`, which stays at the time of the refresh.
    o.now = [c] { return QDateTime::fromMSecsSinceEpoch(c->read(appClockProvider)->nowMillis(), QTimeZone::utc()); };
    bindHeaderSwitches(o, host, facts);
    return new PosHeader(std::move(o), parent);
}

} // namespace tarlex::pos
