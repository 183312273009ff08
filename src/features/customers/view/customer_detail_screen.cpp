/*
 * Shows one customer's account with its status, overview cards and paged journal, in one scrolling
 * page or in two columns by width. The watched providers call refresh(), which stores the page,
 * detail and rights in members; rebuild() then replaces the whole content from them. Taps on cards
 * and menu entries go to CustomerDetailActions, which does the work. goToLedgerPage() changes the
 * page through the same refresh and then scrolls back to the journal heading, so the pointers to
 * the heading, menu and narrow page must follow each rebuild.
 */
#include "features/customers/view/customer_detail_screen.h"

#include "app_state/router/router.h"
#include "app_state/router/routes.h"
#include "app_state/session/app_session.h"
#include "app_state/session/store_context.h"
#include "core/format/phone.h"
#include "core/state/provider_container.h"
#include "core/time/app_clock.h"
#include "data/providers/customer_providers.h"
#include "data/providers/data_providers.h"
#include "features/customers/face/customer_chrome.h"
#include "features/customers/face/detail_overview.h"
#include "features/customers/face/ledger_timeline.h"
#include "features/customers/view/customer_detail_actions.h"
#include "features/customers/view/customer_status_header.h"
#include "features/customers/view/more_menu.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/page_bar.h"
#include "ui/controls/shell_chrome.h"
#include "ui/controls/sliver_page.h"
#include "ui/controls/state_views.h"
#include "ui/icons.h"
#include "ui/kit_icons.h"
#include "ui/provider_subscriber.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace tarlex::customers {

namespace {

constexpr int kDetailSideColumn = 380;
constexpr int kDetailWideContent = 880;
constexpr int kDetailMaxContent = 1280;
// Given to the timeline when it is built and used again to find its heading, so both uses must
// share this one name.
const QString kJournalKey = QStringLiteral("customer-journal");

// The content is resized with the viewport, so it is fitted to the width and needs no horizontal
// bar. The scroll area takes ownership of content.
QScrollArea* detailScroll(QWidget* content, QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(content);
    return scroll;
}

} // namespace

// Width 1100 gives a gutter of 32; (1100 - 1280) / 2 is negative, so the padding stays 32, and the
// 1036 left is wide. At 1600 the padding grows to 160, which holds the content at 1280. The change
// to wide falls at 928, where 928 - 2 * 24 is exactly 880.
DetailLayout detailLayoutFor(int width)
{
    DetailLayout layout;
    layout.gutter = width < 600 ? 16 : width < 1024 ? 24 : 32;
    layout.padding = std::max(layout.gutter, (width - kDetailMaxContent) / 2);
    layout.wide = width - 2 * layout.padding >= kDetailWideContent;
    return layout;
}

// The actions, the subscriber and the layout must be in place before the closing refresh(), which
// builds the first content from them.
CustomerDetailScreen::CustomerDetailScreen(
    state::ProviderContainer& container, app_state::Router* router, QString customerId, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_router(router)
    , m_customerId(std::move(customerId))
{
    setObjectName(QStringLiteral("customer-detail-screen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_actions = std::make_unique<CustomerDetailActions>(container, *this, m_customerId, [this] { return menuRect(); });
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { refresh(); }, this);
    m_subscriber->watch(customerDetailProvider(m_customerId));
    // Rights hang on permissions, the user and the store's features as well as on the customer, so
    // these are watched too and a change in them brings a refresh.
    for (const char* key : { "debt.payment.record", "pos.checkout", "store.settings.write" })
        m_subscriber->watch(app_state::canProvider(QString::fromLatin1(key)));
    m_subscriber->watch(app_state::currentUserProvider);
    m_subscriber->watch(app_state::storeFeaturesProvider);
    // This widget has no real size yet, so the parent's width stands in for it. Without a parent,
    // 1100 starts it in the wide form; resizeEvent corrects the choice later.
    m_layout = detailLayoutFor(parent ? parent->width() : 1100);
    refresh();
}

// Defaulted here, where CustomerDetailActions is a complete type, as deleting the object behind
// m_actions requires.
CustomerDetailScreen::~CustomerDetailScreen() = default;

// Ties the page watch to the provider of the present m_page. refresh() calls it first, so a
// changed page number is watched before it is read.
void CustomerDetailScreen::follow()
{
    m_pageWatch.follow(m_page, customerLedgerPageProvider(LedgerPageKey { m_customerId, m_page }));
}

void CustomerDetailScreen::refresh()
{
    follow();
    const auto page = m_container.read(customerLedgerPageProvider(LedgerPageKey { m_customerId, m_page }));
    // While a newly chosen page has no value, the last one stays in use, so the journal does not
    // go blank between pages.
    const std::optional<LedgerPage> kept = page.hasValue() ? std::optional(page.value()) : m_keptPage;
    const auto detail = m_container.read(customerDetailProvider(m_customerId));
    const std::optional<CustomerDetailData> shown = detail.hasValue() ? detail.value() : std::nullopt;
    const AccountRights rights = accountRightsOf(m_container);
    if (m_built && kept == m_keptPage && shown == m_shown && rights == m_rights && !detail.hasError()
        && (detail.hasValue() || !m_shown))
        return;
    m_keptPage = kept;
    // Must run before m_shown is replaced, as it saves the outgoing balances for the cards to fade
    // from. If 500 becomes 300, the cards receive the 500 as well. The first load has nothing to
    // compare with.
    if (m_shown && shown && m_shown->balances != shown->balances)
        m_balancesBefore = m_shown->balances;
    m_shown = shown;
    m_rights = rights;
    rebuild();
    // The old balances serve this one rebuild; kept longer, a later rebuild for a resize would
    // fade from them again.
    m_balancesBefore.reset();
}

// New content is built only when the width crosses between narrow and wide, such as from 927 to
// 928. Within one class just the measurements are stored, so dragging the window edge does not
// rebuild everything at each step.
void CustomerDetailScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const DetailLayout next = detailLayoutFor(event->size().width());
    if (next.wide != m_layout.wide) {
        m_layout = next;
        rebuild();
    } else {
        m_layout = next;
    }
}

// Replaces the content with one of four views, tested in this order: error, loading, customer not
// found, account. The order matters, since the last branch dereferences m_shown and relies on the
// one before it having caught the empty case.
void CustomerDetailScreen::rebuild()
{
    m_built = true;
    if (m_content) {
        // This can run from a callback of the old content itself, as when a journal page button
        // leads here through goToLedgerPage, so the widget goes to retireWidget instead of a plain
        // delete.
        ui::retireWidget(m_content);
        m_content = nullptr;
    }
    const AppLocalizations t = ui::catalogueOf(this);
    const auto detail = m_container.read(customerDetailProvider(m_customerId));
    if (detail.hasError()) {
        const QString id = m_customerId;
        // Retrying invalidates the watched detail provider, and the subscriber then brings the new
        // state through refresh().
        auto* error = new ui::ErrorView({}, QString::fromUtf8(detail.error()->what()),
            [this, id] { m_container.invalidate(customerDetailProvider(id)); });
        error->setObjectName(QStringLiteral("customer-detail-error"));
        m_content = statePage(error);
    } else if (!detail.hasValue() && !m_shown) {
        auto* loading = new ui::LoadingView(t.commonLoading());
        loading->setObjectName(QStringLiteral("customer-detail-loading"));
        m_content = statePage(loading);
    } else if (!m_shown) {
        QPointer<app_state::Router> router = m_router;
        auto* empty = new ui::EmptyState({ .icon = ui::icons::circleAlert.codePoint,
            .title = t.customersNotFound(),
            .actionLabel = t.customersBackToList(),
            .actionIcon = ui::backArrow(this),
            .onAction = [router] {
                if (router)
                    router->backOr(app_state::Routes::customers());
            } });
        empty->setObjectName(QStringLiteral("customer-not-found"));
        m_content = statePage(empty);
    } else {
        m_content = accountView(*m_shown);
    }
    layout()->addWidget(m_content);
    m_content->show();
}

// Wraps the error, loading and not-found views in a page that still has a way back. The router may
// be null or gone by the time back is pressed, hence the guarded pointer.
QWidget* CustomerDetailScreen::statePage(QWidget* content)
{
    QPointer<app_state::Router> router = m_router;
    ui::KSliverPage::Options options;
    options.onBack = [router] {
        if (router)
            router->backOr(app_state::Routes::customers());
    };
    options.slivers = [content](QWidget& parent, const ui::KPageLayout&) {
        return std::vector<QWidget*> { new ui::KSliverFill(content, &parent) };
    };
    auto* page = new ui::KSliverPage(std::move(options), this);
    return page;
}

// Printing and sharing are open to all users of the screen; editing and correcting appear only
// with the matching right.
MoreMenuButton* CustomerDetailScreen::moreMenu(bool outlined, QWidget* parent)
{
    const AppLocalizations t = ui::catalogueOf(this);
    std::vector<MoreMenuEntry> entries { { QStringLiteral("print"), t.customersPrintStatement(),
                                             ui::icons::printer.codePoint },
        { QStringLiteral("share"), t.customersShareStatement(), ui::icons::bookOpen.codePoint } };
    if (m_rights.edit)
        entries.push_back({ QStringLiteral("edit"), t.customersEditTitle(), 0xE1F9 }); // pencil
    if (m_rights.correct)
        entries.push_back({ QStringLiteral("correction"), t.customersCorrection(), ui::icons::receipt.codePoint });
    auto* button = new MoreMenuButton(
        std::move(entries), outlined, [this](const QString& key) { menuChosen(key); }, parent);
    button->setObjectName(QStringLiteral("customer-menu"));
    // Remembered so that menuRect() can place the share popup at the button now on show.
    m_menu = button;
    return button;
}

// In global coordinates, as the caller knows nothing of this widget's own. Gives nullopt before
// there is a menu button or while it has no size.
std::optional<QRect> CustomerDetailScreen::menuRect() const
{
    if (!m_menu || m_menu->size().isEmpty())
        return std::nullopt;
    return QRect(m_menu->mapToGlobal(QPoint(0, 0)), m_menu->size());
}

// The keys are those set in moreMenu(). The rights are tested again at the moment of choice, not
// just when the entries were built.
void CustomerDetailScreen::menuChosen(const QString& key)
{
    if (key == QLatin1String("print"))
        m_actions->print();
    else if (key == QLatin1String("share"))
        m_actions->share();
    else if (key == QLatin1String("edit") && m_rights.edit)
        m_actions->edit();
    else if (key == QLatin1String("correction") && m_rights.correct)
        m_actions->correct(CorrectionMode::correction);
}

// Builds the timeline from the kept page, which may still be the previous one while the next
// loads.
QWidget* CustomerDetailScreen::journal(const CustomerDetailData& detail, QWidget* parent)
{
    ui::JournalActions actions;
    QPointer<app_state::Router> router = m_router;
    actions.onOpenOrder = [router](const QString& orderId) {
        if (router)
            router->push(app_state::Routes::order(orderId));
    };
    // Left unset without the right to correct, so the timeline gets no action for an opening
    // balance.
    if (m_rights.correct)
        actions.onOpening = [this] { m_actions->correct(CorrectionMode::opening); };
    actions.onPage = [this](int page) { goToLedgerPage(page); };
    const int64_t now = m_container.read(appClockProvider)->now().toMSecsSinceEpoch();
    QWidget* timeline = ui::ledgerTimeline(detail, m_keptPage, now, actions, kJournalKey, parent);
    // goToLedgerPage() scrolls to this heading, so it has to be found anew in each timeline.
    m_journalHeading = timeline->findChild<QWidget*>(kJournalKey);
    return timeline;
}

// Builds the account in the narrow or wide form with the same actions in both. An action that does
// not apply, such as giving without the right or WhatsApp without a usable number, is left empty.
QWidget* CustomerDetailScreen::accountView(const CustomerDetailData& detail)
{
    ui::OverviewActions overview;
    overview.onCall = [this] { m_actions->call(); };
    if (m_rights.give)
        overview.onGive = [this] { m_actions->give(); };
    if (m_rights.pay)
        overview.onPay = [this] { m_actions->pay(); };
    if (whatsappNumber(detail.customer.phone))
        overview.onWhatsApp = [this] { m_actions->whatsApp(); };
    QPointer<app_state::Router> router = m_router;
    auto back = [router] {
        if (router)
            router->backOr(app_state::Routes::customers());
    };

    if (!m_layout.wide) {
        ui::KSliverPage::Options options;
        options.title = detail.customer.name;
        options.onBack = back;
        options.maxWidth = kDetailMaxContent;
        options.barActions.push_back([this](QWidget& parent) -> QWidget* { return moreMenu(false, &parent); });
        options.storageKey = QStringLiteral("customer-") + m_customerId;
        // detail refers to *m_shown, which a refresh replaces, while the page's builder may run
        // later, so the builder keeps its own copy.
        const CustomerDetailData data = detail;
        // Faded from once: a later build of the page (a new width class) shows the balances as they are.
        auto before = std::make_shared<std::optional<OrderedBalances>>(m_balancesBefore);
        options.slivers = [this, data, overview, before](QWidget& parent, const ui::KPageLayout&) {
            std::vector<QWidget*> parts;
            parts.push_back(new CustomerStatusHeader(
                data.customer.id, data.customer.statusId, m_rights.edit, m_container, &parent));
            for (QWidget* card : ui::overviewCards(data, overview, &parent, *before))
                parts.push_back(card);
            before->reset();
            parts.push_back(journal(data, &parent));
            return parts;
        };
        auto* page = new ui::KSliverPage(std::move(options), this);
        page->setObjectName(QStringLiteral("customer-detail-narrow"));
        m_narrowPage = page;
        return page;
    }

    // Tells goToLedgerPage() that the journal now scrolls in its own area and not in a narrow
    // page.
    m_narrowPage = nullptr;
    const ui::TarlexTheme& theme = ui::themeOf(this);
    auto* view = new QWidget(this);
    view->setObjectName(QStringLiteral("customer-detail-wide"));
    new ui::ShellChromeClaim(*view);
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    ui::KPageBar::Options bar;
    bar.title = detail.customer.name;
    bar.padding = m_layout.padding;
    bar.inset = m_layout.gutter;
    bar.titleShown = &ui::KPageBar::always();
    bar.onBack = back;
    column->addWidget(new ui::KPageBar(std::move(bar), view));
    auto* body = new QWidget(view);
    auto* inner = new QVBoxLayout(body);
    inner->setContentsMargins(m_layout.padding, 16, m_layout.padding, 0);
    inner->setSpacing(12);
    auto* header = new QHBoxLayout();
    header->setSpacing(12);
    QLabel* name = ui::plainTextLabel(detail.customer.name, theme.text().headlineSmall, body);
    name->setObjectName(QStringLiteral("detail-name"));
    name->setWordWrap(true);
    // Leaves room for two lines and 4 pixels more: a line spacing of 30 gives 64. Longer names are
    // cut there, so they cannot push the columns down.
    name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 4);
    name->setAccessibleDescription(QStringLiteral("heading"));
    header->addWidget(name, 1);
    header->addWidget(moreMenu(true, body), 0, Qt::AlignTop);
    inner->addLayout(header);
    inner->addWidget(
        new CustomerStatusHeader(detail.customer.id, detail.customer.statusId, m_rights.edit, m_container, body));
    auto* columns = new QHBoxLayout();
    columns->setSpacing(24);
    auto* cards = new QWidget(body);
    auto* cardColumn = new QVBoxLayout(cards);
    // The space below the last card scrolls with the content; with a gutter of 24 it comes to 56.
    // The journal column uses the same sum, so both end alike.
    cardColumn->setContentsMargins(0, 0, 0, m_layout.gutter + 32);
    cardColumn->setSpacing(12);
    for (QWidget* card : ui::overviewCards(detail, overview, cards, m_balancesBefore))
        cardColumn->addWidget(card);
    cardColumn->addStretch(1);
    QScrollArea* side = detailScroll(cards, body);
    side->setObjectName(QStringLiteral("detail-side"));
    // The cards keep this width and the journal takes the rest. At the narrowest wide layout, 880
    // - 380 - 24 leaves it 476.
    side->setFixedWidth(kDetailSideColumn);
    columns->addWidget(side);
    auto* journalBox = new QWidget(body);
    auto* journalColumn = new QVBoxLayout(journalBox);
    journalColumn->setContentsMargins(0, 0, 0, m_layout.gutter + 32);
    journalColumn->addWidget(journal(detail, journalBox));
    journalColumn->addStretch(1);
    QScrollArea* journalScroll = detailScroll(journalBox, body);
    journalScroll->setObjectName(QStringLiteral("detail-journal"));
    // Overrides the as-needed bar from detailScroll, so the journal's width does not jump when a
    // page is long enough to scroll.
    journalScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    columns->addWidget(journalScroll, 1);
    inner->addLayout(columns, 1);
    column->addWidget(body, 1);
    return view;
}

// The page number is set before refresh(), which follows and reads the provider for it.
void CustomerDetailScreen::goToLedgerPage(int page)
{
    m_page = page;
    refresh();
    QPointer<CustomerDetailScreen> self(this);
    // The scroll waits for the next turn of the event loop, because refresh() may have just built
    // a new timeline that has not been laid out. By then the screen or the heading may be gone, so
    // both are tested.
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->m_journalHeading)
            return;
        if (self->m_narrowPage) {
            self->m_narrowPage->revealWidget(*self->m_journalHeading, false);
        } else if (auto* scroll = self->findChild<QScrollArea*>(QStringLiteral("detail-journal"))) {
            scroll->ensureWidgetVisible(self->m_journalHeading, 0, 0);
        }
    });
}

} // namespace tarlex::customers
