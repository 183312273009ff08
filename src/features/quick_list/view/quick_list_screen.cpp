/*
 * Builds the quick list page and redraws it from providers. A change in a watched provider calls
 * refresh(), which picks a variant (no right, failed, loading or main) and, for main, passes the
 * list state to updateTop(), updateBody() and updateSaveBar(). User input goes the other way:
 * handlers call the controller, and the changed state comes back through refresh(). The main
 * page's widgets exist only in that variant, so their pointers can be null. Steps that need the
 * new rows wait one event loop turn, with a QPointer in case the screen is gone by then.
 */
#include "features/quick_list/view/quick_list_screen.h"

#include "app_state/router/router.h"
#include "app_state/router/routes.h"
#include "features/quick_list/state/quick_list_controller.h"

#include "app_state/session/app_session.h"
#include "core/i18n_field.h"
#include "core/js_string.h"
#include "core/pos/barcode_digits.h"
#include "core/state/provider_container.h"
#include "data/providers/catalog_providers.h"
#include "data/providers/store_unit_providers.h"
#include "data/providers/unit_providers.h"
#include "features/quick_list/view/quick_row_list.h"
#include "features/quick_list/view/quick_row_widgets.h"
#include "platform/scanner/barcode_wedge_listener.h"
#include "ui/catalogue.h"
#include "ui/container_scope.h"
#include "ui/controls/app_button.h"
#include "ui/controls/choice_pill.h"
#include "ui/controls/confirm_dialog.h"
#include "ui/controls/notices.h"
#include "ui/controls/segmented_choice.h"
#include "ui/controls/state_views.h"
#include "ui/controls/text_field.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/kit_icons.h"
#include "ui/provider_subscriber.h"
#include "ui/styled_label.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarlex::quick_list {

namespace {

const QString kProductWrite = QStringLiteral("product.write");
const QString kCostRead = QStringLiteral("product.cost.read");
// Widths under this get cards and the two-row top: 599 is compact, 600 is not.
constexpr int kCompactWidth = 600;

// The screen whose exit guard the route asks.
QPointer<QuickListScreen>& currentGuard()
{
    // A QPointer empties itself when the screen is destroyed, so the guard does not reach a dead
    // one. The last screen constructed is the one asked.
    static QPointer<QuickListScreen> screen;
    return screen;
}

void setMuted(QLabel* label, const QColor& colour)
{
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, colour);
    label->setPalette(colours);
}

// Eats pointer input over the rows while a save runs.
class InputBlocker final : public QWidget {
public:
    explicit InputBlocker(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("quick-save-blocker"));
    }

protected:
    // accept() and the true result end the event at this cover; an ignored press would travel on
    // to the parent, the holder of the rows. Keyboard events are not stopped here.
    bool event(QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            event->accept();
            return true;
        default:
            return QWidget::event(event);
        }
    }
};

} // namespace

// Parts appear in a fixed order, and a zero count adds none: 2 created, 0 changed and 3 counted
// give two parts with one separator. If all three are zero, the text for no changes is returned,
// so the result is a full phrase in either case.
QString quickSummaryText(const AppLocalizations& l, const QuickSummary& summary, bool rightToLeft)
{
    QStringList parts;
    if (summary.created > 0)
        parts.append(l.quickListSumCreated(summary.created));
    if (summary.changed > 0)
        parts.append(l.quickListSumChanged(summary.changed));
    if (summary.counted > 0)
        parts.append(l.quickListSumCounted(summary.counted));
    if (parts.isEmpty())
        return l.quickListNoChanges();
    return parts.join(rightToLeft ? QStringLiteral("، ") : QStringLiteral(", "));
}

bool quickListOnExit()
{
    QuickListScreen* screen = currentGuard().data();
    return !screen || screen->guardExit();
}

QuickListScreen::QuickListScreen(state::ProviderContainer& container, app_state::Router* router, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_router(router)
    , m_hub(new QuickHub(this))
    , m_debounce(new QTimer(this))
    , m_blinkTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("quick-list-screen"));
    ui::attachContainerScope(*this, container);
    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_hub->setNav([this](const QString& key, QuickField field, NavKey nav) { onNav(key, field, nav); });
    // Single shot and restarted by each change of the search text, so the query is set 250 ms
    // after the last one. The text is read at that moment, not when the timer starts.
    m_debounce->setSingleShot(true);
    m_debounce->setInterval(250);
    connect(m_debounce, &QTimer::timeout, this, [this] {
        if (m_search)
            ctrl().setQuery(m_search->lineEdit()->text());
    });
    m_blinkTimer->setSingleShot(true);
    m_blinkTimer->setInterval(1800);
    connect(m_blinkTimer, &QTimer::timeout, this, [this] {
        m_blink.reset();
        refresh();
    });
    currentGuard() = this;
    // These are the providers refresh() and its helpers read, so a change in one of them redraws
    // the page. The direct refresh() below makes the first page without waiting for a change.
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { refresh(); }, this);
    m_subscriber->watch(app_state::canProvider(kProductWrite));
    m_subscriber->watch(app_state::canProvider(kCostRead));
    m_subscriber->watch(app_state::currentUserProvider);
    m_subscriber->watch(catalogContextProvider);
    m_subscriber->watch(storeUnitsProvider);
    m_subscriber->watch(unitTextProvider);
    m_subscriber->watch(offeredUnitsProvider(std::nullopt));
    m_subscriber->watch(quickListProvider);
    refresh();
}

QuickListScreen::~QuickListScreen()
{
    // A newer screen may have registered itself already; its entry must stay.
    if (currentGuard().data() == this)
        currentGuard() = nullptr;
    m_debounce->stop();
    m_blinkTimer->stop();
    // Must come before the page is deleted, since the line edit belongs to it.
    releaseSearchLine();
    // The rows go before the hub's owner does, so cells with the keyboard commit through it.
    delete m_page;
    m_page = nullptr;
}

QuickListController& QuickListScreen::ctrl() const
{
    return m_container.notifier(quickListProvider);
}

// Replaces the whole page, but only when the variant changes, so refresh() can call it each time
// without losing focus or scroll position.
void QuickListScreen::showVariant(Variant variant)
{
    if (variant == m_variant)
        return;
    m_variant = variant;
    // The listener calls into main page widgets, so it goes at once, while the page itself is
    // deleted later: the change may come from a button on that page whose handler is still
    // running.
    delete m_listener;
    m_listener = nullptr;
    releaseSearchLine();
    if (m_page)
        m_page->deleteLater();
    m_page = new QWidget(this);
    m_outer->addWidget(m_page);
    // None of these may outlive the page they belong to; a null tells the other methods that the
    // widget does not exist in this variant.
    m_top = nullptr;
    m_title = m_subtitle = m_modeHint = m_keysHint = m_summary = m_needsFix = nullptr;
    m_discard = m_undo = m_addTop = m_addFloating = m_save = nullptr;
    m_mode = nullptr;
    m_search = nullptr;
    m_camera = m_body = m_loadingView = m_errorView = m_emptyHolder = m_listHolder = m_blocker = nullptr;
    m_category = nullptr;
    m_onlyChanged = nullptr;
    m_searchRow = m_filterRow = nullptr;
    m_bodyStack = nullptr;
    m_header = nullptr;
    m_list = nullptr;
    // A new page starts with an empty holder. A signature kept from the old one would make
    // updateEmpty() return early and leave the holder blank.
    m_emptySignature.clear();
    const AppLocalizations l = ui::catalogueOf(this);
    if (variant == Variant::main) {
        buildMain();
        return;
    }
    auto* column = new QVBoxLayout(m_page);
    auto* back = new QToolButton(m_page);
    back->setObjectName(QStringLiteral("quick-back"));
    back->setText(layoutDirection() == Qt::RightToLeft ? QStringLiteral("→") : QStringLiteral("←"));
    back->setToolTip(l.commonBack());
    connect(back, &QToolButton::clicked, this, [this] {
        if (m_router)
            m_router->backOr(app_state::Routes::products());
    });
    auto* head = new QHBoxLayout;
    head->addWidget(back);
    head->addWidget(ui::plainTextLabel(l.quickListTitle(), ui::themeOf(this).text().titleLarge, m_page), 1);
    column->addLayout(head);
    if (variant == Variant::noRight) {
        column->addWidget(new ui::EmptyState({ .title = l.catalogEmptyCashier(),
                                                 .actionLabel = l.catalogFormBackToList(),
                                                 .onAction =
                                                     [this] {
                                                         if (m_router)
                                                             m_router->backOr(app_state::Routes::products());
                                                     } },
                              m_page),
            1);
    } else if (variant == Variant::failed) {
        column->addWidget(new ui::ErrorView(
                              {}, {}, [this] { m_container.invalidate(catalogStoreProvider); }, m_page),
            1);
    } else {
        column->addWidget(new ui::LoadingView({}, std::chrono::milliseconds(300), m_page), 1);
    }
}

// The order of the tests matters: the missing right hides everything else, a context error counts
// only when there is no earlier value to show, and main needs both the context and the units. A
// failed reload with an old value therefore keeps the list on screen.
void QuickListScreen::refresh()
{
    if (!m_container.read(app_state::canProvider(kProductWrite))) {
        showVariant(Variant::noRight);
        return;
    }
    const state::AsyncValue<CatalogContext> context = m_container.read(catalogContextProvider);
    if (context.hasError() && !context.hasValue()) {
        showVariant(Variant::failed);
        return;
    }
    const auto units = m_container.read(storeUnitsProvider);
    if (!context.hasValue() || !units.hasValue()) {
        showVariant(Variant::loading);
        return;
    }
    const CatalogContext& ctx = context.value();
    const UnitText unitTexts = m_container.read(unitTextProvider);
    QuickEnv env;
    env.language = ui::catalogueOf(this).localeName();
    env.currency = ctx.store.primaryCurrencyCode;
    // Both callbacks capture copies, because the env outlives this call in m_pendingEnv.
    env.minorUnitsOf = [ctx](const QString& code) { return ctx.minorUnitsOf(code); };
    env.unitAllowsDecimals = [unitTexts](const QString& key) { return unitTexts.def(key).decimal; };
    env.showCost = m_container.read(app_state::canProvider(kCostRead)) && !ctx.isTerminal;
    env.defaultUnit = ctx.profile().defaultUnit.isEmpty() ? QStringLiteral("piece") : ctx.profile().defaultUnit;
    if (const std::optional<app_state::SessionUser> user = m_container.read(app_state::currentUserProvider))
        env.userId = user->userId;
    // The env reaches the controller only on a later event loop turn, so the first main page can
    // be drawn while ctrl().env() is still empty. The code that draws it tests the env before use.
    scheduleConfigure(env);
    showVariant(Variant::main);
    const QuickListUi& ui = m_container.read(quickListProvider);
    updateTop(ui);
    updateBody(ui);
    updateSaveBar(ui);
    if (m_listener)
        m_listener->setEnabled(!ui.saving);
}

// Several calls in one turn become one configure() with the newest env: three refreshes queue a
// single timer, and the third env wins. The delay also keeps configure() from running inside a
// provider notification that led to refresh().
void QuickListScreen::scheduleConfigure(const QuickEnv& env)
{
    m_pendingEnv = env;
    if (m_configureQueued)
        return;
    m_configureQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before configure(), so a refresh it causes can queue another round.
        m_configureQueued = false;
        if (m_pendingEnv)
            ctrl().configure(*m_pendingEnv);
    });
}

// Until the controller has its env, cost stays hidden and the language falls back to that of the
// catalogue.
QuickRowsEnv QuickListScreen::rowsEnv(const QuickListUi& ui) const
{
    const AppLocalizations l = ui::catalogueOf(this);
    QuickRowsEnv env;
    env.hub = m_hub;
    env.inventory = ui.inventory;
    const std::optional<QuickEnv>& quickEnv = ctrl().env();
    env.showCost = quickEnv && quickEnv->showCost;
    env.language = quickEnv ? quickEnv->language : l.localeName();
    // The empty id stands for no category and comes first. updateTop() skips it, since an empty id
    // in its filter means all categories.
    env.categoryNames.emplace_back(QString(), l.quickListNoCategory());
    const state::AsyncValue<CatalogContext> context = m_container.read(catalogContextProvider);
    if (const CatalogContext* ctx = context.valueOrNull()) {
        for (const CategoryRow& category : ctx->categories)
            env.categoryNames.emplace_back(category.id, pickI18n(category.nameI18n, env.language));
    }
    env.unitKeys = m_container.read(offeredUnitsProvider(std::nullopt));
    env.unitTexts = m_container.read(unitTextProvider);
    QuickListController* controller = &ctrl();
    env.onEdit = [controller](
                     const QString& key, QuickField field, const QString& text) { controller->edit(key, field, text); };
    env.onRemove = [controller](const QString& key) { controller->removeRow(key); };
    return env;
}

// Assembles one row from the state: texts, stored base, changed fields, issues and failure. An
// empty unit text falls back to the list's default unit, and the decimals allowed in the count
// follow from that unit.
QuickRowView QuickListScreen::viewOf(const QuickListUi& ui, const QString& key) const
{
    const QuickState& quick = *ui.quick;
    QuickRowView view;
    view.key = key;
    view.texts = textsOf(quick, key);
    if (const QuickBase* base = baseOf(quick, key))
        view.base = *base;
    const QString unit = view.texts.value(QuickField::unit);
    view.unit = unit.isEmpty() ? quick.defaults.unit : unit;
    for (QuickField field : kAllFields) {
        if (isChanged(quick, key, field))
            view.changed.insert(field);
    }
    view.issues = ui.collected->issues.value(key);
    if (ui.failures.contains(key))
        view.failure = ui.failures.value(key);
    const std::optional<RowLevels> levels = rowLevels(quick, key);
    view.hasPack = levels.has_value();
    view.hasMid = levels && levels->midQty >= 1;
    const std::optional<QuickEnv>& env = ctrl().env();
    // With a base the difference is the count minus the stock: 12000 counted against 10000 gives
    // 2000. Without one, 12000 counted gives 12000. If the count yields no value, diffMilli is not
    // set here.
    const CountResult counted = countedMilli(view.texts, levels, env && env->decimalsFor(view.unit));
    if (counted.milli)
        view.diffMilli = view.base ? *counted.milli - view.base->stockMilli : *counted.milli;
    view.blink = m_blink == key;
    return view;
}

// Creates each widget once, with its fixed texts and handlers. Whatever depends on the list state,
// such as the press handlers of discard, undo and save, is set by the update methods in the same
// refresh(), and the places in the search and filter rows by applyCompact().
void QuickListScreen::buildMain()
{
    const AppLocalizations l = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    auto* column = new QVBoxLayout(m_page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_top = new QWidget(m_page);
    auto* top = new QVBoxLayout(m_top);
    top->setSpacing(8);
    auto* head = new QHBoxLayout;
    auto* back = new QToolButton(m_top);
    back->setObjectName(QStringLiteral("quick-back"));
    back->setText(layoutDirection() == Qt::RightToLeft ? QStringLiteral("→") : QStringLiteral("←"));
    back->setToolTip(l.commonBack());
    back->setAccessibleName(l.commonBack());
    back->setMinimumSize(44, 44);
    // With NoFocus a press leaves the keyboard where it is, in a cell or the search field. The
    // camera button and the category box below do the same.
    back->setFocusPolicy(Qt::NoFocus);
    connect(back, &QToolButton::clicked, this, [this] { leave(); });
    head->addWidget(back);
    m_title = ui::plainTextLabel(l.quickListTitle(), theme.text().titleLarge, m_top);
    m_title->setAccessibleName(l.quickListTitle());
    head->addWidget(m_title, 1);
    m_discard = new ui::AppButton({ .label = l.quickListDiscard(),
                                      .variant = ui::AppButtonVariant::tertiary,
                                      .icon = ui::icons::close.codePoint },
        m_top);
    m_discard->setObjectName(QStringLiteral("quick-discard"));
    m_discard->setToolTip(l.quickListDiscard());
    head->addWidget(m_discard);
    m_undo = new ui::AppButton({ .label = l.quickListUndo(), .variant = ui::AppButtonVariant::tertiary }, m_top);
    m_undo->setObjectName(QStringLiteral("quick-undo"));
    m_undo->setToolTip(l.quickListUndo());
    head->addWidget(m_undo);
    top->addLayout(head);
    m_subtitle = ui::plainTextLabel(l.quickListSubtitle(), theme.text().bodyMedium, m_top);
    m_subtitle->setWordWrap(true);
    m_subtitle->setContentsMargins(48, 0, 0, 0);
    setMuted(m_subtitle, theme.palette().mutedForeground);
    top->addWidget(m_subtitle);
    m_mode = new ui::SegmentedChoice(
        { { QStringLiteral("edit"), l.quickListModeEdit() }, { QStringLiteral("count"), l.quickListModeCount() } },
        QStringLiteral("edit"), [this](const QString& key) { ctrl().setInventory(key == QLatin1String("count")); },
        m_top);
    m_mode->setObjectName(QStringLiteral("quick-mode"));
    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(m_mode);
    modeRow->addStretch(1);
    top->addLayout(modeRow);
    m_modeHint = ui::plainTextLabel(l.quickListModeCountHint(), theme.text().bodySmall, m_top);
    m_modeHint->setObjectName(QStringLiteral("quick-mode-hint"));
    m_modeHint->setWordWrap(true);
    setMuted(m_modeHint, theme.palette().mutedForeground);
    top->addWidget(m_modeHint);

    m_search = new ui::SearchField({ .hint = l.quickListSearch(),
                                       .onChanged = [this](const QString& text) { onSearchChanged(text); },
                                       .onSubmitted = [this](const QString& text) { onSearchSubmitted(text); },
                                       .onCleared =
                                           [this] {
                                               m_debounce->stop();
                                               ctrl().setQuery(QString());
                                           } },
        m_top);
    m_search->setObjectName(QStringLiteral("quick-search"));
    // Kept as a separate pointer because eventFilter() watches this line for focus changes, and
    // the filter has to be removed before the line is destroyed.
    m_searchLine = m_search->lineEdit();
    m_searchLine->installEventFilter(this);
    auto* camera = new QToolButton(m_top);
    camera->setObjectName(QStringLiteral("quick-camera"));
    // The icon face's scan glyph: a symbol the text faces lack sends Qt through the system's fonts.
    camera->setText(ui::iconText(ui::icons::scanBarcode.codePoint));
    camera->setFont(ui::iconFont(20));
    camera->setToolTip(l.catalogScanCamera());
    camera->setAccessibleName(l.catalogScanCamera());
    camera->setFixedSize(48, 48);
    camera->setFocusPolicy(Qt::NoFocus);
    connect(camera, &QToolButton::clicked, this, [this] { scanWithCamera(); });
    m_camera = camera;
    m_category = new QComboBox(m_top);
    m_category->setObjectName(QStringLiteral("quick-category"));
    m_category->setToolTip(l.commonCategory());
    m_category->setMinimumHeight(48);
    m_category->setFocusPolicy(Qt::NoFocus);
    // activated comes only from a user's choice, so refilling the box in updateTop() does not set
    // the filter. The empty id of the first entry becomes nullopt, no category filter.
    connect(m_category, &QComboBox::activated, this, [this](int index) {
        const QString id = m_category->itemData(index).toString();
        ctrl().setCategory(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
    });
    m_onlyChanged = new ui::KChoicePill(
        { .onTap = [this] { ctrl().setOnlyChanged(!m_onlyChanged->selected()); }, .label = l.quickListOnlyChanged() },
        m_top);
    m_onlyChanged->setObjectName(QStringLiteral("quick-only-changed"));
    m_addTop = new ui::AppButton(
        { .label = l.quickListAddRow(), .onPressed = [this] { addRow(); }, .variant = ui::AppButtonVariant::secondary },
        m_top);
    m_addTop->setObjectName(QStringLiteral("quick-add-row"));
    m_searchRow = new QHBoxLayout;
    m_filterRow = new QHBoxLayout;
    top->addLayout(m_searchRow);
    top->addLayout(m_filterRow);
    m_keysHint = ui::plainTextLabel(l.quickListKeysHint(), theme.text().labelSmall, m_top);
    setMuted(m_keysHint, theme.palette().mutedForeground);
    top->addWidget(m_keysHint);
    column->addWidget(m_top);

    m_body = new QWidget(m_page);
    m_bodyStack = new QStackedLayout(m_body);
    m_loadingView = new ui::LoadingView({}, std::chrono::milliseconds(300), m_body);
    m_bodyStack->addWidget(m_loadingView);
    m_errorView = new ui::ErrorView(
        {}, {}, [this] { ctrl().reload(); }, m_body);
    m_bodyStack->addWidget(m_errorView);
    m_emptyHolder = new QWidget(m_body);
    new QVBoxLayout(m_emptyHolder);
    m_bodyStack->addWidget(m_emptyHolder);
    m_listHolder = new QWidget(m_body);
    auto* listColumn = new QVBoxLayout(m_listHolder);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    m_header = new QuickGridHeader(m_listHolder);
    listColumn->addWidget(m_header);
    m_list = new QuickRowList(m_listHolder);
    listColumn->addWidget(m_list, 1);
    connect(m_list, &QuickRowList::horizontalOffset, m_header, &QuickGridHeader::setOffset);
    connect(m_list, &QuickRowList::nearEnd, this, [this] {
        // Runs after the code that sent the signal has returned. The state is read again then, so
        // a list already loading or one without more rows starts nothing.
        QTimer::singleShot(0, this, [this] {
            const QuickListUi& ui = m_container.read(quickListProvider);
            if (ui.hasMore && !ui.loading)
                ctrl().loadMore();
        });
    });
    m_bodyStack->addWidget(m_listHolder);
    m_blocker = new InputBlocker(m_listHolder);
    m_blocker->hide();
    m_addFloating = new ui::AppButton(
        { .label = l.quickListAddRow(), .onPressed = [this] { addRow(); }, .variant = ui::AppButtonVariant::secondary },
        m_body);
    m_addFloating->setObjectName(QStringLiteral("quick-add-row"));
    m_addFloating->hide();
    column->addWidget(m_body, 1);
    // The body can change height while the screen does not, for example when the mode hint
    // appears, so its own resizes are watched.
    m_body->installEventFilter(this);

    auto* bar = new QWidget(m_page);
    bar->setObjectName(QStringLiteral("quick-save-bar"));
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(16, 10, 16, 10);
    auto* texts = new QVBoxLayout;
    m_summary = ui::plainTextLabel(QString(), theme.text().bodyMedium.withWeight(700), bar);
    m_summary->setObjectName(QStringLiteral("quick-summary"));
    m_summary->setWordWrap(true);
    texts->addWidget(m_summary);
    m_needsFix = ui::plainTextLabel(QString(), theme.text().bodySmall, bar);
    m_needsFix->setObjectName(QStringLiteral("quick-needs-fix"));
    setMuted(m_needsFix, theme.palette().danger);
    texts->addWidget(m_needsFix);
    barRow->addLayout(texts, 1);
    m_save = new ui::AppButton({ .label = l.quickListSave(), .icon = ui::icons::check.codePoint }, bar);
    m_save->setObjectName(QStringLiteral("quick-save"));
    barRow->addWidget(m_save);
    column->addWidget(bar);

    scanner::BarcodeWedgeListener::Options options;
    options.onScan = [this](const QString& code) { onBurstScan(code); };
    // Scans are wanted while a cell is being edited too; the burst callbacks save the text there
    // and put it back afterwards.
    options.captureInTextFields = true;
    options.onBurstStart = [this] { onBurstStart(); };
    m_listener = new scanner::BarcodeWedgeListener(this, m_container, std::move(options), true);
    m_compact = width() >= kCompactWidth; // the opposite, so the first arrangement is made
    applyCompact();
}

void QuickListScreen::applyCompact()
{
    const bool compact = width() < kCompactWidth;
    // m_cards follows the width in every variant; the rest below runs only for a main page whose
    // arrangement has to change.
    m_cards = compact;
    if (!m_top || compact == m_compact)
        return;
    m_compact = compact;
    m_subtitle->setVisible(!compact);
    m_keysHint->setVisible(!compact);
    m_addTop->setVisible(!compact);
    m_discard->setLabel(compact ? QString() : ui::catalogueOf(this).quickListDiscard());
    m_undo->setLabel(compact ? QStringLiteral("↶") : ui::catalogueOf(this).quickListUndo());
    // The five widgets are taken out of both rows and added again in order. removeWidget() does
    // nothing for a row that does not hold the widget, so the same loop serves both directions.
    for (QWidget* widget :
        std::initializer_list<QWidget*> { m_search, m_camera, m_category, m_onlyChanged, m_addTop }) {
        m_searchRow->removeWidget(widget);
        m_filterRow->removeWidget(widget);
    }
    const int margin = compact ? 16 : 24;
    m_top->layout()->setContentsMargins(margin, 12, margin, 8);
    m_searchRow->addWidget(m_search, compact ? 1 : 3);
    m_searchRow->addWidget(m_camera);
    QHBoxLayout* filters = compact ? m_filterRow : m_searchRow;
    filters->addWidget(m_category, compact ? 1 : 0);
    // The wide layout caps the box at 220 pixels; QWIDGETSIZE_MAX is Qt's value for no limit and
    // lifts the cap again.
    m_category->setMaximumWidth(compact ? QWIDGETSIZE_MAX : 220);
    filters->addWidget(m_onlyChanged);
    if (!compact)
        m_searchRow->addWidget(m_addTop);
}

void QuickListScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A refresh is run here only when the width crosses 600: from 620 to 590 the rows turn into
    // cards, from 590 to 500 just the overlays are placed again.
    const bool before = m_cards;
    applyCompact();
    if (before != m_cards && m_variant == Variant::main)
        refresh();
    placeOverlays();
}

// The button and the cover are in no layout. The button sits 16 pixels from the trailing side and
// 12 above the bottom of the body: with a body 700 high and a button 48 high, y is 652 - 12 = 640.
// A resize can come before the main page exists, hence the null tests.
void QuickListScreen::placeOverlays()
{
    if (m_addFloating && m_body && m_addFloating->isVisible()) {
        const QSize size = m_addFloating->sizeHint();
        const int x = layoutDirection() == Qt::RightToLeft ? 16 : m_body->width() - size.width() - 16;
        m_addFloating->setGeometry(x, m_body->height() - size.height() - 12, size.width(), size.height());
        m_addFloating->raise();
    }
    if (m_blocker && m_listHolder)
        m_blocker->setGeometry(m_listHolder->rect());
}

void QuickListScreen::releaseSearchLine()
{
    // The line still sends events while it is being destroyed with its page, when it is no
    // longer a line edit: the filter lets go of it first.
    if (m_searchLine)
        m_searchLine->removeEventFilter(this);
    m_searchLine = nullptr;
}

bool QuickListScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_body && event->type() == QEvent::Resize)
        placeOverlays();
    // The search field reports itself without a cell address. A scan typed into it therefore
    // yields no focused cell, though the hub still knows the edit and its text.
    if (m_searchLine && watched == m_searchLine) {
        if (event->type() == QEvent::FocusIn)
            m_hub->focusGained(std::nullopt, m_searchLine);
        else if (event->type() == QEvent::FocusOut)
            m_hub->focusLost(m_searchLine);
    }
    return QWidget::eventFilter(watched, event);
}

void QuickListScreen::updateTop(const QuickListUi& ui)
{
    const bool dirty = ui.dirty();
    m_discard->setVisible(dirty);
    m_discard->setOnPressed(ui.saving ? std::function<void()>() : [this] { discard(); });
    m_undo->setOnPressed(ui.canUndo() && !ui.saving ? [this] { ctrl().undo(); } : std::function<void()>());
    m_mode->setSelected(ui.inventory ? QStringLiteral("count") : QStringLiteral("edit"));
    m_modeHint->setVisible(ui.inventory);
    m_onlyChanged->setSelected(ui.onlyChanged);
    const QuickRowsEnv env = rowsEnv(ui);
    const QString current = ui.categoryId.value_or(QString());
    // The box is refilled on each refresh without signals. If the chosen category is no longer in
    // the list, selected stays 0, the entry for all categories.
    m_category->blockSignals(true);
    m_category->clear();
    m_category->addItem(ui::catalogueOf(this).quickListAllCategories(), QString());
    int selected = 0;
    for (const auto& [id, name] : env.categoryNames) {
        if (id.isEmpty())
            continue;
        m_category->addItem(name, id);
        if (id == current)
            selected = m_category->count() - 1;
    }
    m_category->setCurrentIndex(selected);
    m_category->blockSignals(false);
}

// Picks the text and action for a list with no rows. The changed-only filter wins over a query,
// and a query of four or more digits offers a row with that barcode by the same path as a scan;
// any other text becomes the name of a new row.
void QuickListScreen::updateEmpty(const QuickListUi& ui)
{
    const AppLocalizations l = ui::catalogueOf(this);
    ui::EmptyState::Options options;
    options.actionIcon = ui::icons::plus.codePoint;
    const QString query = jsTrim(ui.query);
    if (ui.onlyChanged) {
        options.title = l.quickListNoChanges();
        options.actionLabel = l.quickListAddRow();
        options.onAction = [this] { addRow(); };
    } else if (!query.isEmpty()) {
        const QString digits = latinizeBarcodeDigits(query);
        static const QRegularExpression code(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{4,}")));
        const QString shown = query.size() > 18 ? query.left(18) + QStringLiteral("…") : query;
        options.title = l.quickListNoResults(shown);
        if (code.match(digits).hasMatch()) {
            options.actionLabel = l.quickListAddWithBarcode(digits);
            options.onAction = [this, digits] { onScan(digits, std::nullopt); };
        } else {
            options.actionLabel = l.quickListAddWithName(shown);
            options.onAction = [this, query] {
                FieldTexts texts;
                texts.set(QuickField::name, query);
                addRow(texts);
            };
        }
    } else {
        options.title = l.quickListEmptyTitle();
        options.message = l.quickListEmptyText();
        options.actionLabel = l.quickListAddRow();
        options.onAction = [this] { addRow(); };
    }
    const QString signature = options.title + QLatin1Char('|') + options.actionLabel;
    if (signature == m_emptySignature)
        return;
    m_emptySignature = signature;
    // The old view may be the sender of the click that led here, so it is deleted once that
    // handler is done.
    for (QWidget* old : m_emptyHolder->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        old->deleteLater();
    auto* empty = new ui::EmptyState(std::move(options), m_emptyHolder);
    empty->setObjectName(QStringLiteral("quick-empty"));
    m_emptyHolder->layout()->addWidget(empty);
}

// Rows win over an error: the error view is used only when no key is visible. The list is given
// its content in the other cases too, so an empty result reaches it as well.
void QuickListScreen::updateBody(const QuickListUi& ui)
{
    const QList<QString> keys = ui.visibleKeys();
    if (!ui.ready) {
        m_bodyStack->setCurrentWidget(m_loadingView);
    } else if (ui.failed && keys.isEmpty()) {
        m_bodyStack->setCurrentWidget(m_errorView);
    } else if (keys.isEmpty()) {
        updateEmpty(ui);
        m_bodyStack->setCurrentWidget(m_emptyHolder);
    } else {
        m_bodyStack->setCurrentWidget(m_listHolder);
    }
    m_addFloating->setVisible(m_cards && ui.ready && !keys.isEmpty());
    m_blocker->setVisible(ui.saving);
    placeOverlays();
    m_blocker->raise();
    const QuickRowsEnv env = rowsEnv(ui);
    const std::optional<QuickEnv>& quickEnv = ctrl().env();
    QuickRowsContent content;
    content.cards = m_cards;
    content.columns
        = quickColumns(quickEnv && quickEnv->showCost, ui.hasLevels, !ui.quick->newKeys.isEmpty(), ui.inventory);
    content.env = env;
    content.expanded = m_expanded;
    // viewOf is stored with the content and can be called after this method returns, so it holds a
    // copy of the list state rather than the reference.
    const QuickListUi snapshot = ui;
    content.viewOf = [this, snapshot](const QString& key) { return viewOf(snapshot, key); };
    content.toggle = [this](const QString& key) { toggleCard(key); };
    // Takes the first visible row whose base has pack set. If there is none, the header gets
    // default Levels.
    Levels levels;
    for (const QString& key : keys) {
        const QuickBase* base = baseOf(*ui.quick, key);
        if (base && base->levels.pack) {
            levels = base->levels;
            break;
        }
    }
    const int margin = width() >= 1024 ? 24 : 16;
    m_list->setMargins(m_cards ? 8 : margin, m_cards ? 8 : margin, m_cards ? 80 : 0);
    m_header->setVisible(!m_cards);
    m_list->setContent(keys, ui.hasMore, std::move(content));
    // Must follow setContent(): content has been moved from by now, so the columns come from the
    // list, as does the table width.
    m_header->setColumns(m_list->content().columns, levels, m_list->tableWidth(), margin);
}

void QuickListScreen::updateSaveBar(const QuickListUi& ui)
{
    const AppLocalizations l = ui::catalogueOf(this);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    m_summary->setText(ui.saving
            ? l.quickListSaving(QString::number(ui.progress.first), QString::number(ui.progress.second))
            : quickSummaryText(l, ui.collected->summary, rtl));
    // Adds the entries with issues to the failures: 2 and 1 show as 3. The line is hidden while a
    // save runs, when the summary above it shows the progress instead.
    const int fix = int(ui.collected->issues.size() + ui.failures.size());
    m_needsFix->setVisible(!ui.saving && fix > 0);
    m_needsFix->setText(fix > 0 ? l.quickListNeedsFix(fix) : QString());
    m_save->setBusy(ui.saving);
    // With nothing changed, or during a save, the button gets no handler, so a second save cannot
    // start from it.
    m_save->setOnPressed(ui.dirty() && !ui.saving ? [this] { save(); } : std::function<void()>());
}

void QuickListScreen::toggleCard(const QString& key)
{
    if (!m_expanded.remove(key))
        m_expanded.insert(key);
    refresh();
}

// Saving takes two turns. The first takes the focus off the edited cell so that it commits; the
// second, from the timer, checks the issues with that last edit included. Any issue stops the save
// and takes the user to it.
void QuickListScreen::save()
{
    // The cell being edited commits as it loses the keyboard.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    QPointer<QuickListScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        if (!self->m_container.read(quickListProvider).collected->issues.isEmpty()) {
            self->focusFirstIssue();
            return;
        }
        const std::optional<ui::Notices> notices = ui::Notices::maybeOf(self);
        self->ctrl().save([self, notices](std::optional<QuickSaveOutcome> outcome) {
            if (!self)
                return;
            // No outcome means no result to report; the screen goes to the first problem if there
            // is one.
            if (!outcome) {
                self->focusFirstIssue();
                return;
            }
            const AppLocalizations l = ui::catalogueOf(self);
            const QuickListUi& ui = self->m_container.read(quickListProvider);
            // A save can succeed for some rows and fail for others, so both notices can appear.
            // The changed-only filter is then switched on to narrow the list to the rows still
            // needing work.
            if (notices && !outcome->savedKeys.isEmpty())
                notices->show(l.quickListSavedAll(
                                  quickSummaryText(l, outcome->summary, self->layoutDirection() == Qt::RightToLeft)),
                    ui::NoticeKind::success);
            if (!ui.failures.isEmpty()) {
                if (notices)
                    notices->show(l.quickListNeedsFix(ui.failures.size()), ui::NoticeKind::error);
                self->ctrl().setOnlyChanged(true);
            }
        });
    });
}

// Looks for an issue in the order of issueKeys first, then takes the first failure. A failure
// without a field falls back to the name. Before the move, the view is changed if it hides the
// target.
void QuickListScreen::focusFirstIssue()
{
    const std::optional<QuickEnv>& env = ctrl().env();
    if (!env)
        return;
    const QuickListUi& ui = m_container.read(quickListProvider);
    std::optional<std::pair<QString, QuickField>> target;
    for (const QString& key : ui.collected->issueKeys) {
        const std::vector<RowIssue> issues = ui.collected->issues.value(key);
        if (!issues.empty()) {
            target = { key, issues.front().field };
            break;
        }
    }
    if (!target && !ui.failureKeys.isEmpty()) {
        const QString key = ui.failureKeys.front();
        target = { key, ui.failures.value(key).field.value_or(QuickField::name) };
    }
    if (!target)
        return;
    if (ui.inventory) {
        // Count mode leaves out some fields. If the target is one of them, the screen returns to
        // edit mode first.
        const std::vector<QuickField> fields
            = visibleFields(env->showCost, ui.hasLevels, true, isNewKey(target->first));
        if (std::find(fields.begin(), fields.end(), target->second) == fields.end())
            ctrl().setInventory(false);
    }
    // Read again, since setInventory() may have changed the list. A row hidden by the present
    // filters is looked for among the changed rows.
    if (!m_container.read(quickListProvider).visibleKeys().contains(target->first))
        ctrl().setOnlyChanged(true);
    QPointer<QuickListScreen> self(this);
    QTimer::singleShot(0, this, [self, target] {
        if (self)
            self->gotoCell(target->first, target->second);
    });
}

// The key is known at once, but its cells may be built only after the list has been refreshed, so
// scrolling and focusing wait a turn.
void QuickListScreen::addRow(const FieldTexts& texts)
{
    const QString key = ctrl().addRow(texts);
    QPointer<QuickListScreen> self(this);
    QTimer::singleShot(0, this, [self, key] {
        if (!self)
            return;
        if (self->m_list)
            self->m_list->scrollToStart();
        self->m_hub->focus(key, QuickField::name);
    });
}

void QuickListScreen::confirmDiscard(const QString& title, std::function<void(bool)> done)
{
    const AppLocalizations l = ui::catalogueOf(this);
    ui::showConfirmDialog(
        this, { .title = title, .confirmLabel = l.quickListDiscard(), .destructive = true }, std::move(done));
}

void QuickListScreen::discard()
{
    QPointer<QuickListScreen> self(this);
    confirmDiscard(ui::catalogueOf(this).quickListDiscardConfirm(), [self](bool yes) {
        if (self && yes)
            self->ctrl().discard();
    });
}

void QuickListScreen::leave()
{
    QPointer<QuickListScreen> self(this);
    const auto go = [self] {
        if (!self)
            return;
        // Set before the router is called: the route's guard asks guardExit(), which would
        // otherwise put the same question again for a list that is still dirty.
        self->m_leaving = true;
        if (self->m_router)
            self->m_router->backOr(app_state::Routes::products());
    };
    if (!m_container.read(quickListProvider).dirty()) {
        go();
        return;
    }
    confirmDiscard(ui::catalogueOf(this).quickListLeaveWarning(), [go](bool yes) {
        if (yes)
            go();
    });
}

// A dirty list first answers false and asks. On yes, m_leaving is set and the router is called
// again, and this time the guard answers true. On no, m_asking is cleared, so the next attempt
// asks anew. While the question is open, further attempts get false without a second dialog.
bool QuickListScreen::guardExit()
{
    if (m_leaving || !m_container.read(quickListProvider).dirty())
        return true;
    // The router asks without waiting: the question is put, and a yes leaves by itself.
    if (!m_asking) {
        m_asking = true;
        QPointer<QuickListScreen> self(this);
        confirmDiscard(ui::catalogueOf(this).quickListLeaveWarning(), [self](bool yes) {
            if (!self)
                return;
            self->m_asking = false;
            if (yes) {
                self->m_leaving = true;
                if (self->m_router)
                    self->m_router->backOr(app_state::Routes::products());
            }
        });
    }
    return false;
}

void QuickListScreen::onSearchChanged(const QString&)
{
    // start() on a running timer begins the wait again: three letters typed 100 ms apart lead to
    // one query, 250 ms after the third.
    m_debounce->start();
}

} // namespace tarlex::quick_list
