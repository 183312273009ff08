#include "features/pos/view/screen/pos_screen_header.h"

#include "app_state/preferences/full_screen.h"
#include "app_state/router/router.h"
#include "app_state/session/store_context.h"
#include "core/profiles/store_navigation.h"
#include "core/state/provider_container.h"
#include "core/time/app_clock.h"
#include "data/providers/data_providers.h"
#include "features/common/demo/demo_bar.h"
#include "features/pos/flow/pos_actions.h"
#include "features/pos/view/header/pos_header.h"
#include "features/pos/view/header/rate_chip.h"
#include "features/pos/view/screen/pos_screen_watched.h"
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
    return posHasBackControl(visibleStoreNav(std::optional<QString>(user.role), *setup.profile, false, features));
}

// The header's switches of the window, the sound and the receipt printer.
void bindHeaderSwitches(PosHeaderOptions& o, const TillHeaderHost& host, const PosScreenWatched& watched)
{
    state::ProviderContainer* c = host.container;
    const bool compact = host.breakpoints.compact;
    if (!compact)
        o.fullScreen = watched.fullScreen;
    bool fullScreenSupported = false;
    try {
        fullScreenSupported = c->notifier(app_state::fullScreenProvider).supported();
    } catch (const std::exception& error) {
        qCWarning(lcTillHeader) << "full screen not known:" << error.what();
    }
    if (fullScreenSupported)
        o.onToggleFullScreen = [c] { c->notifier(app_state::fullScreenProvider).toggle(); };
    if (!compact)
        o.soundOn = c->read(scanner::addSoundOnProvider);
    o.onToggleSound = [c] { scanner::setAddSound(*c, !c->read(scanner::addSoundOnProvider)); };
    const auto printers = c->read(printing::printerSettingsProvider);
    if (printers.hasValue()) {
        if (const std::optional<printing::SavedPrinter> receipt = printers.value().receiptPrinter())
            o.autoPrint = receipt->autoPrint;
    }
    o.onToggleAutoPrint = host.toggleAutoPrint;
    const bool sideBySide = host.breakpoints.sideBySide;
    o.onDesign = [openDesign = host.openDesign, sideBySide] { openDesign(sideBySide); };
}

} // namespace

QWidget* buildTillHeader(const TillHeaderHost& host, const PosScreenWatched& watched, QWidget* parent)
{
    const PosSetup& setup = *watched.setupValue();
    const PosBreakpoints& bp = host.breakpoints;
    state::ProviderContainer* c = host.container;
    PosActions* a = host.actions;
    PosHeaderOptions o;
    o.size = bp.headerSize;
    o.storeName = setup.store.name;
    o.openShift = watched.openShift;
    o.onShiftTap = [a] { a->payment().shiftTap(); };
    o.showShift = setup.store.shiftsEnabled || watched.openShift.has_value();
    if (watched.user)
        o.user = *watched.user;
    o.onLock = [a] { a->cart().lock(); };
    if (watched.user && hasBackControl(*watched.user, setup, c->read(app_state::storeFeaturesProvider)))
        o.onBack = [a] { a->cart().goBack(); };
    if (!bp.compact && watched.foreignPrices)
        o.rateChip = new RateChip(
            setup, watched.now, [a] { a->cart().editRate(); }, !bp.wide, parent);
    QPointer<app_state::Router> router = host.router;
    o.demoBar = new onboarding::DemoBar(
        *c,
        [router](const QString& location) {
            if (router)
                router->go(location);
        },
        parent);
    o.syncStatus = watched.syncStatus;
    o.now = [c] { return QDateTime::fromMSecsSinceEpoch(c->read(appClockProvider)->nowMillis(), QTimeZone::utc()); };
    bindHeaderSwitches(o, host, watched);
    return new PosHeader(std::move(o), parent);
}

} // namespace tarlex::pos
