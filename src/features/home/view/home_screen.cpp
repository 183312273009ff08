/*
 * Builds the dashboard from provider values and swaps the whole page for a new one when a watched
 * provider reports a change. watchSources() subscribes, the subscriber's callback runs rebuild(),
 * and rebuild() retires the old page, has buildPage() put the next one in m_page and hands the
 * keyboard focus over. buildPage() shows a waiting or error page until the report environment is
 * there; after that, callbacks given to the sliver page assemble the cards, each read from the
 * container as it is built. A card builder that returns null leaves out both the card and the gap
 * beside it. Taps leave through the go and push functions in m_options.
 */
#include "features/home/view/home_screen.h"

#include "app_state/router/routes.h"
#include "app_state/session/member_directory.h"
#include "core/format/datetime.h"
#include "core/rbac/permissions.h"
#include "core/time/app_clock.h"
#include "data/providers/data_providers.h"
#include "data/providers/store_unit_providers.h"
#include "features/home/state/home_providers.h"
#include "features/home/view/home_cards.h"
#include "features/home/view/home_status_card.h"
#include "features/reports/face/report_kpis.h"
#include "features/reports/face/revenue_cards.h"
#include "features/reports/state/report_providers.h"
#include "services/sync/sync_status.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/ltr_text.h"
#include "ui/controls/money_text.h"
#include "ui/controls/note_box.h"
#include "ui/controls/section_card.h"
#include "ui/controls/shell_chrome.h"
#include "ui/controls/sliver_page.h"
#include "ui/controls/state_views.h"
#include "ui/controls/wrap_layout.h"
#include "ui/focus_return.h"
#include "ui/fonts.h"
#include "ui/provider_subscriber.h"
#include "ui/responsive.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"
#include "ui/typography.h"

#include <QApplication>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tarlex::home {

namespace {

// The waiting-uploads note as a tap target: it leads to the sync settings.
class NoteLink final : public QAbstractButton {
public:
    // A button with the note box laid inside it, so one click anywhere on the row runs onTap. The
    // trailing stretch keeps the box at its own width while the button fills the line.
    NoteLink(ui::NoteBox::Options note, std::function<void()> onTap, QWidget* parent)
        : QAbstractButton(parent)
    {
        // The text has to be read here, before the note is moved into the box below.
        setAccessibleName(note.text);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(44);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        m_note = new ui::NoteBox(std::move(note), this);
        m_note->setObjectName(QStringLiteral("home-sync-note-box"));
        // Without this the box would take the mouse events on its own area, and clicks on the text
        // might not reach the button around it.
        m_note->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(m_note, 0, Qt::AlignVCenter);
        row->addStretch(1);
        connect(this, &QAbstractButton::clicked, this, std::move(onTap));
    }
    ui::NoteBox* note() const { return m_note; }
    // The hint follows the laid-out note but never falls under 44 high: a note of 30 asks for 44,
    // one of 60 keeps 60.
    QSize sizeHint() const override { return layout()->sizeHint().expandedTo(QSize(0, 44)); }

protected:
    // QAbstractButton leaves painting to its subclasses. Here that is only a faint rounded wash
    // under the pointer; the note box is a child and draws itself on top.
    void paintEvent(QPaintEvent*) override
    {
        if (!underMouse())
            return;
        const ui::TarlexPalette& p = ui::paletteOf(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(shape, p.tint(p.foreground, 0.04));
    }

private:
    ui::NoteBox* m_note = nullptr;
};

} // namespace

// The container is kept by reference, so it must outlive the screen. The layout has to exist
// before rebuild(), because buildPage() adds the page through layout().
HomeScreen::HomeScreen(state::ProviderContainer& container, Options options, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_options(std::move(options))
    , m_subscriber(new ui::ProviderSubscriber(
          container, [this] { rebuild(); }, this))
{
    setObjectName(QStringLiteral("home-screen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    watchSources();
    rebuild();
}

// An equal session returns early, so passing the same one again costs no new page and does not
// disturb the focus. Otherwise the old subscriptions are cleared first: the own-shift provider is
// keyed by user id, and the previous member's shift would stay watched beside the new one.
void HomeScreen::setSession(HomeSession session)
{
    if (session == m_options.session) {
        return;
    }
    m_options.session = std::move(session);
    m_subscriber->clear();
    watchSources();
    rebuild();
}

// The list of what redraws the page: a change in one of these runs rebuild(). A new card whose
// provider is not added here has nothing in this class that redraws it when its value changes.
void HomeScreen::watchSources()
{
    m_subscriber->watch(homeDebtsProvider);
    m_subscriber->watch(pendingOutboxCountProvider);
    m_subscriber->watch(syncStatusProvider);
    m_subscriber->watch(expiryCountsProvider);
    m_subscriber->watch(homeLowStockProvider);
    m_subscriber->watch(storeUnitsProvider);
    m_subscriber->watch(reports::reportEnvProvider);
    m_subscriber->watch(reports::reportProvider(todayRequest()));
    m_subscriber->watch(reports::reportProvider(weekRequest()));
    // With no signed-in user there is no key for the shift provider, so it is left out;
    // setSession() comes back here once an id is known.
    if (!m_options.session.userId.isEmpty()) {
        m_subscriber->watch(homeOwnShiftProvider(m_options.session.userId));
    }
}

// Watching and reading go through the same request, so the report that triggers a rebuild is the
// one figures() shows. weekRequest() does the same for weekChart().
ReportRequest HomeScreen::todayRequest()
{
    return { QStringLiteral("today") };
}

ReportRequest HomeScreen::weekRequest()
{
    return { QStringLiteral("7d") };
}

// greetingWord() decides whether the member's name yields something to greet with; when it gives
// back nothing, the general welcome is used instead.
QString HomeScreen::greeting() const
{
    const AppLocalizations texts = ui::catalogueOf(this);
    const QString word = greetingWord(m_options.session.memberName);
    return word.isEmpty() ? texts.homeWelcome() : texts.homeGreeting(word);
}

QString HomeScreen::subtitle() const
{
    // Without a store there is no zone to pass on. With one, the UTC instant below is formatted
    // for the store's zone, so the day can differ from the UTC day: 23:30 UTC is already the next
    // day in a store at UTC+2.
    const ZoneSetting zone = m_options.session.store ? ZoneSetting(m_options.session.store->timezone) : std::nullopt;
    const int64_t now = m_container.read(appClockProvider)->nowMillis();
    const QString date = formatDay(
        QVariant::fromValue(QDateTime::fromMSecsSinceEpoch(now, Qt::UTC)), ui::catalogueOf(this).localeName(), zone);
    const QString store = m_options.session.store ? m_options.session.store->name.trimmed() : QString();
    // Outside the shell nothing else names the store, so the subtitle does.
    if (ui::ShellChrome::maybeOf(this) == nullptr && !store.isEmpty()) {
        // U+2068 and U+2069 isolate the name's text direction, so a right-to-left name cannot
        // reorder the dot and the date after it. The trimmed copy serves only for the test above:
        // a name made of spaces leaves the date alone.
        return QChar(0x2068) + m_options.session.store->name + QChar(0x2069) + QStringLiteral(" · ") + date;
    }
    return date;
}

// A store with shifts turned on always shows the card. With shifts turned off it still appears
// while the provider holds an open shift for this user, so a running shift stays within reach. A
// shift that is still loading or failed to load counts as none in that case.
bool HomeScreen::shiftsVisible() const
{
    if (m_options.session.store && m_options.session.store->shiftsEnabled) {
        return true;
    }
    if (m_options.session.userId.isEmpty()) {
        return false;
    }
    const auto own = m_container.read(homeOwnShiftProvider(m_options.session.userId));
    return own.hasValue() && own.value().has_value();
}

QWidget* HomeScreen::figures(QWidget& parent)
{
    const AppLocalizations texts = ui::catalogueOf(&parent);
    const state::AsyncValue<std::shared_ptr<const reports::ReportSnapshot>> today
        = m_container.read(reports::reportProvider(todayRequest()));
    // A null snapshot is treated like a missing one. The error note appears only when there is no
    // value at all; if an error comes together with a value, the value wins and the figures stay
    // on the page.
    if (!today.hasValue() || !today.value()) {
        if (today.hasError() && !today.hasValue()) {
            auto* note
                = new ui::NoteBox({ .text = texts.commonErrorGeneric(), .tone = ui::StatusTone::danger }, &parent);
            note->setObjectName(QStringLiteral("home-figures-error"));
            return note;
        }
        auto* box = new ui::LoadingView({}, std::chrono::milliseconds(300), &parent);
        box->setFixedHeight(120);
        return box;
    }
    // The reference points into the snapshot held by today, so today must stay in scope until the
    // grid has been built.
    const reports::ReportSnapshot& snapshot = *today.value();
    reports::KpiTexts labels;
    labels.revenueTitle = texts.homeRevenueToday();
    labels.receiptsTitle = texts.homeReceiptsToday();
    labels.profitTitle = texts.homeProfitToday();
    // Today's revenue says only whether anything was sold yet, not the report's tax hint.
    labels.revenueHint = snapshot.orderCount == 0 ? texts.homeNoSaleYet() : QString();
    labels.onRevenueTap = [this] { m_options.go(app_state::Routes::reports().toString()); };
    labels.onReceiptsTap = [this] { m_options.go(app_state::Routes::orders().toString()); };
    // The provider may hold no figures object of its own; then the one from
    // reports::reportFigures() is used.
    const reports::ReportFigures figures = m_container.read(reports::reportFiguresProvider);
    auto* grid = new ui::KpiGrid(
        reports::reportKpis(parent, snapshot, labels, figures ? *figures : *reports::reportFigures()), &parent);
    grid->setObjectName(QStringLiteral("home-figures"));
    return grid;
}

// Searches the directory's list from the start and returns the first match, trimmed. No directory
// and no match both give an empty string, which shiftCard() turns into a message without a name.
QString HomeScreen::memberName(const QString& userId) const
{
    const std::shared_ptr<app_state::MemberDirectory> members = m_container.read(app_state::memberDirectoryProvider);
    if (!members)
        return {};
    for (const MemberRow& member : members->members(false)) {
        if (member.userId == userId)
            return member.name.trimmed();
    }
    return {};
}

// Two cards share one object name. With no shift, which includes one still loading or failed, the
// card switches to the shifts screen through go(); with an open shift it pushes that shift's own
// page.
QWidget* HomeScreen::shiftCard(QWidget& parent)
{
    const AppLocalizations texts = ui::catalogueOf(&parent);
    const auto own = m_container.read(homeOwnShiftProvider(m_options.session.userId));
    const std::optional<ShiftRow> shift = own.hasValue() ? own.value() : std::nullopt;
    HomeStatusCard* card = nullptr;
    if (!shift) {
        card = new HomeStatusCard({ .icon = 0xE087,
                                      .tone = ui::StatusTone::pending,
                                      .title = texts.homeNoShift(),
                                      .message = texts.homeNoShiftHint(),
                                      .onTap = [this] { m_options.go(app_state::Routes::shifts().toString()); } },
            &parent);
    } else {
        const ZoneSetting zone
            = m_options.session.store ? ZoneSetting(m_options.session.store->timezone) : std::nullopt;
        const QString time = formatTime(QVariant::fromValue(shift->openedAt), zone);
        // The member who opened it: the signed-in one, or another member at this device's till.
        const QString name
            = shift->userId == m_options.session.userId ? m_options.session.memberName : memberName(shift->userId);
        // Copied out because the tap handler runs long after the local shift is gone.
        const QString id = shift->id;
        card = new HomeStatusCard(
            { .icon = 0xE087,
                .tone = ui::StatusTone::ok,
                .title = texts.homeShiftRunning(),
                .message = name.trimmed().isEmpty() ? texts.homeShiftSinceTime(time) : texts.homeShiftSince(name, time),
                .onTap = [this, id] { m_options.push(app_state::Routes::shift(id).toString()); } },
            &parent);
    }
    card->setObjectName(QStringLiteral("home-shift-card"));
    return card;
}

// The warning card needs a loaded total with at least one debtor. The other states share the calm
// card, and both lead to the customers list opened with the "debt" argument.
QWidget* HomeScreen::debtsCard(QWidget& parent)
{
    const AppLocalizations texts = ui::catalogueOf(&parent);
    const state::AsyncValue<DebtTotals> debts = m_container.read(homeDebtsProvider);
    const auto open = [this] { m_options.go(app_state::Routes::customers(QStringLiteral("debt")).toString()); };
    HomeStatusCard* card = nullptr;
    if (debts.hasValue() && debts.value().debtors > 0) {
        const DebtTotals& totals = debts.value();
        const QString primary = m_options.session.store ? m_options.session.store->primaryCurrencyCode : QString();
        // The screen is only a first parent: HomeStatusCard reparents the widget given as extra,
        // and from then on it is deleted with the card.
        auto* amounts = new QWidget(this);
        auto* wrap = new ui::WrapLayout(amounts, 12, 4, Qt::AlignLeading);
        for (const QString& currency : debtCurrencyOrder(totals, primary)) {
            // Amounts are never added across currencies; each gets its own text. If the primary
            // currency is EUR and debts exist in EUR and USD, EUR is drawn in title size and USD
            // smaller and muted. Without a store the primary code is empty, so no real currency
            // stands out.
            const bool first = currency == primary;
            // at() has no fallback value, so debtCurrencyOrder() must return only codes that are
            // keys of byCurrency.
            auto* money = new ui::MoneyText({ .minor = totals.byCurrency.at(currency),
                                                .currency = currency,
                                                .size = first ? ui::MoneySize::title : ui::MoneySize::body,
                                                .tone = first ? ui::MoneyTone::normal : ui::MoneyTone::muted },
                amounts);
            money->setObjectName(QStringLiteral("home-debt-") + currency);
            wrap->addWidget(money);
        }
        card = new HomeStatusCard({ .icon = 0xE596,
                                      .tone = ui::StatusTone::warn,
                                      .title = texts.homeOpenDebts(),
                                      .extra = amounts,
                                      .message = texts.homeDebtorCount(totals.debtors),
                                      .onTap = open },
            &parent);
    } else {
        card = new HomeStatusCard({ .icon = 0xE596,
                                      .tone = ui::StatusTone::ok,
                                      .title = texts.homeOpenDebts(),
                                      .message = debts.hasValue() ? texts.homeNoDebts() : QString(),
                                      .onTap = open },
            &parent);
    }
    card->setObjectName(QStringLiteral("home-debts-card"));
    return card;
}

// Returns null when there is nothing to tell: no status, sync turned off, or neither trouble nor
// waiting uploads. The caller has to test for that.
QWidget* HomeScreen::syncNote(QWidget& parent)
{
    const std::optional<SyncStatus> status = m_container.read(syncStatusProvider);
    if (!status || !status->enabled) {
        return nullptr;
    }
    const AppLocalizations texts = ui::catalogueOf(&parent);
    ui::StatusTone tone = ui::StatusTone::info;
    char32_t icon = 0xE091;
    QString text;
    // Trouble goes before waiting uploads, and only one of them is told. With 2 rejected and 5
    // pending, and attention needed, the note warns about the 2 and does not mention the 5.
    // Attention without rejected entries gets the general text.
    if (syncNeedsAttention(*status)) {
        tone = ui::StatusTone::warn;
        icon = 0xE633;
        text = status->rejected > 0 ? texts.syncAttentionCount(status->rejected) : texts.syncAttentionGeneric();
    } else if (status->pending > 0) {
        text = texts.commonSyncPending(status->pending);
    } else {
        return nullptr;
    }
    auto* note = new NoteLink(
        { .text = text, .tone = tone, .icon = icon },
        [this] { m_options.push(app_state::Routes::settingsSync().toString()); }, &parent);
    note->setObjectName(QStringLiteral("home-sync-note"));
    return note;
}

// Unlike the expiry card, the chart and the sync note, this card is placed without a null test.
// The summary and the units are filled in only once loaded, so makeReorderCard() also gets options
// that lack them.
QWidget* HomeScreen::reorderCard(QWidget& parent)
{
    const state::AsyncValue<LowStockSummary> low = m_container.read(homeLowStockProvider);
    ReorderCardOptions options;
    if (low.hasValue()) {
        options.summary = low.value();
    }
    options.languageTag = ui::catalogueOf(&parent).localeName();
    if (const auto units = m_container.read(storeUnitsProvider); units.hasValue())
        options.storeUnits = storeUnitRefsOf(units.value());
    options.openProducts = [this] { m_options.go(app_state::Routes::products().toString()); };
    // Rows lead to the product only for a member who may open product pages.
    if (m_options.canOpen && m_options.canOpen(app_state::Routes::product(QStringLiteral("x")).path())) {
        options.openProduct = [this](const QString& id) { m_options.push(app_state::Routes::product(id).toString()); };
    }
    return makeReorderCard(std::move(options), parent);
}

// Returns null while the report is loading, after it failed without a value, and when the seven
// days hold no orders, so an empty chart is never drawn.
QWidget* HomeScreen::weekChart(QWidget& parent)
{
    const state::AsyncValue<std::shared_ptr<const reports::ReportSnapshot>> week
        = m_container.read(reports::reportProvider(weekRequest()));
    if (!week.hasValue() || !week.value() || week.value()->orderCount == 0) {
        return nullptr;
    }
    const reports::ReportSnapshot& snapshot = *week.value();
    const AppLocalizations texts = ui::catalogueOf(&parent);
    auto* card = new ui::DayRevenueCard({ .days = snapshot.byDay,
                                            .currencyCode = snapshot.currencyCode,
                                            .locale = texts.localeName(),
                                            .title = texts.homeLast7Days() },
        &parent);
    card->setObjectName(QStringLiteral("home-week-chart"));
    return card;
}

// The order matters: note the focus, take it off the old page, retire that page, build the new
// one, then give the focus back. buildPage() overwrites m_page, so the old page has to be retired
// before the call.
void HomeScreen::rebuild()
{
    // The page is built anew at every change of its figures: the keys the user has on it stay on
    // it, on the control of that name in the new page, else on its first control, and are held
    // by the screen meanwhile (hiding the old page would hand them on to the sidebar).
    const QWidget* focus = QApplication::focusWidget();
    // Focus counts only when it lies on the page or inside it. If the user is typing in another
    // part of the window, a provider change rebuilds the page without pulling the focus over. On
    // the first build m_page is null and this is false.
    const bool hadKeys = m_page && focus && (focus == m_page || m_page->isAncestorOf(focus));
    // The name is copied now, since the old control is on its way out once its page is retired.
    // This is also why the controls on the page need stable object names across rebuilds.
    const QString focusName = hadKeys ? focus->objectName() : QString();
    if (hadKeys) {
        setFocus(Qt::OtherFocusReason);
    }
    if (m_page) {
        ui::retireWidget(m_page, ui::Retire::nameless);
    }
    buildPage();
    if (hadKeys) {
        // A control without a name cannot be found again: findChild() with a null name matches any
        // child, so the lookup is skipped and the page chooses.
        QWidget* again = focusName.isEmpty() ? nullptr : m_page->findChild<QWidget*>(focusName);
        // The control of that name may have come back hidden, disabled or out of the tab order;
        // focus given to it would be lost to the user.
        if (again && again->isVisible() && again->isEnabled() && (again->focusPolicy() & Qt::TabFocus) != 0) {
            again->setFocus(Qt::OtherFocusReason);
        } else {
            ui::givePageTheKeys(*m_page);
        }
    }
}

// Sets m_page on both paths and leaves the previous page alone, so it should be called through
// rebuild().
void HomeScreen::buildPage()
{
    const AppLocalizations texts = ui::catalogueOf(this);
    const state::AsyncValue<std::optional<reports::ReportEnv>> env = m_container.read(reports::reportEnvProvider);
    if (!env.hasValue() || !env.value()) {
        // Nothing of the dashboard stands without the store: a plain page that waits, or
        // offers to try again.
        ui::KSliverPage::Options waiting;
        waiting.storageKey = QStringLiteral("home");
        // Only the state without value and without error is loading. An environment that loaded
        // but is empty gives false and shows the error view, as a failure does.
        const bool loading = !env.hasError() && !env.hasValue();
        waiting.slivers = [this, loading](QWidget& parent, const ui::KPageLayout&) {
            QWidget* child = nullptr;
            if (loading) {
                child = new ui::LoadingView({}, std::chrono::milliseconds(300));
                child->setObjectName(QStringLiteral("home-loading"));
            } else {
                // Retrying only invalidates the provider. It is watched, so its next change runs
                // rebuild(), which replaces this page.
                child = new ui::ErrorView({}, {}, [this] { m_container.invalidate(reports::reportEnvProvider); });
                child->setObjectName(QStringLiteral("home-error"));
            }
            return std::vector<QWidget*> { new ui::KSliverFill(child, &parent) };
        };
        auto* page = new ui::KSliverPage(std::move(waiting), this);
        m_page = page;
        layout()->addWidget(page);
        page->show();
        return;
    }
    // Worked out once per build and captured by value; a changed role arrives through
    // setSession(), which builds a new page.
    const bool mayCheckout = can(m_options.session.roleKey, QStringLiteral("pos.checkout"));
    ui::KSliverPage::Options options;
    options.title = greeting();
    options.subtitle = subtitle();
    options.storageKey = QStringLiteral("home");
    options.trailing = [this, mayCheckout, texts](QWidget& parent) -> QWidget* {
        if (!mayCheckout) {
            return nullptr;
        }
        const std::optional<ui::KPageLayout> layout = ui::KSliverPage::layoutOf(&parent);
        // The page's own layout decides when there is one; the size class of the window is the
        // fallback.
        const bool compact = layout ? layout->compact() : ui::windowFormFactor(&parent) == ui::FormFactor::compact;
        auto* button = new ui::AppButton({ .label = texts.homeNewSale(),
                                             .onPressed = [this] { m_options.go(app_state::Routes::pos().toString()); },
                                             .size = compact ? ui::AppButtonSize::pos : ui::AppButtonSize::normal,
                                             .icon = 0xE535 },
            &parent);
        button->setObjectName(QStringLiteral("home-new-sale"));
        return button;
    };
    // The cards read their providers when this callback runs, not when the options are filled in.
    // It captures the screen, so it relies on the screen being alive.
    options.slivers = [this, texts](QWidget& parent, const ui::KPageLayout& layout) {
        auto* content = new QWidget(&parent);
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 8, 0, 24);
        column->setSpacing(0);
        auto* head = new QHBoxLayout;
        const ui::TarlexTheme& theme = ui::themeOf(&parent);
        QLabel* today
            = homeLabel(texts.commonToday(), theme.text().titleMedium.withColor(theme.palette().foreground), content);
        head->addWidget(today, 1);
        auto* reports
            = new ui::AppButton({ .label = texts.homeAllReports(),
                                    .onPressed = [this] { m_options.go(app_state::Routes::reports().toString()); },
                                    .variant = ui::AppButtonVariant::tertiary,
                                    .icon = 0xE2A3 },
                content);
        reports->setObjectName(QStringLiteral("home-all-reports"));
        head->addWidget(reports);
        column->addLayout(head);
        column->addSpacing(8);
        column->addWidget(figures(*content));
        column->addSpacing(16);
        // A null result means there is no expiry card, and its 12 px gap goes with it.
        if (QWidget* expiry = makeExpiryCard(
                m_container.read(expiryCountsProvider),
                [this] { m_options.go(app_state::Routes::expiry().toString()); }, *content)) {
            column->addWidget(expiry);
            column->addSpacing(12);
        }
        const bool shifts = shiftsVisible();
        // Two columns need both the width and a shift card. At 800 with shifts the cards sit side
        // by side; at 800 without shifts, or at 700 with them, they are stacked. The object name
        // tells which form was built.
        const bool halves = layout.contentWidth() >= 760 && shifts;
        auto* cards = new QWidget(content);
        cards->setObjectName(halves ? QStringLiteral("home-cards-halves") : QStringLiteral("home-cards-column"));
        if (halves) {
            auto* row = new QHBoxLayout(cards);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(16);
            auto* left = new QVBoxLayout;
            left->setSpacing(0);
            left->addWidget(shiftCard(*cards));
            left->addSpacing(16);
            QWidget* debts = debtsCard(*cards);
            // Together with the stretch of 1 below, this lets the debts card take the height left
            // under the shift card, so the left column ends level with the reorder card.
            debts->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            left->addWidget(debts, 1);
            row->addLayout(left, 1);
            row->addWidget(reorderCard(*cards), 1);
        } else {
            auto* stack = new QVBoxLayout(cards);
            stack->setContentsMargins(0, 0, 0, 0);
            stack->setSpacing(0);
            if (shifts) {
                stack->addWidget(shiftCard(*cards));
                stack->addSpacing(12);
            }
            stack->addWidget(debtsCard(*cards));
            stack->addSpacing(16);
            stack->addWidget(reorderCard(*cards));
        }
        column->addWidget(cards);
        if (QWidget* chart = weekChart(*content)) {
            column->addSpacing(16);
            column->addWidget(chart);
        }
        if (QWidget* note = syncNote(*content)) {
            column->addSpacing(16);
            column->addWidget(note);
        }
        // Takes up spare height at the bottom, so the cards keep their natural height on a tall
        // page.
        column->addStretch(1);
        return std::vector<QWidget*> { content };
    };
    auto* page = new ui::KSliverPage(std::move(options), this);
    m_page = page;
    layout()->addWidget(page);
    // A widget added to a parent that is already visible starts hidden, and the layout would show
    // it only later. rebuild() tests isVisible() right after this call, so the page has to be
    // shown now.
    page->show();
}

} // namespace tarlex::home
