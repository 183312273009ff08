#include "features/pos/view/screen/pos_screen.h"

#include "app_state/preferences/full_screen.h"
#include "app_state/preferences/preferences.h"
#include "app_state/router/router.h"
#include "app_state/session/store_context.h"
#include "app_state/timer/app_timer.h"
#include "core/i18n_field.h"
#include "core/profiles/store_navigation.h"
#include "core/state/provider_container.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "features/onboarding/demo/demo_bar.h"
#include "features/pos/actions/pos_actions.h"
#include "features/pos/state/human_query_gate.h"
#include "features/pos/state/pos_cart_controller.h"
#include "features/pos/state/pos_design_store.h"
#include "features/pos/state/pos_product_pages.h"
#include "features/pos/state/pos_providers.h"
#include "features/pos/state/pos_setup_providers.h"
#include "features/pos/state/pos_tables.h"
#include "features/pos/view/cart/cart_line_list.h"
#include "features/pos/view/cart/cart_motion.h"
#include "features/pos/view/cart/summary_bar.h"
#include "features/pos/view/designer/pos_design_sheet.h"
#include "features/pos/view/dialogs/pos_scoped.h"
#include "features/pos/view/header/pos_header.h"
#include "features/pos/view/header/rate_chip.h"
#include "features/pos/view/paint/pos_icons.h"
#include "features/pos/view/products/product_panel.h"
#include "features/pos/view/products/scan_not_found_card.h"
#include "features/pos/view/screen/pos_cart_feed.h"
#include "features/pos/view/screen/pos_cart_sheet.h"
#include "features/pos/view/screen/pos_screen_bindings.h"
#include "features/pos/view/screen/pos_screen_keys.h"
#include "features/pos/view/screen/pos_screen_watched.h"
#include "features/update/till_update_banner.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "platform/printing/printer_settings_store.h"
#include "platform/scanner/barcode_wedge_listener.h"
#include "platform/scanner/scanner_settings.h"
#include "services/sync/fast_poll.h"
#include "ui/catalogue.h"
#include "ui/controls/state_views.h"
#include "ui/controls/text_field.h"
#include "ui/forms/text_controller.h"
#include "ui/icons.h"
#include "ui/kit_icons.h"
#include "ui/provider_subscriber.h"
#include "ui/theme_scope.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScrollBar>
#include <QTimeZone>
#include <QTimer>
#include <QVBoxLayout>

namespace tarlex::pos {

namespace {

Q_LOGGING_CATEGORY(lcTillScreen, "tarlex.pos.screen")

constexpr int kHiddenLayoutMaxWidth = 960;
constexpr int kScanCardMaxWidth = 560;

QFrame* tillDivider(Qt::Orientation orientation, QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("pos-divider"));
    if (orientation == Qt::Horizontal)
        line->setFixedHeight(1);
    else
        line->setFixedWidth(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, ui::paletteOf(parent).border);
    line->setPalette(palette);
    return line;
}

bool hasBackControl(const app_state::SessionUser& user, const PosSetup& setup, const StoreFeatures& features)
{
    return posHasBackControl(visibleStoreNav(std::optional<QString>(user.role), *setup.profile, false, features));
}

} // namespace

struct PosScreen::Arrangement {
    enum class Mode { hidden, sideBySide, stacked } mode = Mode::sideBySide;
    bool wide = false;
    bool compact = false;
    bool canCheckout = false;
    bool canWriteProducts = false;
    bool customAmountEnabled = true;
    bool foreignPrices = false;
    bool typing = false;
    PosSetup setup {};
    PosDesign design {};
    std::optional<QString> unknownCode {};
    QString locale {};
    friend bool operator==(const Arrangement&, const Arrangement&) = default;
};

// ---- Construction and lifecycle ----

PosScreen::PosScreen(state::ProviderContainer& container, Options options, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_router(options.router)
    , m_tableId(options.tableId)
{
    setObjectName(QStringLiteral("pos-screen"));
    setAutoFillBackground(true);
    attachPosContainer(*this, container);
    m_appliedLocale = ui::catalogueOf(this).localeName();
    ui::applyTheme(*this, ui::TarlexTheme::till(ui::themeOf(parent).isDark(), AppLocale::fromTag(m_appliedLocale)));

    PosDialogs dialogs = tillDialogs(container);
    PosNeighbours neighbours = tillNeighbours(container, options.router);
    if (options.adjust)
        options.adjust(dialogs, neighbours);
    m_actions = std::make_unique<PosActions>(*this, container, std::move(dialogs), std::move(neighbours));
    m_headCollapse = new HeadCollapse(this);
    // In the hidden layout only the cart follows the fold.
    connect(m_headCollapse, &HeadCollapse::changed, this, [this] {
        if (m_hiddenCart)
            m_hiddenCart->setHeadCollapsed(m_headCollapse->collapsed());
    });
    m_notices = new QWidget(this);
    m_notices->resize(0, 0);
    m_actions->attachNoticeArea(m_notices);
    m_cartFeed = std::make_unique<PosCartFeed>(container);

    m_rootLayout = new QVBoxLayout(this);
    m_rootLayout->setContentsMargins(0, 0, 0, 0);
    m_rootLayout->setSpacing(0);

    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { refresh(); }, this);
    m_actions->setOnChanged([this] { m_subscriber->scheduleRefresh(); });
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

    qApp->installEventFilter(this);
    // Bursts typed while no text field has the focus arrive as whole codes. The till's own
    // add feedback sounds for them, so the listener plays none of its own.
    scanner::BarcodeWedgeListener::Options wedge;
    wedge.onScan = [this](const QString& code) {
        if (m_keys)
            m_keys->onWedgeScan(code);
    };
    m_wedge = new scanner::BarcodeWedgeListener(this, container, std::move(wedge));
    // The sync service polls faster while the cart belongs to a table.
    m_fastPoll = new FastTablePoll(this, container, container.read(posCartProvider)->tableId.has_value());
    start();
    refresh();
}

PosScreen::~PosScreen()
{
    m_disposed = true;
    qApp->removeEventFilter(this);
    m_subscriptions.clear();
    if (m_cartSheet)
        m_cartSheet->dismiss();
    if (m_keys)
        m_keys->dispose();
    m_actions->disposeActions();
    // The panels go before the actions they call.
    delete m_body;
    m_body = nullptr;
}

void PosScreen::start()
{
    m_actions->initActions();
    PosKeyHost host;
    host.searchField = [this]() -> QWidget* { return m_searchField; };
    host.hiddenLayout = [this] { return m_container.read(posDesignProvider).hideItems; };
    host.creditPayAllowed = [this] {
        const auto setup = m_container.read(posSetupProvider);
        return setup.hasValue() && setup.value() && setup.value()->creditEnabled();
    };
    host.toggleHideItems = [this] { toggleHideItems(); };
    host.mounted = [this] { return !m_disposed; };
    host.changed = [this] { m_subscriber->scheduleRefresh(); };
    m_keys = std::make_unique<PosScreenKeys>(*m_actions, m_container, *m_headCollapse, std::move(host));
    // A settled person's query switches the hidden layout between cart and results.
    m_keys->humanQuery().setListener([this](bool) { m_subscriber->scheduleRefresh(); });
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
    // Whether the cart has lines: the till is busy from its first line until it empties.
    m_subscriptions.push_back(
        m_container.listen(posCartProvider, [this](const PosCartPtr* previous, const PosCartPtr& next) {
            const bool wasEmpty = !previous || (*previous)->lines.empty();
            const bool empty = next->lines.empty();
            const bool wasAtTable = previous && (*previous)->tableId.has_value();
            if (wasEmpty != empty) {
                m_actions->syncBusy();
            }
            if (wasEmpty != empty || wasAtTable != next->tableId.has_value())
                m_subscriber->scheduleRefresh();
        }));
    m_subscriptions.push_back(
        m_container.listen(posDesignProvider, [this](const PosDesign* previous, const PosDesign& next) {
            if (previous && previous->hideItems != next.hideItems)
                focusSearchOnDesktop();
        }));
    m_subscriptions.push_back(m_container.listen(expiredOnlyNoticeProvider,
        [this](const std::optional<ExpiredOnlyNotice>*, const std::optional<ExpiredOnlyNotice>& notice) {
            if (!notice)
                return;
            const auto products = m_container.read(posProductsProvider);
            const QString language = ui::catalogueOf(this).localeName();
            QString name;
            if (products.hasValue()) {
                for (const PosProduct& product : products.value()) {
                    if (product.id == notice->productId) {
                        name = pickI18n(product.nameI18n, language);
                        break;
                    }
                }
            }
            m_actions->snack(ui::catalogueOf(this).posExpiredOnlyNotice(name));
        }));
    m_subscriptions.push_back(m_container.listen(posTablesProvider, [this](const PosTables*, const PosTables& tables) {
        if (!tables.ready || !tables.tableId || tables.table)
            return;
        // The cart's table left the floor plan: the cart leaves it too, unless it moved on.
        const QString gone = *tables.tableId;
        afterFrame([this, gone] {
            if (m_container.read(posCartProvider)->tableId == gone)
                m_container.notifier(posCartProvider).setTable(std::nullopt);
        });
    }));
    m_subscriptions.push_back(
        m_container.listen(posFilterProvider, [this](const PosFilter* previous, const PosFilter& next) {
            if (!previous || previous->text != next.text)
                m_subscriber->scheduleRefresh();
        }));
}

void PosScreen::afterFrame(std::function<void()> step)
{
    QTimer::singleShot(0, this, [this, step = std::move(step)] {
        if (!m_disposed)
            step();
    });
}

void PosScreen::focusSearchOnDesktop()
{
    if (!m_actions->desktop())
        return;
    afterFrame([this] { m_actions->focusSearch(); });
}

void PosScreen::setTableId(const std::optional<QString>& tableId)
{
    if (tableId == m_tableId)
        return;
    m_tableId = tableId;
    preselectTable(tableId);
}

void PosScreen::preselectTable(const std::optional<QString>& tableId)
{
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
        if (here.path() == QStringLiteral("/pos") && here.queryValue(QStringLiteral("table")))
            m_router->replaceQuery(app_state::Location(QStringLiteral("/pos")));
    });
    m_actions->whenRestored([this, id] {
        if (m_disposed)
            return;
        m_actions->openTableFromRoute(id);
    });
}

// ---- Build ----

void PosScreen::refresh()
{
    if (m_disposed)
        return;
    const QString locale = ui::catalogueOf(this).localeName();
    const bool dark = ui::themeOf(parentWidget()).isDark();
    const ui::TarlexTheme& applied = ui::themeOf(this);
    if (applied.isDark() != dark || m_appliedLocale != locale) {
        m_appliedLocale = locale;
        ui::applyTheme(*this, ui::TarlexTheme::till(dark, AppLocale::fromTag(locale)));
        m_bodyKind = BodyKind::none;
    }
    m_wedge->setEnabled(!m_cartSheetOpen);
    const PosScreenWatched watched = readPosScreenWatched(m_container);
    m_fastPoll->setActive(watched.cartAtTable);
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
    m_arrangement.reset();
    m_header = m_banner = m_work = nullptr;
    m_column = nullptr;
    const AppLocalizations l = ui::catalogueOf(this);
    switch (kind) {
    case BodyKind::none:
        return;
    case BodyKind::locked: {
        auto* locked = new ui::EmptyState({ .icon = ui::icons::users.codePoint,
                                              .title = l.uiPinTitle(),
                                              .actionLabel = l.commonNext(),
                                              .onAction = [this] { m_actions->openLock(); } },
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
    return m_hidden && m_keys && m_keys->humanQuery().isHuman();
}

void PosScreen::layoutTill(const PosScreenWatched& watched)
{
    const PosBreakpoints bp = posBreakpoints(width(), height());
    m_breakpoints = bp;
    m_narrowLayout = !bp.sideBySide;
    m_actions->setNarrowLayout(m_narrowLayout);
    if (!m_firstLayoutDone) {
        m_firstLayoutDone = true;
        focusSearchOnDesktop();
    }
    m_hidden = watched.design.hideItems;
    const bool isTyping = typing();
    if (m_headCollapse->collapsed() && (!m_hidden || isTyping || watched.cartEmpty)) {
        afterFrame([this] { m_headCollapse->set(false); });
    }

    Arrangement next;
    next.mode = m_hidden ? Arrangement::Mode::hidden
                         : (bp.sideBySide ? Arrangement::Mode::sideBySide : Arrangement::Mode::stacked);
    next.wide = bp.wide;
    next.compact = bp.compact;
    next.canCheckout = watched.canCheckout;
    next.canWriteProducts = watched.canWriteProducts;
    next.customAmountEnabled = watched.customAmountEnabled;
    next.foreignPrices = watched.foreignPrices;
    next.typing = isTyping;
    next.setup = *watched.setupValue();
    next.design = watched.design;
    next.unknownCode = m_actions->unknownCode();
    next.locale = m_appliedLocale;

    // The header and the banners follow every change; the work area only a change of what
    // its widgets were built for.
    const bool rebuildHead = true;
    if (rebuildHead) {
        delete m_header;
        QWidget* header = buildHeader(watched, m_body);
        if (m_hidden) {
            auto* box = new HeadCollapseBox(m_headCollapse, QStringLiteral("header"), header, m_body);
            box->setObjectName(QStringLiteral("pos-header-box"));
            m_header = box;
        } else {
            m_header = header;
        }
        m_column->insertWidget(0, m_header);
        delete m_banner;
        m_banner = buildBanner(watched, m_body);
        if (m_banner)
            m_column->insertWidget(1, m_banner);
    }
    if (!m_arrangement || !(*m_arrangement == next)) {
        m_arrangement = std::make_unique<Arrangement>(next);
        buildWorkArea(watched, next);
    } else if (auto* panel = qobject_cast<ProductPanel*>(m_productPanel.data())) {
        // The arrows' mark follows without rebuilding the panel's widgets.
        const int marked = m_keys->markedIndex();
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
    if (!m_sideCart)
        return;
    const PosDesign design = m_container.read(posDesignProvider);
    m_sideCart->setFixedWidth(static_cast<int>(posCartWidth(width(), design.cart)));
}

void PosScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_bodyKind != BodyKind::layout)
        return;
    const PosBreakpoints bp = posBreakpoints(width(), height());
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
    if (m_actions->tillFocus() && !QApplication::focusWidget())
        m_actions->tillFocus()->setFocus(Qt::OtherFocusReason);
}

bool PosScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QWidget::eventFilter(watched, event);
    auto* target = qobject_cast<QWidget*>(watched);
    // Each key once: at the widget it is sent to, inside this screen, while it is shown.
    if (!target || target != QApplication::focusWidget() || !isVisible() || (target != this && !isAncestorOf(target)))
        return QWidget::eventFilter(watched, event);
    const bool canCheckout = m_container.read(app_state::canProvider(QStringLiteral("pos.checkout")));
    if (m_keys && m_keys->onKey(*static_cast<QKeyEvent*>(event), canCheckout))
        return true;
    return QWidget::eventFilter(watched, event);
}

// ---- Parts of the layout ----

QWidget* PosScreen::buildHeader(const PosScreenWatched& watched, QWidget* parent)
{
    const PosSetup& setup = *watched.setupValue();
    const PosBreakpoints& bp = m_breakpoints;
    PosActions* a = m_actions.get();
    PosHeaderOptions o;
    o.size = bp.headerSize;
    o.storeName = setup.store.name;
    o.openShift = watched.openShift;
    o.onShiftTap = [a] { a->shiftTap(); };
    o.showShift = setup.store.shiftsEnabled || watched.openShift.has_value();
    if (watched.user)
        o.user = *watched.user;
    o.onLock = [a] { a->lock(); };
    if (watched.user && hasBackControl(*watched.user, setup, m_container.read(app_state::storeFeaturesProvider)))
        o.onBack = [a] { a->goBack(); };
    if (!bp.compact && watched.foreignPrices)
        o.rateChip = new RateChip(
            setup, watched.now, [a] { a->editRate(); }, !bp.wide, parent);
    QPointer<app_state::Router> router = m_router;
    o.demoBar = new onboarding::DemoBar(
        m_container,
        [router](const QString& location) {
            if (router)
                router->go(location);
        },
        parent);
    o.syncStatus = watched.syncStatus;
    state::ProviderContainer* c = &m_container;
    o.now = [c] { return QDateTime::fromMSecsSinceEpoch(c->read(appClockProvider)->nowMillis(), QTimeZone::utc()); };
    if (!bp.compact)
        o.fullScreen = watched.fullScreen;
    bool fullScreenSupported = false;
    try {
        fullScreenSupported = m_container.notifier(app_state::fullScreenProvider).supported();
    } catch (const std::exception& error) {
        qCWarning(lcTillScreen) << "full screen not known:" << error.what();
    }
    if (fullScreenSupported)
        o.onToggleFullScreen = [c] { c->notifier(app_state::fullScreenProvider).toggle(); };
    if (!bp.compact)
        o.soundOn = m_container.read(scanner::addSoundOnProvider);
    o.onToggleSound = [c] { scanner::setAddSound(*c, !c->read(scanner::addSoundOnProvider)); };
    const auto printers = m_container.read(printing::printerSettingsProvider);
    if (printers.hasValue()) {
        if (const std::optional<printing::SavedPrinter> receipt = printers.value().receiptPrinter())
            o.autoPrint = receipt->autoPrint;
    }
    o.onToggleAutoPrint = [this] { toggleAutoPrint(); };
    const bool sideBySide = bp.sideBySide;
    o.onDesign = [this, sideBySide] { openDesign(sideBySide); };
    return new PosHeader(std::move(o), parent);
}

QWidget* PosScreen::buildBanner(const PosScreenWatched& watched, QWidget* parent)
{
    std::optional<ui::AppBanner::Options> banner
        = tillUpdateBanner(ui::catalogueOf(this), watched.updateState, watched.cartEmpty, [this] {
              if (const std::shared_ptr<UpdateService> updates = m_container.read(updateServiceProvider))
                  updates->installNow();
          });
    if (!banner)
        return nullptr;
    auto* band = new ui::AppBanner(std::move(*banner), parent);
    band->setObjectName(QStringLiteral("pos-update-banner"));
    return band;
}

QWidget* PosScreen::buildScanCard(const PosScreenWatched& watched, QWidget* parent)
{
    const std::optional<QString>& code = m_actions->unknownCode();
    if (!code)
        return nullptr;
    ScanNotFoundCard::Options options;
    options.code = *code;
    options.onClose = [this] { m_actions->closeUnknown(); };
    options.onSearch = [this] { m_actions->searchUnknown(); };
    if (watched.canWriteProducts) {
        const QString barcode = *code;
        options.onCreate = [this, barcode] {
            m_actions->closeUnknown();
            m_actions->createProduct(barcode);
        };
    }
    auto* card = new ScanNotFoundCard(std::move(options), parent);
    card->setMaximumWidth(kScanCardMaxWidth);
    return card;
}

QWidget* PosScreen::hiddenEmpty(QWidget* parent)
{
    const AppLocalizations l = ui::catalogueOf(this);
    auto* empty = new ui::EmptyState({ .icon = ui::icons::scanBarcode.codePoint,
                                         .title = l.posHideItemsEmptyTitle(),
                                         .actionLabel = l.posHideItemsShow(),
                                         .actionIcon = pos_icons::search.codePoint,
                                         .onAction = [this] { toggleHideItems(); },
                                         .compact = true },
        parent);
    empty->setObjectName(QStringLiteral("pos-hidden-empty"));
    return empty;
}

QWidget* PosScreen::buildHiddenCartView(const PosScreenWatched& watched, QWidget* parent)
{
    const PosSetup& setup = *watched.setupValue();
    auto* view = new QWidget(parent);
    view->setObjectName(QStringLiteral("pos-hidden-cart"));
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(tillDivider(Qt::Horizontal, view));
    // The scan-not-found card lies over the cart's top edge.
    auto* stack = new QWidget(view);
    auto* grid = new QGridLayout(stack);
    grid->setContentsMargins(0, 0, 0, 0);
    CartPanel::Options options;
    options.setup = setup;
    options.actions = cartActions(watched.canCheckout);
    options.canCheckout = watched.canCheckout;
    options.keyHints = m_breakpoints.wide;
    const bool headerHasChip = !m_breakpoints.compact && watched.foreignPrices;
    if (!headerHasChip && setup.secondary && watched.foreignPrices) {
        options.rateChip = [this, setup, now = watched.now](QWidget* chipParent) -> QWidget* {
            return new RateChip(
                setup, now, [this] { m_actions->editRate(); }, false, chipParent);
        };
    }
    options.handle = false;
    options.emptyView = [this](QWidget* emptyParent) { return hiddenEmpty(emptyParent); };
    options.big = true;
    options.headCollapsed = m_headCollapse->collapsed();
    auto* panel = new CartPanel(m_container, std::move(options), stack);
    m_hiddenCart = panel;
    m_cartFeed->serve(panel);
    grid->addWidget(panel, 0, 0);
    if (!typing()) {
        if (QWidget* card = buildScanCard(watched, stack)) {
            auto* holder = new QWidget(stack);
            auto* place = new QVBoxLayout(holder);
            place->setContentsMargins(12, 8, 12, 0);
            place->addWidget(card);
            grid->addWidget(holder, 0, 0, Qt::AlignTop | Qt::AlignLeading);
            holder->raise();
        }
    }
    column->addWidget(stack, 1);

    // The cart list's scrolling folds and unfolds the head.
    if (CartLineList* list = panel->lineList()) {
        QScrollBar* bar = list->verticalScrollBar();
        auto last = std::make_shared<int>(bar->value());
        connect(bar, &QScrollBar::valueChanged, this, [this, bar, last](int value) {
            const double delta = value - *last;
            *last = value;
            const bool drag = bar->isSliderDown() || (QApplication::mouseButtons() & Qt::LeftButton);
            onCartScroll(value, bar->maximum(), delta, false, false, drag);
        });
        connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int) {
            if (bar->value() <= 0.5)
                setHead(false);
        });
    }
    return view;
}

void PosScreen::onCartScroll(double position, double extent, double delta, bool, bool, bool drag)
{
    m_userScrolling = drag;
    setHead(headCollapsedAfter(m_headCollapse->collapsed(), position, extent, delta, m_headCollapse->range()));
}

void PosScreen::setHead(bool collapsed)
{
    if (collapsed == m_headCollapse->collapsed())
        return;
    m_headCollapse->set(collapsed, m_userScrolling);
}

void PosScreen::buildWorkArea(const PosScreenWatched& watched, const Arrangement& arrangement)
{
    const bool searchHadFocus = m_productPanel && m_productPanel->isAncestorOf(QApplication::focusWidget());
    delete m_work;
    m_sideCart = nullptr;
    m_hiddenCart = nullptr;
    m_summaryBar = nullptr;
    const PosSetup& setup = arrangement.setup;

    auto* work = new QWidget(m_body);
    work->setObjectName(QStringLiteral("pos-work"));
    m_work = work;

    // The product side.
    const bool hidden = arrangement.mode == Arrangement::Mode::hidden;
    PosActions* a = m_actions.get();
    ProductPanelOptions po;
    po.currency = setup.currency;
    po.headCollapse = hidden ? m_headCollapse : nullptr;
    po.design = arrangement.design;
    po.onSearchChanged = [this](const QString& text) {
        m_actions->searchController().setText(text);
        m_actions->onSearchChanged(text);
    };
    po.onSubmitted = [this](const QString& text) { m_keys->onFieldSubmitted(text); };
    po.onProductTap = [this, hidden](const PosProduct& product) { m_keys->tapResult(product, hidden); };
    po.onCamera = [a] { a->scanCamera(); };
    if (arrangement.customAmountEnabled)
        po.onCustomAmount = [a] { a->customAmount(); };
    if (arrangement.canWriteProducts)
        po.onCreateProduct = [a] { a->createProduct(); };
    po.wide = arrangement.wide;
    po.compact = arrangement.compact;
    po.bottomInset = 0;
    po.autoFocusSearch = m_actions->desktop();
    po.onTapOutside = [a](const QPointerEvent&) { a->tapOutsideSearch(); };
    if (!(hidden && !arrangement.typing))
        po.scanNotFoundCard = buildScanCard(watched, work);
    po.hidden = hidden;
    po.typing = arrangement.typing;
    po.onToggleHidden = [this] { toggleHideItems(); };
    po.markedIndex = m_keys->markedIndex();
    if (hidden)
        po.cartView = buildHiddenCartView(watched, work);
    auto* products = new ProductPanel(m_container, std::move(po), work);
    m_productPanel = products;
    QLineEdit* search = products->searchField()->lineEdit();
    if (search->text() != m_actions->searchController().text())
        search->setText(m_actions->searchController().text());
    connect(&m_actions->searchController(), &ui::TextController::textChanged, search, [search](const QString& text) {
        if (search->text() != text)
            search->setText(text);
    });
    m_actions->attachSearchField(search);
    m_searchField = search;

    switch (arrangement.mode) {
    case Arrangement::Mode::hidden: {
        work->setObjectName(QStringLiteral("pos-hidden-layout"));
        auto* row = new QHBoxLayout(work);
        row->setContentsMargins(0, 0, 0, 0);
        products->setMaximumWidth(kHiddenLayoutMaxWidth);
        row->addStretch(1);
        row->addWidget(products, 100);
        row->addStretch(1);
        break;
    }
    case Arrangement::Mode::sideBySide: {
        auto* row = new QHBoxLayout(work);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        row->addWidget(products, 1);
        row->addWidget(tillDivider(Qt::Vertical, work));
        CartPanel::Options options;
        options.setup = setup;
        options.actions = cartActions(arrangement.canCheckout);
        options.canCheckout = arrangement.canCheckout;
        options.keyHints = arrangement.wide;
        auto* cart = new CartPanel(m_container, std::move(options), work);
        m_sideCart = cart;
        m_cartFeed->serve(cart);
        row->addWidget(cart);
        break;
    }
    case Arrangement::Mode::stacked: {
        auto* column = new QVBoxLayout(work);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(products, 1);
        SummaryBarOptions so;
        so.setup = setup;
        so.canCheckout = arrangement.canCheckout;
        so.onOpenCart = [this] { openCartSheet(); };
        const bool canCheckout = arrangement.canCheckout;
        so.onPay = [a, canCheckout] { a->pay(canCheckout); };
        so.onChooseTable = [a] { a->chooseTable(); };
        so.onPrintKitchenPending = [a] { a->printKitchenPending(); };
        auto* bar = new SummaryBar(m_container, std::move(so), work);
        m_summaryBar = bar;
        column->addWidget(bar);
        break;
    }
    }
    m_column->addWidget(work, 1);
    if (searchHadFocus)
        m_actions->focusSearch();
}

// ---- The screen's own operations ----

CartActions PosScreen::cartActions(bool canCheckout, std::function<void()> before)
{
    QPointer<PosScreen> self(this);
    auto first = [before](auto step) {
        return [before, step] {
            if (before)
                before();
            step();
        };
    };
    PosActions* a = m_actions.get();
    PosCartController* cart = &m_container.notifier(posCartProvider);
    CartActions out;
    const auto setup = m_container.read(posSetupProvider);
    if (setup.hasValue() && setup.value() && setup.value()->store.creditSalesEnabled
        && setup.value()->store.customersEnabled) {
        out.payOnDebt = first([a, canCheckout] { a->pay(canCheckout, false, QStringLiteral("debt")); });
    }
    out.billLineTap = [a, before](const OrderItemRow& line) {
        if (before)
            before();
        a->billLineActions(line);
    };
    out.pay = first([a, canCheckout] { a->pay(canCheckout); });
    out.chooseCustomer = [a] { a->chooseCustomer(); };
    out.clearCustomer = [cart] { cart->setCustomer(std::nullopt); };
    out.cartDiscount = [a] { a->cartDiscount(); };
    out.clearDiscount = [a, cart] {
        cart->setCartDiscount(0, 0);
        a->removeCoupon();
    };
    out.park = [a] { a->park(); };
    out.recall = [a] { a->recall(); };
    out.clearCart = [a] { a->clearCart(); };
    out.lineActions = [a](const PosCartLine& line) { a->lineActions(line); };
    out.editQuantity = [a](const PosCartLine& line) { a->editQuantity(line); };
    out.step = [cart](const PosCartLine& line, int delta) { cart->step(line.id, delta); };
    out.removeLine = [cart](const PosCartLine& line) { cart->remove(line.id); };
    out.findProduct = first([self] {
        if (self)
            self->focusSearch();
    });
    out.removeCoupon = [a] { a->removeCoupon(); };
    out.switchUnit = [a](const PosCartLine& line) { a->switchUnit(line); };
    out.chooseTable = [a] { a->chooseTable(); };
    out.sendAndPay = first([a, canCheckout] { a->sendAndPay(canCheckout); });
    out.sendToKitchen = first([a] { a->sendToKitchenNow(); });
    out.printKitchenPending = [a] { a->printKitchenPending(); };
    out.chooseFulfillment = [a] { a->chooseFulfillment(); };
    return out;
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
    const PosSetup setup = *setupValue;
    const bool canCheckout = watched.canCheckout;
    const bool foreignPrices = watched.foreignPrices;
    m_actions->dropKeyboard();
    m_cartSheetOpen = true;
    m_wedge->setEnabled(false);
    m_subscriber->scheduleRefresh();
    std::weak_ptr<bool> alive = m_alive;
    auto closed = [this, alive] {
        if (alive.expired() || m_disposed)
            return;
        m_cartSheetOpen = false;
        m_wedge->setEnabled(true);
        m_subscriber->scheduleRefresh();
    };
    try {
        m_cartSheet = showPosCartSheet(
            this,
            [this, setup, canCheckout, foreignPrices](QWidget& parent, PosCartSheet& sheet) -> QWidget* {
                QPointer<PosCartSheet> opened(&sheet);
                CartPanel::Options options;
                options.setup = setup;
                options.actions = cartActions(canCheckout, [opened] {
                    if (opened)
                        opened->dismiss();
                });
                options.canCheckout = canCheckout;
                options.keyHints = false;
                if (setup.secondary && foreignPrices) {
                    const QDateTime now = QDateTime::fromMSecsSinceEpoch(
                        m_container.read(appClockProvider)->nowMillis(), QTimeZone::utc());
                    options.rateChip = [this, setup, now](QWidget* chipParent) -> QWidget* {
                        return new RateChip(
                            setup, now, [this] { m_actions->editRate(); }, false, chipParent);
                    };
                }
                options.handle = true;
                options.scrollController = &sheet.sheetExtent();
                auto* panel = new CartPanel(m_container, std::move(options), &parent);
                panel->setObjectName(QStringLiteral("pos-cart-sheet-cart"));
                m_cartFeed->serve(panel);
                return panel;
            },
            closed);
    } catch (...) {
        closed();
        throw;
    }
    if (!m_cartSheet)
        closed();
}

void PosScreen::toggleHideItems()
{
    if (m_keys)
        m_keys->resetMark();
    const PosDesign design = m_container.read(posDesignProvider);
    PosDesignChange change;
    change.hideItems = !design.hideItems;
    try {
        savePosDesign(*m_container.read(kvRepositoryProvider), design.copyWith(change));
    } catch (const std::exception& error) {
        qCWarning(lcTillScreen) << "till design not saved:" << error.what();
        m_actions->snack(ui::catalogueOf(this).commonErrorGeneric(), std::nullopt, ui::NoticeKind::error);
    }
}

void PosScreen::toggleAutoPrint()
{
    std::optional<bool> nowOn;
    try {
        using printing::PrinterSettings;
        using printing::SavedPrinter;
        const PrinterSettings after
            = printing::updatePrinterSettings(*m_container.read(kvRepositoryProvider), [](PrinterSettings settings) {
                  const std::optional<SavedPrinter> receipt = settings.receiptPrinter();
                  if (!receipt)
                      return settings;
                  SavedPrinter::Changes change;
                  change.autoPrint = !receipt->autoPrint;
                  return settings.upsert(receipt->copyWith(change));
              });
        if (const std::optional<SavedPrinter> receipt = after.receiptPrinter())
            nowOn = receipt->autoPrint;
    } catch (const std::exception& error) {
        qCWarning(lcTillScreen) << "printer settings not saved:" << error.what();
        m_actions->snack(ui::catalogueOf(this).commonErrorGeneric(), std::nullopt, ui::NoticeKind::error);
        return;
    }
    if (!nowOn || m_disposed)
        return;
    const AppLocalizations l = ui::catalogueOf(this);
    m_actions->snack(*nowOn ? l.posAutoPrintOn() : l.posAutoPrintOff());
}

void PosScreen::openDesign(bool sideBySide)
{
    m_actions->dropKeyboard();
    showPosDesignSheet(this, sideBySide);
}

} // namespace tarlex::pos
