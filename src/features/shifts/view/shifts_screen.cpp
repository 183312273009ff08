#include "features/shifts/view/shifts_screen.h"

#include "app_state/router/router.h"
#include "app_state/session/app_session.h"
#include "app_state/session/store_context.h"
#include "core/state/provider_container.h"
#include "data/providers/data_providers.h"
#include "features/common/shifts/close_shift_sheet.h"
#include "features/common/shifts/open_shift_sheet.h"
#include "features/common/shifts/running_shift_card.h"
#include "features/shifts/state/sales_env.h"
#include "features/shifts/state/sales_nav.h"
#include "features/shifts/state/shift_access.h"
#include "features/shifts/state/shift_figures.h"
#include "features/shifts/view/shift_history_view.h"
#include "l10n/gen/app_localizations.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/sliver_page.h"
#include "ui/controls/state_views.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/lists/pager.h"
#include "ui/provider_subscriber.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace tarlex::shifts {

namespace {

QWidget* sectionHeading(QWidget& parent, char32_t icon, const QString& title)
{
    const ui::TarlexTheme& theme = ui::themeOf(&parent);
    auto* row = new QWidget(&parent);
    row->setObjectName(QStringLiteral("shift-history"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 16, 0, 4);
    line->setSpacing(8);
    QLabel* mark = ui::plainTextLabel(
        ui::iconText(icon), theme.text().titleMedium.withColor(theme.palette().mutedForeground), row);
    mark->setFont(ui::iconFont(20));
    line->addWidget(mark);
    QLabel* text = ui::plainTextLabel(title, theme.text().titleMedium, row);
    text->setAccessibleName(title);
    line->addWidget(text, 1);
    return row;
}

} // namespace

ShiftsScreen::ShiftsScreen(state::ProviderContainer& container, app_state::Router* router, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_router(router)
{
    setObjectName(QStringLiteral("shifts-screen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { rebuild(); }, this);
    m_subscriber->watch(salesEnvProvider);
    m_subscriber->watch(currentShiftProvider);
    m_subscriber->watch(app_state::sessionProvider);
    m_subscriber->watch(shiftsEnabledProvider);
    m_subscriber->watch(app_state::storeFeaturesProvider);
    rebuild();
}

std::optional<ShiftHistoryQuery> ShiftsScreen::query() const
{
    const auto running = m_container.read(currentShiftProvider);
    if (!running.hasValue())
        return std::nullopt;
    const app_state::AppSession session = m_container.read(app_state::sessionProvider);
    ShiftHistoryQuery q;
    q.page = m_page;
    if (running.value())
        q.excludeId = running.value()->id;
    if (isCashier(session))
        q.userId = session.user->userId;
    return q;
}

void ShiftsScreen::follow()
{
    // The history page and the running shift's figures change with the page and the shift,
    // so their subscriptions are made again whenever either moves.
    const std::optional<ShiftHistoryQuery> q = query();
    const auto running = m_container.read(currentShiftProvider);
    const std::optional<QString> shiftId
        = running.hasValue() && running.value() ? std::optional<QString>(running.value()->id) : std::nullopt;
    if (q == m_followed && shiftId == m_followedShift && m_dynamic)
        return;
    m_followed = q;
    m_followedShift = shiftId;
    // This may run inside the old subscriber's own refresh: it goes once that has returned.
    for (ui::ProviderSubscriber* old : { m_dynamic, m_figuresWatch }) {
        if (old) {
            old->clear();
            old->deleteLater();
        }
    }
    m_dynamic = new ui::ProviderSubscriber(
        m_container, [this] { rebuild(); }, this);
    if (q)
        m_dynamic->watch(shiftHistoryProvider(*q));
    m_figuresWatch = new ui::ProviderSubscriber(
        m_container, [this] { refreshFigures(); }, this);
    if (shiftId)
        m_figuresWatch->watch(shiftFiguresProvider(*shiftId));
}

void ShiftsScreen::refreshFigures()
{
    if (m_sliverPage && m_followedShift && m_cardFigures) {
        const auto env = m_container.read(salesEnvProvider);
        const auto figures = m_container.read(shiftFiguresProvider(*m_followedShift));
        QWidget* card = m_sliverPage->findChild<QWidget*>(QStringLiteral("running-shift-card"));
        // Only the figures of the same shift row go in place; anything else lays the page out.
        if (card && env.hasValue() && env.value() && figures.hasValue() && figures.value()
            && figures.value()->shift == m_cardFigures->shift
            && refreshShiftFigures(card, *figures.value(), *env.value(),
                m_container.read(app_state::storeFeaturesProvider).expensesEnabled)) {
            *m_cardFigures = *figures.value();
            return;
        }
    }
    rebuild();
}

void ShiftsScreen::goTo(int page)
{
    m_page = page;
    rebuild();
    QPointer<ShiftsScreen> alive(this);
    QTimer::singleShot(0, this, [alive] {
        if (!alive || !alive->m_sliverPage)
            return;
        if (QWidget* heading = alive->m_sliverPage->findChild<QWidget*>(QStringLiteral("shift-history")))
            alive->m_sliverPage->revealWidget(*heading, false);
    });
}

void ShiftsScreen::rebuild()
{
    follow();
    if (m_followed) {
        const auto history = m_container.read(shiftHistoryProvider(*m_followed));
        if (history.hasValue())
            m_lastPage = history.value();
    }
    const double offset = m_sliverPage ? m_sliverPage->scrollOffset() : 0;
    m_cardFigures.reset();
    if (m_sliverPage) {
        ui::retireFromLayout(*layout(), m_sliverPage);
    }
    const AppLocalizations texts = ui::catalogueOf(this);
    ui::KSliverPage::Options options;
    options.title = texts.shiftsTitle();
    options.subtitle = texts.shiftsSubtitle();
    options.slivers = [this](QWidget& parent, const ui::KPageLayout& layout) {
        return std::vector<QWidget*> { content(parent, layout.contentFormFactor() == ui::FormFactor::compact) };
    };
    m_sliverPage = new ui::KSliverPage(std::move(options), this);
    layout()->addWidget(m_sliverPage);
    m_sliverPage->show();
    m_sliverPage->setScrollOffset(offset);
}

QWidget* ShiftsScreen::content(QWidget& parent, bool compact)
{
    const auto env = m_container.read(salesEnvProvider);
    const auto running = m_container.read(currentShiftProvider);
    const state::ProviderError* error = env.hasError() ? env.error() : running.hasError() ? running.error() : nullptr;
    if (!error && m_followed) {
        const auto history = m_container.read(shiftHistoryProvider(*m_followed));
        if (history.hasError())
            error = history.error();
    }
    if (error) {
        auto* view = new ui::ErrorView({}, QString::fromUtf8(error->what()), [this] {
            m_container.invalidate(salesEnvProvider);
            m_container.invalidate(currentShiftProvider);
            if (m_followed)
                m_container.invalidate(shiftHistoryProvider(*m_followed));
        });
        view->setObjectName(QStringLiteral("shifts-error"));
        return new ui::KSliverFill(view, &parent);
    }
    if (!env.hasValue() || !env.value() || !running.hasValue() || !m_lastPage) {
        auto* loading = new ui::LoadingView();
        loading->setObjectName(QStringLiteral("shifts-loading"));
        return new ui::KSliverFill(loading, &parent);
    }
    const SalesEnv& environment = *env.value();
    auto* box = new QWidget(&parent);
    box->setObjectName(QStringLiteral("shifts-content"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 24);
    column->setSpacing(12);
    column->addWidget(topCard(*box));
    column->addWidget(sectionHeading(*box, ui::icons::clock.codePoint, ui::catalogueOf(box).shiftsHistory()));
    QPointer<app_state::Router> router = m_router;
    column->addWidget(shiftHistoryView(
        box, m_lastPage->items, environment, [router](const QString& id) { SalesNav::openShift(router.data(), id); },
        compact));
    const int pages = m_lastPage->pageCount();
    if (m_lastPage->total > 0 && pages > 1) {
        auto* pager = new ui::Pager(
            m_lastPage->page, pages, [this](int page) { goTo(page); }, box);
        pager->setObjectName(QStringLiteral("shift-pager"));
        column->addWidget(pager);
    }
    return box;
}

QWidget* ShiftsScreen::topCard(QWidget& parent)
{
    const SalesEnv env = *m_container.read(salesEnvProvider).value();
    const std::optional<ShiftRow> running = m_container.read(currentShiftProvider).value();
    const app_state::AppSession session = m_container.read(app_state::sessionProvider);
    QPointer<app_state::Router> router = m_router;
    if (!running && !m_container.read(shiftsEnabledProvider)) {
        std::function<void()> settings;
        if (session.can(QStringLiteral("store.settings.write")))
            settings = [router] {
                if (router)
                    router->push(app_state::Location::parse(QStringLiteral("/settings/store")));
            };
        return shiftsOffCard(&parent, std::move(settings));
    }
    if (!running) {
        std::function<void()> open;
        if (session.can(kShiftPermission)) {
            QPointer<ShiftsScreen> alive(this);
            open = [alive] {
                if (alive)
                    ensureOpenShift(alive, alive->m_container, {}, [](bool) {});
            };
        }
        return noShiftCard(&parent, std::move(open));
    }
    const auto figures = m_container.read(shiftFiguresProvider(running->id));
    if (figures.hasError() && !figures.hasValue()) {
        const QString id = running->id;
        return new ui::ErrorView(
            {}, QString::fromUtf8(figures.error()->what()),
            [this, id] { m_container.invalidate(shiftFiguresProvider(id)); }, &parent);
    }
    if (!figures.hasValue())
        return new ui::LoadingView({}, std::chrono::milliseconds(300), &parent);
    if (!figures.value())
        return new QWidget(&parent);
    const ShiftFigures shown = *figures.value();
    const CloseBlock block = closeBlockOf(session, shown.shift, env.localTerminalId);
    const QDateTime now = m_container.read(appClockProvider)->now();
    QPointer<ShiftsScreen> alive(this);
    ShiftActions actions;
    m_cardFigures = std::make_shared<ShiftFigures>(shown);
    actions.onClose = [alive, env, latest = m_cardFigures] {
        if (alive)
            closeShiftFlow(alive, alive->m_container, env, *latest);
    };
    actions.onSecondary = [router, id = shown.shift.id] { SalesNav::openShift(router.data(), id); };
    return runningShiftCard(&parent, shown, env, now, block,
        m_container.read(app_state::storeFeaturesProvider).expensesEnabled, std::move(actions));
}

} // namespace tarlex::shifts
