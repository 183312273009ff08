/*
 * Shows the current shift's card above a paged history of earlier shifts and updates both in place
 * where it can. A provider change runs refresh(), which first lets follow() renew the
 * subscriptions that depend on page and shift, then compares the wanted shape (error, loading or
 * content) with the one on screen. A new shape rebuilds the whole page through content(); an
 * unchanged content shape only runs fillCard() and fillHistory(). Changes of the running shift's
 * figures take a shorter path through refreshFigures(). The pointers to card, list and pager
 * belong to the current page and must be dropped with it.
 */
#include "features/shifts/view/shifts_screen.h"

#include "app_state/router/router.h"
#include "app_state/router/routes.h"
#include "app_state/session/app_session.h"
#include "app_state/session/store_context.h"
#include "core/state/provider_container.h"
#include "data/providers/data_providers.h"
#include "features/shifts/face/close_shift_sheet.h"
#include "features/shifts/face/open_shift_sheet.h"
#include "features/shifts/face/running_shift_card.h"
#include "features/shifts/state/sales_env.h"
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
    // goTo() finds the heading by this name to scroll to it, so the two must change together.
    row->setObjectName(QStringLiteral("shift-history"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 16, 0, 4);
    line->setSpacing(8);
    QLabel* mark = ui::plainTextLabel(
        ui::iconText(icon), theme.text().titleMedium.withColor(theme.palette().mutedForeground), row);
    // Set after the label is made, so that the icon font replaces the one of the title style; the
    // code point needs it to show as an icon.
    mark->setFont(ui::iconFont(20));
    line->addWidget(mark);
    QLabel* text = ui::plainTextLabel(title, theme.text().titleMedium, row);
    text->setAccessibleName(title);
    line->addWidget(text, 1);
    return row;
}

} // namespace

// What the choice and content of the top card depend on, apart from the figures. Two equal keys
// mean that the card can stay. The figures are left out on purpose of the comparison, as they are
// updated in place, and `kind` records only their state: 0 for no running shift, 1 failed, 2
// loading, 3 gone, 4 shown.
struct ShiftsScreen::CardKey {
    int kind = 0;
    std::optional<ShiftRow> running;
    app_state::AppSession session;
    bool shiftsEnabled = false;
    bool expensesEnabled = false;
    std::optional<SalesEnv> env;
    bool operator==(const CardKey&) const = default;
};

ShiftsScreen::ShiftsScreen(state::ProviderContainer& container, app_state::Router* router, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_router(router)
{
    setObjectName(QStringLiteral("shifts-screen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // These subscriptions last as long as the screen. Those for the history page and the running
    // shift's figures are managed by follow().
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { refresh(); }, this);
    m_subscriber->watch(salesEnvProvider);
    m_subscriber->watch(currentShiftProvider);
    m_subscriber->watch(app_state::sessionProvider);
    m_subscriber->watch(shiftsEnabledProvider);
    m_subscriber->watch(app_state::storeFeaturesProvider);
    refresh();
}

// Defined here because CardKey is complete only in this file, and destroying the unique_ptr that
// holds one needs the complete type.
ShiftsScreen::~ShiftsScreen() = default;

// Gives no query until the current shift is known, because the running shift has to be excluded;
// asking earlier would fetch a page that might contain it.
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
    // A cashier's history is limited to their own shifts. The user is dereferenced on the strength
    // of isCashier(), so that test has to imply a signed-in user.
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
    // The test of m_dynamic lets the first call through: query and shift can both be empty then
    // and equal to their initial values, yet no subscriber exists.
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
    // Created even when there is no query to watch, since its presence marks that follow() has run
    // for the recorded state.
    m_dynamic = new ui::ProviderSubscriber(
        m_container, [this] { refresh(); }, this);
    if (q)
        m_dynamic->watch(shiftHistoryProvider(*q));
    // The figures have a subscriber of their own so that their changes reach refreshFigures() and
    // not the full refresh.
    m_figuresWatch = new ui::ProviderSubscriber(
        m_container, [this] { refreshFigures(); }, this);
    if (shiftId)
        m_figuresWatch->watch(shiftFiguresProvider(*shiftId));
}

// Errors are tested before missing values, so a failed provider is reported even while another is
// still loading.
ShiftsScreen::Shape ShiftsScreen::shape() const
{
    const auto env = m_container.read(salesEnvProvider);
    const auto running = m_container.read(currentShiftProvider);
    if (env.hasError() || running.hasError())
        return Shape::error;
    if (m_followed && m_container.read(shiftHistoryProvider(*m_followed)).hasError())
        return Shape::error;
    // Once a first page has arrived, m_lastPage stays set. Turning to another page therefore keeps
    // the content shape, with the old rows on screen until the new ones arrive.
    if (!env.hasValue() || !env.value() || !running.hasValue() || !m_lastPage)
        return Shape::loading;
    return Shape::content;
}

void ShiftsScreen::refresh()
{
    // Must come first: the history read below and shape() both use m_followed, which would
    // otherwise still name the previous page or shift.
    follow();
    if (m_followed) {
        const auto history = m_container.read(shiftHistoryProvider(*m_followed));
        if (history.hasValue())
            m_lastPage = history.value();
    }
    const Shape now = shape();
    // A rebuilt page is filled by content() itself, hence the return. Without a change of shape,
    // only the content shape has parts to refill.
    if (!m_sliverPage || m_shape != now) {
        m_shape = now;
        rebuildPage();
        return;
    }
    if (now != Shape::content)
        return;
    fillCard();
    fillHistory();
}

// The parts of a page on its way out: a refresh must not fill them.
void ShiftsScreen::forgetParts()
{
    m_cardHost = nullptr;
    m_card = nullptr;
    m_cardKey.reset();
    m_cardFigures.reset();
    m_historyHost = nullptr;
    m_list = nullptr;
    m_empty = nullptr;
    m_pager = nullptr;
}

void ShiftsScreen::rebuildPage()
{
    // Read before the old page is retired and applied once the new one is shown, so a change of
    // shape does not lose the scroll position.
    const double offset = m_sliverPage ? m_sliverPage->scrollOffset() : 0;
    if (m_sliverPage)
        ui::retireFromLayout(*layout(), m_sliverPage, ui::Retire::nameless);
    // The part pointers still lead into the retired page; a refresh that used them would fill
    // widgets on their way out.
    forgetParts();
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

// Tries to write new figures into the existing card and otherwise has it made again.
// refreshShiftFigures() stands last in the condition, so it runs only with a card, both values and
// an unchanged shift row, and its false result also leads to a new card. On success the shared
// figures are overwritten too, which is how the card's close action sees the latest ones.
void ShiftsScreen::refreshFigures()
{
    if (m_card && m_followedShift && m_cardFigures) {
        const auto env = m_container.read(salesEnvProvider);
        const auto figures = m_container.read(shiftFiguresProvider(*m_followedShift));
        // Only the figures of the same shift row go in place; anything else makes the card again.
        if (env.hasValue() && env.value() && figures.hasValue() && figures.value()
            && figures.value()->shift == m_cardFigures->shift
            && refreshShiftFigures(m_card, *figures.value(), *env.value(),
                m_container.read(app_state::storeFeaturesProvider).expensesEnabled)) {
            *m_cardFigures = *figures.value();
            return;
        }
    }
    // Dropping the key makes fillCard() build a new card even if nothing in the key has changed.
    m_cardKey.reset();
    refresh();
}

std::unique_ptr<ShiftsScreen::CardKey> ShiftsScreen::cardKey() const
{
    auto made = std::make_unique<CardKey>();
    CardKey& key = *made;
    key.running = m_container.read(currentShiftProvider).value();
    key.session = m_container.read(app_state::sessionProvider);
    key.shiftsEnabled = m_container.read(shiftsEnabledProvider);
    key.expensesEnabled = m_container.read(app_state::storeFeaturesProvider).expensesEnabled;
    key.env = m_container.read(salesEnvProvider).value();
    if (key.running) {
        // Loading, failed, gone or shown: figures that come later for a card that shows them go in place.
        const auto figures = m_container.read(shiftFiguresProvider(key.running->id));
        // Failure counts only when there is no value. Figures that have both an error and an
        // earlier value give 3 or 4, matching the order of tests in topCard().
        key.kind = figures.hasError() && !figures.hasValue() ? 1 : !figures.hasValue() ? 2 : !figures.value() ? 3 : 4;
    }
    return made;
}

void ShiftsScreen::fillCard()
{
    if (!m_cardHost)
        return;
    std::unique_ptr<CardKey> key = cardKey();
    // With an equal key the card stays and only its figures are brought up to date. Should that
    // fail, refreshFigures() clears the key before it refreshes, so the next pass skips this
    // branch and the two methods do not call each other endlessly.
    if (m_card && m_cardKey && *m_cardKey == *key) {
        if (m_cardFigures)
            refreshFigures();
        return;
    }
    m_cardKey = std::move(key);
    // Cleared before topCard(), which sets it again when it builds a card with figures. Clearing
    // it afterwards would cut off updates in place.
    m_cardFigures.reset();
    QWidget* card = topCard(*m_cardHost);
    // The new card is added after the clearing; the other way round it would be taken out along
    // with the old one.
    ui::clearLayout(*m_cardHost->layout(), ui::Retire::nameless);
    m_cardHost->layout()->addWidget(card);
    card->show();
    m_card = card;
}

// Swaps between list and empty state only when the page goes from empty to filled or back. An
// existing list stays and gets new rows.
void ShiftsScreen::fillHistory()
{
    if (!m_historyHost || !m_lastPage)
        return;
    QLayout* layout = m_historyHost->layout();
    const bool listed = !m_lastPage->items.empty();
    if (listed && !m_list) {
        // Clearing the layout takes the pager out as well, so its pointer is reset here and the
        // pager is made again further down.
        ui::clearLayout(*layout, ui::Retire::nameless);
        m_empty = nullptr;
        m_pager = nullptr;
        QPointer<app_state::Router> router = m_router;
        m_list = shiftHistoryList(m_historyHost, m_compact, [router](const QString& id) {
            if (router)
                router->push(app_state::Routes::shift(id));
        });
        layout->addWidget(m_list);
        m_list->show();
    } else if (!listed && !m_empty) {
        ui::clearLayout(*layout, ui::Retire::nameless);
        m_list = nullptr;
        m_pager = nullptr;
        m_empty = shiftHistoryEmpty(m_historyHost);
        layout->addWidget(m_empty);
        m_empty->show();
    }
    if (m_list) {
        const auto env = m_container.read(salesEnvProvider);
        // The environment is dereferenced without a test, which holds because this runs only in
        // the content shape, and shape() requires a value for it.
        m_list->setRows(shiftHistoryRows(*m_historyHost, m_lastPage->items, *env.value(), m_compact));
    }
    const int pages = m_lastPage->total > 0 ? m_lastPage->pageCount() : 0;
    // A pair of zeros stands for "no pager". Page 2 of 5 gives {2, 5}, while a single page or an
    // empty history gives {0, 0}.
    const std::pair<int, int> at { pages > 1 ? m_lastPage->page : 0, pages > 1 ? pages : 0 };
    // An equal position is not enough: after a swap between list and empty state the position may
    // be unchanged although the pager is gone, so its presence is tested whenever there is more
    // than one page.
    if (at == m_pagerAt && (m_pager || pages <= 1))
        return;
    m_pagerAt = at;
    if (m_pager)
        ui::retireFromLayout(*layout, m_pager, ui::Retire::nameless);
    m_pager = nullptr;
    if (pages > 1) {
        auto* pager = new ui::Pager(
            m_lastPage->page, pages, [this](int page) { goTo(page); }, m_historyHost);
        pager->setObjectName(QStringLiteral("shift-pager"));
        layout->addWidget(pager);
        pager->show();
        m_pager = pager;
    }
}

// The new page number changes the query, so refresh() makes follow() subscribe to that page.
void ShiftsScreen::goTo(int page)
{
    m_page = page;
    refresh();
    QPointer<ShiftsScreen> alive(this);
    // Scrolling waits for the next turn of the event loop, after the current refresh has finished.
    // The page may have been replaced or the screen closed by then, so both are looked up again.
    QTimer::singleShot(0, this, [alive] {
        if (!alive || !alive->m_sliverPage)
            return;
        if (QWidget* heading = alive->m_sliverPage->findChild<QWidget*>(QStringLiteral("shift-history")))
            alive->m_sliverPage->revealWidget(*heading, false);
    });
}

// Called by the page to build its content for the given form factor. It resets the part pointers
// itself, so a further call starts afresh and does not fill widgets from an earlier one.
QWidget* ShiftsScreen::content(QWidget& parent, bool compact)
{
    m_compact = compact;
    forgetParts();
    // The pager goes with the old content; a remembered position would describe one that no longer
    // exists.
    m_pagerAt = { 0, 0 };
    if (m_shape == Shape::error) {
        const auto env = m_container.read(salesEnvProvider);
        const auto running = m_container.read(currentShiftProvider);
        // Looks for the error in the same order as shape(): environment, current shift, then
        // history. If none is found any more, the view is shown with an empty message.
        const state::ProviderError* error = env.hasError() ? env.error()
            : running.hasError()                           ? running.error()
                                                           : nullptr;
        if (!error && m_followed) {
            const auto history = m_container.read(shiftHistoryProvider(*m_followed));
            if (history.hasError())
                error = history.error();
        }
        auto* view = new ui::ErrorView({}, error ? QString::fromUtf8(error->what()) : QString(), [this] {
            m_container.invalidate(salesEnvProvider);
            m_container.invalidate(currentShiftProvider);
            if (m_followed)
                m_container.invalidate(shiftHistoryProvider(*m_followed));
        });
        view->setObjectName(QStringLiteral("shifts-error"));
        return new ui::KSliverFill(view, &parent);
    }
    // Covers loading; the branches above and here leave only the content shape for the rest, which
    // the fill methods rely on.
    if (m_shape != Shape::content) {
        auto* loading = new ui::LoadingView();
        loading->setObjectName(QStringLiteral("shifts-loading"));
        return new ui::KSliverFill(loading, &parent);
    }
    auto* box = new QWidget(&parent);
    box->setObjectName(QStringLiteral("shifts-content"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 24);
    column->setSpacing(12);
    m_cardHost = new QWidget(box);
    auto* cardLayout = new QVBoxLayout(m_cardHost);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_cardHost);
    column->addWidget(sectionHeading(*box, ui::icons::clock.codePoint, ui::catalogueOf(box).shiftsHistory()));
    m_historyHost = new QWidget(box);
    auto* historyLayout = new QVBoxLayout(m_historyHost);
    historyLayout->setContentsMargins(0, 0, 0, 0);
    historyLayout->setSpacing(12);
    column->addWidget(m_historyHost);
    // Both hosts must exist and have layouts before these calls, as the fill methods return at
    // once without a host and work on its layout.
    fillCard();
    fillHistory();
    return box;
}

// Chooses the card for the current state and needs the environment and the current shift to have
// values, which the content shape ensures. The branches run from shifts switched off, through no
// shift, to the states of the running shift's figures.
QWidget* ShiftsScreen::topCard(QWidget& parent)
{
    const SalesEnv env = *m_container.read(salesEnvProvider).value();
    const std::optional<ShiftRow> running = m_container.read(currentShiftProvider).value();
    const app_state::AppSession session = m_container.read(app_state::sessionProvider);
    QPointer<app_state::Router> router = m_router;
    // A shift that is already running is still shown after the feature is switched off, so that it
    // can be closed.
    if (!running && !m_container.read(shiftsEnabledProvider)) {
        // Stays empty without the permission, and the card receives an empty function in place of
        // an action. The open action below works the same way.
        std::function<void()> settings;
        if (session.can(QStringLiteral("store.settings.write")))
            settings = [router] {
                if (router)
                    router->push(app_state::Routes::settingsStore());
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
        // The retry handler outlives this call, so it keeps its own copy of the id.
        const QString id = running->id;
        return new ui::ErrorView(
            {}, QString::fromUtf8(figures.error()->what()),
            [this, id] { m_container.invalidate(shiftFiguresProvider(id)); }, &parent);
    }
    if (!figures.hasValue())
        return new ui::LoadingView({}, std::chrono::milliseconds(300), &parent);
    // The shift is current but has no figures. A blank widget takes the card's place, so
    // fillCard() still has something to add.
    if (!figures.value())
        return new QWidget(&parent);
    const ShiftFigures shown = *figures.value();
    const CloseBlock block = closeBlockOf(session, shown.shift, env.localTerminalId);
    // Read once while the card is built; a later change of the clock alone does not make a new
    // card.
    const QDateTime now = m_container.read(appClockProvider)->now();
    QPointer<ShiftsScreen> alive(this);
    ShiftActions actions;
    // Shared between the screen and the close action. refreshFigures() writes into the same
    // object, so closing uses the figures of that moment and not those from when the card was
    // made.
    m_cardFigures = std::make_shared<ShiftFigures>(shown);
    actions.onClose = [alive, env, latest = m_cardFigures] {
        if (alive)
            closeShiftFlow(alive, alive->m_container, env, *latest);
    };
    actions.onSecondary = [router, id = shown.shift.id] {
        if (router)
            router->push(app_state::Routes::shift(id));
    };
    return runningShiftCard(&parent, shown, env, now, block,
        m_container.read(app_state::storeFeaturesProvider).expensesEnabled, std::move(actions));
}

} // namespace tarlex::shifts
