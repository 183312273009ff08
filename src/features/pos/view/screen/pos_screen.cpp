/*
 * Joins the till's actions, keys, panels and sheet into one screen. Watched changes reach refresh,
 * which picks a BodyKind; showBody swaps the body when the kind or error detail changes, and
 * layoutTill rebuilds only the parts whose compared facts differ. Keys come through an
 * application-wide event filter, scanned codes through m_wedge. Construction depends on its order:
 * m_actions before what uses its context, m_subscriber before the callbacks that schedule it, and
 * start before the first refresh, because the layout needs m_workArea and m_keys.
 */
#include "features/pos/view/screen/pos_screen.h"

#include "app_state/preferences/full_screen.h"
#include "app_state/preferences/preferences.h"
#include "app_state/router/router.h"
#include "app_state/router/routes.h"
#include "app_state/session/store_context.h"
#include "core/state/provider_container.h"
#include "core/time/app_clock.h"
#include "data/providers/data_providers.h"
#include "features/pos/flow/pos_actions.h"
#include "features/pos/flow/till_preferences.h"
#include "features/pos/flow/till_reactions.h"
#include "features/pos/state/human_query_gate.h"
#include "features/pos/state/pos_cart_controller.h"
#include "features/pos/state/pos_design_store.h"
#include "features/pos/state/pos_product_pages.h"
#include "features/pos/state/pos_providers.h"
#include "features/pos/state/pos_setup_providers.h"
#include "features/pos/state/till_ports.h"
#include "features/pos/view/cart/cart_motion.h"
#include "features/pos/view/designer/pos_design_sheet.h"
#include "features/pos/view/header/pos_header.h"
#include "features/pos/view/header/rate_chip.h"
#include "features/pos/view/products/product_panel.h"
#include "features/pos/view/screen/pos_cart_bindings.h"
#include "features/pos/view/screen/pos_cart_feed.h"
#include "features/pos/view/screen/pos_cart_sheet.h"
#include "features/pos/view/screen/pos_screen_bindings.h"
#include "features/pos/view/screen/pos_screen_header.h"
#include "features/pos/view/screen/pos_screen_keys.h"
#include "features/pos/view/screen/pos_screen_watched.h"
#include "features/pos/view/screen/pos_work_area.h"
#include "features/shell/face/till_update_banner.h"
#include "l10n/app_locale.h"
#include "platform/printing/printer_settings_store.h"
#include "platform/scanner/barcode_wedge_listener.h"
#include "platform/scanner/scanner_settings.h"
#include "services/sync/fast_poll.h"
#include "ui/catalogue.h"
#include "ui/container_scope.h"
#include "ui/controls/state_views.h"
#include "ui/icons.h"
#include "ui/kit_icons.h"
#include "ui/page_overlays.h"
#include "ui/provider_subscriber.h"
#include "ui/theme_scope.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QTimeZone>
#include <QTimer>
#include <QVBoxLayout>

namespace tarlex::pos {

namespace {

Q_LOGGING_CATEGORY(lcTillScreen, "tarlex.pos.screen")

} // namespace

// ---- Construction and lifecycle ----

PosScreen::PosScreen(state::ProviderContainer& container, Options options, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_router(options.router)
    , m_tableId(options.tableId)
{
    setObjectName(QStringLiteral("pos-screen"));
    setAutoFillBackground(true);
    ui::attachContainerScope(*this, container);
    // The locale the widgets' texts are built with; refresh compares it with the catalogue's to
    // notice a change of language.
    m_appliedLocale = ui::catalogueOf(this).localeName();
    ui::applyTheme(*this, ui::TarlexTheme::till(ui::themeOf(parent).isDark(), AppLocale::fromTag(m_appliedLocale)));

    PosDialogs dialogs = tillDialogs(container);
    PosNeighbours neighbours = tillNeighbours(container, options.router);
    // The last moment to change the dialogs and neighbours, as both are moved into m_actions next.
    if (options.adjust)
        options.adjust(dialogs, neighbours);
    m_actions = std::make_unique<PosActions>(*this, tillPorts(container), std::move(dialogs), std::move(neighbours));
    m_preferences = std::make_unique<TillPreferences>(m_actions->context());
    m_headCollapse = new HeadCollapse(this);
    // In the hidden layout only the cart follows the fold.
    connect(m_headCollapse, &HeadCollapse::changed, this, [this] {
        if (CartPanel* cart = m_workArea ? m_workArea->hiddenCart() : nullptr)
            cart->setHeadCollapsed(m_headCollapse->collapsed());
    });
    m_notices = new QWidget(this);
    m_notices->resize(0, 0);
    m_actions->context().attachNoticeArea(m_notices);
    m_cartFeed = std::make_unique<PosCartFeed>(container);

    m_rootLayout = new QVBoxLayout(this);
    m_rootLayout->setContentsMargins(0, 0, 0, 0);
    m_rootLayout->setSpacing(0);

    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { refresh(); }, this);
    m_actions->context().setOnChanged([this] { m_subscriber->scheduleRefresh(); });
    // A change in any of these schedules a refresh. The cart and the filter are left out on
    // purpose of this list: listen follows them and schedules only for the changes that matter to
    // the layout.
    m_subscriber->watch(app_state::currentUserProvider);
    m_subscriber->watch(posSetupProvider);
    m_subscriber->watch(updateStateProvider);
    m_subscriber->watch(app_state::canProvider(QStringLiteral("pos.checkout")));
    m_subscriber->watch(app_state::canProvider(QStringLiteral("product.write")));
    m_subscriber->watch(app_state::fullScreenProvider);
    m_subscriber->watch(posOpenShiftProvider);
    m_subscriber->watch(syncStatusProvider);
    m_subscriber->watch(posStoreHasForeignPricesProvider);
    m_subscriber->watch(posDesignProvider);
    m_subscriber->watch(posDesignReadyProvider);
    m_subscriber->watch(app_state::storeFeaturesProvider);
    m_subscriber->watch(app_state::localePreferenceProvider);
    m_subscriber->watch(app_state::themeModePreferenceProvider);
    m_subscriber->watch(printing::printerSettingsProvider);
    m_subscriber->watch(scanner::addSoundOnProvider);
    listen();

    if (auto* scope = parent ? ui::themeScopeOf(parent) : nullptr)
        connect(scope, &ui::ThemeScope::changed, this, [this] { m_subscriber->scheduleRefresh(); });

    // Installed on the application because keys go to the focused widget, which may be a child or
    // a sheet outside this screen. The destructor takes it off again.
    qApp->installEventFilter(this);
    // Bursts typed while no text field has the focus arrive as whole codes. The till's own
    // add feedback sounds for them, so the listener plays none of its own.
    scanner::BarcodeWedgeListener::Options wedge;
    wedge.onScan = [this](const QString& code) {
        // m_keys is made in start, after the listener, so a code that came earlier would be
        // dropped.
        if (m_keys)
            m_keys->onWedgeScan(code);
    };
    m_wedge = new scanner::BarcodeWedgeListener(this, container, std::move(wedge));
    // The sync service polls faster while the cart belongs to a table.
    m_fastPoll = new FastTablePoll(this, container, container.read(posCartProvider)->tableId.has_value());
    start();
    refresh();
}

// Cuts off what comes in from outside first (filter, listeners, reactions), then closes the sheet,
// the keys and the actions. The body is deleted by hand: as a child it would otherwise go in
// QWidget's destructor, after the members its panels use.
PosScreen::~PosScreen()
{
    // Set first, because queued steps, refresh and the sheet's closed callback test it and then do
    // nothing.
    m_disposed = true;
    qApp->removeEventFilter(this);
    m_subscriptions.clear();
    m_reactions.reset();
    if (m_cartSheet)
        m_cartSheet->dismiss();
    if (m_keys)
        m_keys->dispose();
    m_actions->disposeActions();
    // The panels go before the actions they call.
    delete m_body;
    m_body = nullptr;
}

// Null unless a product panel exists and its results are in the grid view, so the keys are offered
// rows only while a grid is up.
const ProductResults* PosScreen::shownResults() const
{
    const ProductPanel* panel = m_workArea ? m_workArea->productPanel() : nullptr;
    const ProductResults* results = panel ? panel->results() : nullptr;
    return results && results->view() == ProductResults::View::grid ? results : nullptr;
}

void PosScreen::start()
{
    m_actions->initActions();
    // The keys get functions instead of values, so each question is answered from the present
    // design, setup and work area. m_workArea is still null at this point, which searchField and
    // shownResults allow for.
    PosKeyHost host;
    host.searchField = [this]() -> QWidget* { return m_workArea ? m_workArea->searchField() : nullptr; };
    host.hiddenLayout = [this] { return m_container.read(posDesignProvider).hideItems; };
    host.creditPayAllowed = [this] {
        const auto setup = m_container.read(posSetupProvider);
        // Three separate conditions: the setup has a value, that value is not empty, and it allows
        // credit. Testing hasValue alone would read through an empty setup.
        return setup.hasValue() && setup.value() && setup.value()->creditEnabled();
    };
    host.toggleHideItems = [this] { toggleHideItems(); };
    host.mounted = [this] { return !m_disposed; };
    host.changed = [this] { m_subscriber->scheduleRefresh(); };
    host.shownResultCount = [this]() -> std::optional<int> {
        const ProductResults* results = shownResults();
        return results ? std::optional<int>(int(results->resultCount())) : std::nullopt;
    };
    host.shownResult = [this](int row) -> std::optional<PosProduct> {
        const ProductResults* results = shownResults();
        const PosProduct* product = results ? results->productAt(row) : nullptr;
        // Handed out as a copy, so the caller's product does not depend on the results staying as
        // they are.
        return product ? std::optional<PosProduct>(*product) : std::nullopt;
    };
    m_keys = std::make_unique<PosScreenKeys>(*m_actions, m_container, *m_headCollapse, std::move(host));
    // A settled person's query switches the hidden layout between cart and results.
    m_keys->humanQuery().setListener([this](bool) { m_subscriber->scheduleRefresh(); });
    PosWorkAreaHost area;
    area.cartActions = [this](bool canCheckout) { return cartActions(canCheckout); };
    area.toggleHideItems = [this] { toggleHideItems(); };
    area.openCartSheet = [this] { openCartSheet(); };
    // Made after m_keys, which it takes by reference.
    m_workArea = std::make_unique<PosWorkArea>(
        m_container, *m_actions, *m_keys, *m_headCollapse, *m_cartFeed, std::move(area));
    // A failure to restore full screen is logged and the start goes on, so the till still opens.
    try {
        m_container.notifier(app_state::fullScreenProvider).restore();
    } catch (const std::exception& error) {
        qCWarning(lcTillScreen) << "full screen not restored:" << error.what();
    }
    afterFrame([this] { m_actions->syncBusy(); });
    preselectTable(m_tableId);
}

void PosScreen::listen()
{
    m_reactions = std::make_unique<TillReactions>(
        m_actions->context(), [this](std::function<void()> step) { afterFrame(std::move(step)); });
    // Whether the cart has lines: the till is busy from its first line until it empties.
    m_subscriptions.push_back(
        m_container.listen(posCartProvider, [this](const PosCartPtr* previous, const PosCartPtr& next) {
            // Without a previous value the cart counts as having been empty and at no table, so a
            // first call that brings lines still updates the busy state.
            const bool wasEmpty = !previous || (*previous)->lines.empty();
            const bool empty = next->lines.empty();
            const bool wasAtTable = previous && (*previous)->tableId.has_value();
            if (wasEmpty != empty) {
                m_actions->syncBusy();
            }
            // Going from two lines to three, or straight from one table to another, changes
            // neither fact and schedules nothing here.
            if (wasEmpty != empty || wasAtTable != next->tableId.has_value())
                m_subscriber->scheduleRefresh();
        }));
    m_subscriptions.push_back(
        m_container.listen(posDesignProvider, [this](const PosDesign* previous, const PosDesign& next) {
            if (previous && previous->hideItems != next.hideItems)
                focusSearchOnDesktop();
        }));
    m_subscriptions.push_back(
        m_container.listen(posFilterProvider, [this](const PosFilter* previous, const PosFilter& next) {
            // Only the text is compared; a change in another part of the filter does not schedule
            // a refresh from here.
            if (!previous || previous->text != next.text)
                m_subscriber->scheduleRefresh();
        }));
}

// Runs the step on a later pass of the event loop, outside the handler that asked for it. With
// this as the timer's context the step is dropped when the screen is deleted, and m_disposed
// covers the time from the start of the destructor.
void PosScreen::afterFrame(std::function<void()> step)
{
    QTimer::singleShot(0, this, [this, step = std::move(step)] {
        if (!m_disposed)
            step();
    });
}

void PosScreen::focusSearchOnDesktop()
{
    if (!m_actions->context().desktop())
        return;
    afterFrame([this] { m_actions->context().focusSearch(); });
}

void PosScreen::setTableId(const std::optional<QString>& tableId)
{
    // The same id twice in a row does nothing. To open a table again through here, a call with no
    // id or another one has to come between.
    if (tableId == m_tableId)
        return;
    m_tableId = tableId;
    preselectTable(tableId);
}

void PosScreen::preselectTable(const std::optional<QString>& tableId)
{
    // An empty id counts as no table, so a bare parameter opens nothing and stays in the location.
    if (!tableId || tableId->isEmpty())
        return;
    const QString id = *tableId;
    // The parameter leaves the location at once, so the same location never opens the table
    // again; only the query changes, so the till stays the same screen (an opening that waits
    // for the cashier goes on). The table opens only over the restored cart.
    afterFrame([this] {
        if (!m_router)
            return;
        const app_state::Location& here = m_router->currentLocation();
        // The router may have moved on while the step waited, so only a till location that still
        // carries the parameter is touched.
        if (here.path() == app_state::Routes::pos().path() && here.queryValue(QStringLiteral("table")))
            m_router->replaceQuery(app_state::Routes::pos());
    });
    m_actions->whenRestored([this, id] {
        if (m_disposed)
            return;
        m_actions->tables().openTableFromRoute(id);
    });
}

// ---- Build ----

void PosScreen::refresh()
{
    if (m_disposed)
        return;
    const QString locale = ui::catalogueOf(this).localeName();
    // Asked of the parent, because this widget carries the till's own theme and would only give
    // back what was applied last.
    const bool dark = ui::themeOf(parentWidget()).isDark();
    const ui::TarlexTheme& applied = ui::themeOf(this);
    if (applied.isDark() != dark || m_appliedLocale != locale) {
        m_appliedLocale = locale;
        ui::applyTheme(*this, ui::TarlexTheme::till(dark, AppLocale::fromTag(locale)));
        // The choice below never yields none, so showBody is bound to see a difference and builds
        // the whole body again with the new language and colours.
        m_bodyKind = BodyKind::none;
    }
    // Set on each refresh, so the listener keeps in step with the flag: it is off while the cart
    // sheet is open.
    m_wedge->setEnabled(!m_cartSheetOpen);
    const PosScreenWatched watched = readPosScreenWatched(m_container);
    m_fastPoll->setActive(watched.cartAtTable);
    // The order decides. Without a user the till is locked whatever the setup says; an error
    // counts only when there is no value to go on with; a setup that is there while the design is
    // not ready stays at loading. A loaded but empty setup means not found.
    BodyKind kind = BodyKind::loading;
    if (!watched.user)
        kind = BodyKind::locked;
    else if (watched.setup.hasError() && !watched.setup.hasValue())
        kind = BodyKind::error;
    else if (watched.setup.hasValue() && watched.designReady)
        kind = watched.setup.value() ? BodyKind::layout : BodyKind::notFound;
    showBody(kind, watched);
    if (kind == BodyKind::layout)
        layoutTill(watched);
}

// Keeps the present body when kind and detail are unchanged. Otherwise the old body is deleted
// with its children, and a new one is put into the root layout.
void PosScreen::showBody(BodyKind kind, const PosScreenWatched& watched)
{
    QString detail;
    if (kind == BodyKind::error && watched.setup.error())
        detail = QString::fromUtf8(watched.setup.error()->what());
    if (kind == m_bodyKind && detail == m_bodyDetail)
        return;
    m_bodyKind = kind;
    m_bodyDetail = detail;
    if (m_cartSheet)
        m_cartSheet->dismiss();
    delete m_body;
    m_body = nullptr;
    // The arrangement and the facts describe widgets that have just been deleted. Left in place,
    // they would compare equal in the next layout and the new body would stay without a header,
    // banner or work area; the raw pointers would dangle.
    m_arrangement.reset();
    m_header = m_banner = nullptr;
    m_headerFacts.reset();
    m_bannerFacts.reset();
    m_column = nullptr;
    const AppLocalizations l = ui::catalogueOf(this);
    switch (kind) {
    case BodyKind::none:
        return;
    case BodyKind::locked: {
        auto* locked = new ui::EmptyState({ .icon = ui::icons::users.codePoint,
                                              .title = l.uiPinTitle(),
                                              .actionLabel = l.commonNext(),
                                              .onAction = [this] { m_actions->cart().openLock(); } },
            this);
        locked->setObjectName(QStringLiteral("pos-locked"));
        m_body = locked;
        break;
    }
    case BodyKind::error: {
        qCWarning(lcTillScreen) << "till setup failed:" << detail;
        auto* error = new ui::ErrorView(
            QString(), detail, [this] { m_container.invalidate(posStoreProvider); }, this);
        error->setObjectName(QStringLiteral("pos-error"));
        m_body = error;
        break;
    }
    case BodyKind::notFound: {
        auto* missing = new ui::ErrorView(l.commonNotFound(), QString(), {}, this);
        missing->setObjectName(QStringLiteral("pos-not-found"));
        m_body = missing;
        break;
    }
    case BodyKind::loading: {
        auto* loading = new ui::LoadingView(QString(), std::chrono::milliseconds(300), this);
        loading->setObjectName(QStringLiteral("pos-loading"));
        m_body = loading;
        break;
    }
    case BodyKind::layout: {
        // Only the empty column is made here; refresh calls layoutTill straight afterwards to fill
        // it.
        m_body = new QWidget(this);
        m_body->setObjectName(QStringLiteral("pos-layout"));
        m_column = new QVBoxLayout(m_body);
        m_column->setContentsMargins(0, 0, 0, 0);
        m_column->setSpacing(0);
        break;
    }
    }
    m_rootLayout->addWidget(m_body);
    m_body->show();
}

bool PosScreen::typing() const
{
    // Depends on the hidden layout, so in the other layouts the answer is false whatever is typed,
    // and a query does not change the arrangement through it.
    return m_hidden && m_keys && m_keys->humanQuery().isHuman();
}

void PosScreen::layoutTill(const PosScreenWatched& watched)
{
    const PosBreakpoints bp = posBreakpoints(width(), height());
    m_breakpoints = bp;
    m_narrowLayout = !bp.sideBySide;
    m_actions->context().setNarrowLayout(m_narrowLayout);
    if (!m_firstLayoutDone) {
        // The focus is given once per screen, not on each layout. The call is queued, so the
        // search field built further down exists by the time it runs.
        m_firstLayoutDone = true;
        focusSearchOnDesktop();
    }
    // Set before typing is called, which reads it.
    m_hidden = watched.design.hideItems;
    const bool isTyping = typing();
    // The folded head opens again when the hidden layout ends, a person's query is active or the
    // cart is empty. This is put off, so that the changed signal does not reach the cart panel in
    // the middle of this layout.
    if (m_headCollapse->collapsed() && (!m_hidden || isTyping || watched.cartEmpty)) {
        afterFrame([this] { m_headCollapse->set(false); });
    }

    PosArrangement next;
    // The hidden layout goes before the width: with hideItems on, a wide window gets it too.
    next.mode = m_hidden ? PosArrangement::Mode::hidden
                         : (bp.sideBySide ? PosArrangement::Mode::sideBySide : PosArrangement::Mode::stacked);
    next.wide = bp.wide;
    next.compact = bp.compact;
    next.canCheckout = watched.canCheckout;
    next.canWriteProducts = watched.canWriteProducts;
    next.customAmountEnabled = watched.customAmountEnabled;
    next.foreignPrices = watched.foreignPrices;
    next.typing = isTyping;
    // Dereferenced without a test because refresh comes here only for BodyKind::layout, which
    // requires a setup that is loaded and not empty.
    next.setup = *watched.setupValue();
    next.design = watched.design;
    next.unknownCode = m_actions->codes().unknownCode();
    next.locale = m_appliedLocale;

    // The header and the banner are built anew only for a change of what they show, so that a
    // refresh for anything else (a sale's steps, the cart's first line) keeps them and the keys
    // in them; the work area likewise only for a change of what its widgets were built for.
    placeHead(watched);
    // A value the work area's widgets are built from must be a compared part of the arrangement;
    // otherwise a change in it would leave the old widgets standing.
    if (!m_arrangement || !(*m_arrangement == next)) {
        m_arrangement = std::make_unique<PosArrangement>(next);
        buildWorkArea(watched, next);
    } else if (auto* panel = qobject_cast<ProductPanel*>(m_workArea->productPanel())) {
        // The arrows' mark follows without rebuilding the panel's widgets.
        const int marked = m_keys->markedIndex();
        // Compared first, so that a refresh for another reason leaves the panel's options alone.
        if (panel->options().markedIndex != marked) {
            ProductPanelOptions options = panel->options();
            options.markedIndex = marked;
            panel->setOptions(std::move(options));
        }
    }
    placeCartWidth();
}

void PosScreen::placeCartWidth()
{
    if (m_workArea)
        m_workArea->placeCartWidth(width());
}

void PosScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_bodyKind != BodyKind::layout)
        return;
    const PosBreakpoints bp = posBreakpoints(width(), height());
    // Inside the same breakpoints only the cart's width follows the window. Crossing one needs a
    // new layout, which is scheduled instead of being done within the resize.
    if (bp == m_breakpoints) {
        placeCartWidth();
        return;
    }
    m_subscriber->scheduleRefresh();
}

void PosScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The till's own focus takes the keys until the search field has the focus.
    if (m_actions->context().tillFocus() && !QApplication::focusWidget())
        m_actions->context().tillFocus()->setFocus(Qt::OtherFocusReason);
}

// An application filter sees the events of all objects, and Qt passes a key that was not accepted
// from child to parent. Without the test for the focus widget one key press could therefore be
// handled several times.
bool PosScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QWidget::eventFilter(watched, event);
    // Keys also pass through the window object, which is not a QWidget and gives null here.
    auto* target = qobject_cast<QWidget*>(watched);
    // Each key once: at the widget it is sent to, inside this screen, while it is shown.
    if (!target || target != QApplication::focusWidget() || !isVisible())
        return QWidget::eventFilter(watched, event);
    if (target != this && !isAncestorOf(target)) {
        // A sheet the till opened (the payment) is drawn over the window, outside this screen:
        // it keeps its own keys, all but the lock.
        if (m_keys && openedFromHere(*target) && m_keys->onSheetKey(*static_cast<QKeyEvent*>(event)))
            return true;
        return QWidget::eventFilter(watched, event);
    }
    // Read at the key itself, so a permission that has just changed counts before the next
    // refresh.
    const bool canCheckout = m_container.read(app_state::canProvider(QStringLiteral("pos.checkout")));
    if (m_keys && m_keys->onKey(*static_cast<QKeyEvent*>(event), canCheckout))
        return true;
    return QWidget::eventFilter(watched, event);
}

bool PosScreen::openedFromHere(const QWidget& widget) const
{
    // Matches the overlay itself as well as the widgets inside it; an overlay may have been
    // deleted meanwhile, hence the test for null.
    for (const QPointer<QWidget>& overlay : ui::overlaysOpenedFrom(*window(), *this))
        if (overlay && (overlay == &widget || overlay->isAncestorOf(&widget)))
            return true;
    return false;
}

// ---- Parts of the layout ----

void PosScreen::placeHead(const PosScreenWatched& watched)
{
    TillHeaderHost host;
    host.container = &m_container;
    host.actions = m_actions.get();
    host.router = m_router.data();
    host.breakpoints = m_breakpoints;
    host.toggleAutoPrint = [this] { toggleAutoPrint(); };
    host.openDesign = [this](bool sideBySide) { openDesign(sideBySide); };
    TillHeaderFacts facts = readTillHeaderFacts(host, watched);
    // m_hidden is compared beside the facts because it decides whether the header sits in a
    // HeadCollapseBox.
    if (!m_header || !m_headerFacts || !(*m_headerFacts == facts) || m_headerHidden != m_hidden) {
        // The control that had the keys in the old header gets them in the new one.
        QWidget* focus = QApplication::focusWidget();
        // Only the name is kept, since the control is deleted with the old header. A control
        // without a name, or with one the new header lacks, does not get the focus back.
        const QString focusName = m_header && focus && m_header->isAncestorOf(focus) ? focus->objectName() : QString();
        // Moved out of the old header before that is deleted, so the same bar can go into the new
        // one.
        QPointer<QWidget> demoBar = m_demoBar;
        if (demoBar)
            demoBar->setParent(m_body);
        delete m_header;
        auto* header = buildTillHeader(host, facts, watched, demoBar, m_body);
        m_demoBar = header->options().demoBar;
        if (m_hidden) {
            auto* box = new HeadCollapseBox(m_headCollapse, QStringLiteral("header"), header, m_body);
            box->setObjectName(QStringLiteral("pos-header-box"));
            m_header = box;
        } else {
            m_header = header;
        }
        m_headerFacts = std::move(facts);
        m_headerHidden = m_hidden;
        // The header goes to index 0 and the banner to 1; a work area standing at 1 moves to 2
        // when a banner comes, so the order on screen holds whichever part is rebuilt.
        m_column->insertWidget(0, m_header);
        if (!focusName.isEmpty()) {
            if (auto* same = m_header->findChild<QWidget*>(focusName); same && same->focusPolicy() != Qt::NoFocus)
                same->setFocus(Qt::OtherFocusReason);
        }
    }
    const BannerFacts banner { watched.updateState, watched.cartEmpty };
    if (!m_bannerFacts || !(*m_bannerFacts == banner)) {
        delete m_banner;
        m_banner = buildBanner(watched, m_body);
        if (m_banner)
            m_column->insertWidget(1, m_banner);
        // Kept even when there is no banner to show, so its absence is not worked out again on
        // each refresh.
        m_bannerFacts = banner;
    }
}

QWidget* PosScreen::buildBanner(const PosScreenWatched& watched, QWidget* parent)
{
    std::optional<ui::AppBanner::Options> banner
        = tillUpdateBanner(ui::catalogueOf(this), watched.updateState, watched.cartEmpty, [this] {
              // The service is looked up at the press, not when the banner is built; without one
              // the press does nothing.
              if (const std::shared_ptr<UpdateService> updates = m_container.read(updateServiceProvider))
                  updates->installNow();
          });
    if (!banner)
        return nullptr;
    auto* band = new ui::AppBanner(std::move(*banner), parent);
    band->setObjectName(QStringLiteral("pos-update-banner"));
    return band;
}

void PosScreen::buildWorkArea(const PosScreenWatched& watched, const PosArrangement& arrangement)
{
    ProductPanel* products = m_workArea->productPanel();
    // Asked before the build, after which the old panel can no longer be relied on. The focus then
    // goes to the search field, whichever part of the panel had it.
    const bool searchHadFocus = products && products->isAncestorOf(QApplication::focusWidget());
    m_column->addWidget(m_workArea->build(watched, arrangement, m_body), 1);
    if (searchHadFocus)
        m_actions->context().focusSearch();
}

// ---- The screen's own operations ----

CartActions PosScreen::cartActions(bool canCheckout, std::function<void()> before)
{
    // Guards the way to the search field only. The other entries hold plain pointers to the
    // actions, which is why the destructor deletes the body before its members go.
    QPointer<PosScreen> self(this);
    return tillCartActions(m_container, *m_actions, canCheckout, std::move(before), [self] {
        if (self)
            self->focusSearch();
    });
}

void PosScreen::focusSearch()
{
    if (m_keys)
        m_keys->focusSearch();
}

void PosScreen::openCartSheet()
{
    if (m_cartSheetOpen)
        return;
    const PosScreenWatched watched = readPosScreenWatched(m_container);
    const PosSetup* setupValue = watched.setupValue();
    if (!setupValue)
        return;
    // A copy for the body function, which must not depend on the local watched.
    const PosSetup setup = *setupValue;
    const bool canCheckout = watched.canCheckout;
    const bool foreignPrices = watched.foreignPrices;
    m_actions->context().dropKeyboard();
    // Set before the sheet exists, so that a second call and the scheduled refresh already find it
    // open.
    m_cartSheetOpen = true;
    m_wedge->setEnabled(false);
    m_subscriber->scheduleRefresh();
    // The sheet belongs to the window and can close after this screen has gone. The weak pointer
    // is tested first, because m_disposed is a member and could no longer be read then.
    std::weak_ptr<bool> alive = m_alive;
    auto closed = [this, alive] {
        if (alive.expired() || m_disposed)
            return;
        m_cartSheetOpen = false;
        m_wedge->setEnabled(true);
        m_subscriber->scheduleRefresh();
    };
    // If the sheet cannot be built, closed sets the flag and the listener back before the
    // exception goes on. Otherwise scanned codes would stay off and the sheet could not be opened
    // again.
    try {
        m_cartSheet = showPosCartSheet(
            this,
            [this, setup, canCheckout, foreignPrices](QWidget& parent, PosCartSheet& sheet) -> QWidget* {
                // Taken from the argument, because m_cartSheet is assigned only after the body has
                // been built. Entries with a before step use it to dismiss the sheet first, and it
                // turns null when the sheet is deleted.
                QPointer<PosCartSheet> opened(&sheet);
                CartActions actions = cartActions(canCheckout, [opened] {
                    if (opened)
                        opened->dismiss();
                });
                return m_workArea->buildSheetCart(setup, canCheckout, foreignPrices, std::move(actions), sheet, parent);
            },
            closed);
    } catch (...) {
        closed();
        throw;
    }
    // Without a window there is no sheet, so nothing else would call closed and the flag would
    // stay set.
    if (!m_cartSheet)
        closed();
}

void PosScreen::toggleHideItems()
{
    if (m_keys)
        m_keys->resetMark();
    m_preferences->toggleHideItems();
}

void PosScreen::toggleAutoPrint()
{
    m_preferences->toggleAutoPrint();
}

void PosScreen::openDesign(bool sideBySide)
{
    m_actions->context().dropKeyboard();
    showPosDesignSheet(this, sideBySide);
}

} // namespace tarlex::pos
