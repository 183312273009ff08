#include "features/quick_list/view/quick_list_screen.h"

#include "app_state/router/router.h"
#include "app_state/router/routes.h"
#include "features/quick_list/state/quick_list_controller.h"

#include "app_state/session/app_session.h"
#include "core/i18n_field.h"
#include "core/state/provider_container.h"
#include "data/providers/catalog_providers.h"
#include "data/providers/store_unit_providers.h"
#include "data/providers/unit_providers.h"
#include "features/quick_list/view/quick_list_body.h"
#include "features/quick_list/view/quick_list_top.h"
#include "features/quick_list/view/quick_row_list.h"
#include "features/quick_list/view/quick_save_bar.h"
#include "platform/scanner/barcode_wedge_listener.h"
#include "ui/catalogue.h"
#include "ui/container_scope.h"
#include "ui/controls/confirm_dialog.h"
#include "ui/controls/notices.h"
#include "ui/controls/state_views.h"
#include "ui/controls/text_field.h"
#include "ui/provider_subscriber.h"
#include "ui/styled_label.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarlex::quick_list {

namespace {

const QString kProductWrite = QStringLiteral("product.write");
const QString kCostRead = QStringLiteral("product.cost.read");
constexpr int kCompactWidth = 600;

// The screen whose exit guard the route asks.
QPointer<QuickListScreen>& currentGuard()
{
    static QPointer<QuickListScreen> screen;
    return screen;
}

} // namespace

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
    m_debounce->setSingleShot(true);
    m_debounce->setInterval(250);
    connect(m_debounce, &QTimer::timeout, this, [this] {
        if (m_top)
            ctrl().setQuery(m_top->search()->lineEdit()->text());
    });
    m_blinkTimer->setSingleShot(true);
    m_blinkTimer->setInterval(1800);
    connect(m_blinkTimer, &QTimer::timeout, this, [this] {
        m_blink.reset();
        refresh();
    });
    currentGuard() = this;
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
    if (currentGuard().data() == this)
        currentGuard() = nullptr;
    m_debounce->stop();
    m_blinkTimer->stop();
    // The rows go before the hub's owner does, so cells with the keyboard commit through it.
    delete m_page;
    m_page = nullptr;
}

QuickRowList* QuickListScreen::list() const
{
    return m_body ? m_body->list() : nullptr;
}

QuickListController& QuickListScreen::ctrl() const
{
    return m_container.notifier(quickListProvider);
}

void QuickListScreen::showVariant(Variant variant)
{
    if (variant == m_variant)
        return;
    m_variant = variant;
    delete m_listener;
    m_listener = nullptr;
    // The old page goes later; its search line stops reporting to the hub now.
    if (m_top)
        m_top->releaseSearchLine();
    if (m_page)
        m_page->deleteLater();
    m_page = new QWidget(this);
    m_outer->addWidget(m_page);
    m_top = nullptr;
    m_body = nullptr;
    m_bar = nullptr;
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
    env.minorUnitsOf = [ctx](const QString& code) { return ctx.minorUnitsOf(code); };
    env.unitAllowsDecimals = [unitTexts](const QString& key) { return unitTexts.def(key).decimal; };
    env.showCost = m_container.read(app_state::canProvider(kCostRead)) && !ctx.isTerminal;
    env.defaultUnit = ctx.profile().defaultUnit.isEmpty() ? QStringLiteral("piece") : ctx.profile().defaultUnit;
    if (const std::optional<app_state::SessionUser> user = m_container.read(app_state::currentUserProvider))
        env.userId = user->userId;
    scheduleConfigure(env);
    showVariant(Variant::main);
    const QuickListUi& ui = m_container.read(quickListProvider);
    m_top->update(ui, rowsEnv(ui).categoryNames);
    updateBody(ui);
    m_bar->update(ui);
    if (m_listener)
        m_listener->setEnabled(!ui.saving);
}

void QuickListScreen::scheduleConfigure(const QuickEnv& env)
{
    m_pendingEnv = env;
    if (m_configureQueued)
        return;
    m_configureQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_configureQueued = false;
        if (m_pendingEnv)
            ctrl().configure(*m_pendingEnv);
    });
}

QuickRowsEnv QuickListScreen::rowsEnv(const QuickListUi& ui) const
{
    const AppLocalizations l = ui::catalogueOf(this);
    QuickRowsEnv env;
    env.hub = m_hub;
    env.inventory = ui.inventory;
    const std::optional<QuickEnv>& quickEnv = ctrl().env();
    env.showCost = quickEnv && quickEnv->showCost;
    env.language = quickEnv ? quickEnv->language : l.localeName();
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

void QuickListScreen::buildMain()
{
    auto* column = new QVBoxLayout(m_page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_top = new QuickListTop(m_hub, m_page);
    connect(m_top, &QuickListTop::backPressed, this, [this] { leave(); });
    connect(m_top, &QuickListTop::discardPressed, this, [this] { discard(); });
    connect(m_top, &QuickListTop::undoPressed, this, [this] { ctrl().undo(); });
    connect(m_top, &QuickListTop::modeChosen, this, [this](bool inventory) { ctrl().setInventory(inventory); });
    connect(m_top, &QuickListTop::searchChanged, this, [this](const QString& text) { onSearchChanged(text); });
    connect(m_top, &QuickListTop::searchSubmitted, this, [this](const QString& text) { onSearchSubmitted(text); });
    connect(m_top, &QuickListTop::searchCleared, this, [this] {
        m_debounce->stop();
        ctrl().setQuery(QString());
    });
    connect(m_top, &QuickListTop::cameraPressed, this, [this] { scanWithCamera(); });
    connect(m_top, &QuickListTop::categoryChosen, this,
        [this](const std::optional<QString>& id) { ctrl().setCategory(id); });
    connect(m_top, &QuickListTop::onlyChangedToggled, this, [this](bool on) { ctrl().setOnlyChanged(on); });
    connect(m_top, &QuickListTop::addRowPressed, this, [this] { addRow(); });
    column->addWidget(m_top);

    m_body = new QuickListBody(m_page);
    connect(m_body, &QuickListBody::retryPressed, this, [this] { ctrl().reload(); });
    connect(m_body, &QuickListBody::addRowPressed, this, [this](const FieldTexts& texts) { addRow(texts); });
    connect(m_body, &QuickListBody::codeEntered, this, [this](const QString& digits) { onScan(digits, std::nullopt); });
    connect(m_body, &QuickListBody::nearEnd, this, [this] {
        QTimer::singleShot(0, this, [this] {
            const QuickListUi& ui = m_container.read(quickListProvider);
            if (ui.hasMore && !ui.loading)
                ctrl().loadMore();
        });
    });
    column->addWidget(m_body, 1);

    m_bar = new QuickSaveBar(m_page);
    connect(m_bar, &QuickSaveBar::savePressed, this, [this] { save(); });
    column->addWidget(m_bar);

    scanner::BarcodeWedgeListener::Options options;
    options.onScan = [this](const QString& code) { onBurstScan(code); };
    options.captureInTextFields = true;
    options.onBurstStart = [this] { onBurstStart(); };
    m_listener = new scanner::BarcodeWedgeListener(this, m_container, std::move(options), true);
    applyCompact();
}

void QuickListScreen::applyCompact()
{
    m_cards = width() < kCompactWidth;
    if (m_top)
        m_top->setCompact(m_cards);
}

void QuickListScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool before = m_cards;
    applyCompact();
    if (before != m_cards && m_variant == Variant::main)
        refresh();
    if (m_body)
        m_body->placeOverlays();
}

void QuickListScreen::updateBody(const QuickListUi& ui)
{
    const std::optional<QuickEnv>& quickEnv = ctrl().env();
    QuickRowsContent content;
    content.cards = m_cards;
    content.columns
        = quickColumns(quickEnv && quickEnv->showCost, ui.hasLevels, !ui.quick->newKeys.isEmpty(), ui.inventory);
    content.env = rowsEnv(ui);
    content.expanded = m_expanded;
    const QuickListUi snapshot = ui;
    content.viewOf
        = [this, snapshot](const QString& key) { return quickRowView(snapshot, key, ctrl().env(), m_blink == key); };
    content.toggle = [this](const QString& key) { toggleCard(key); };
    m_body->update(ui, width() >= 1024 ? 24 : 16, std::move(content));
}

void QuickListScreen::toggleCard(const QString& key)
{
    if (!m_expanded.remove(key))
        m_expanded.insert(key);
    refresh();
}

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
            if (!outcome) {
                self->focusFirstIssue();
                return;
            }
            const AppLocalizations l = ui::catalogueOf(self);
            const QuickListUi& ui = self->m_container.read(quickListProvider);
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
        const std::vector<QuickField> fields
            = visibleFields(env->showCost, ui.hasLevels, true, isNewKey(target->first));
        if (std::find(fields.begin(), fields.end(), target->second) == fields.end())
            ctrl().setInventory(false);
    }
    if (!m_container.read(quickListProvider).visibleKeys().contains(target->first))
        ctrl().setOnlyChanged(true);
    QPointer<QuickListScreen> self(this);
    QTimer::singleShot(0, this, [self, target] {
        if (self)
            self->gotoCell(target->first, target->second);
    });
}

void QuickListScreen::addRow(const FieldTexts& texts)
{
    const QString key = ctrl().addRow(texts);
    QPointer<QuickListScreen> self(this);
    QTimer::singleShot(0, this, [self, key] {
        if (!self)
            return;
        if (QuickRowList* list = self->list())
            list->scrollToStart();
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
    m_debounce->start();
}

} // namespace tarlex::quick_list
