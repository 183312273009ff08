/*
 * Shows past orders under a search field, range pills and a pager. The range, the search text and
 * the page number form the query: setRange, applySearch and goTo change them and end in refresh(),
 * which follows the provider of the new query and redraws the subtitle, pills and list. The last
 * page that arrived stays in m_lastPage, so its rows remain while the next query loads. The
 * header, filters and list host are made by callbacks of the sliver page, so the code that updates
 * them first checks that they exist.
 */
#include "features/orders/view/orders_screen.h"

#include "app_state/router/router.h"
#include "app_state/router/routes.h"
#include "app_state/session/app_session.h"
#include "app_state/timer/app_timer.h"
#include "core/state/provider_container.h"
#include "core/time/app_clock.h"
#include "data/providers/data_providers.h"
#include "features/orders/view/date_range_sheet.h"
#include "features/orders/view/order_detail_popup.h"
#include "features/orders/view/order_rows.h"
#include "features/shifts/state/sales_env.h"
#include "features/shifts/state/shift_labels.h"
#include "l10n/gen/app_localizations.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/choice_pill.h"
#include "ui/controls/money_text.h"
#include "ui/controls/page_bar.h"
#include "ui/controls/sliver_page.h"
#include "ui/controls/state_views.h"
#include "ui/controls/text_field.h"
#include "ui/kit_icons.h"
#include "ui/lists/adaptive_list_view.h"
#include "ui/lists/column_list.h"
#include "ui/lists/pager.h"
#include "ui/provider_subscriber.h"
#include "ui/responsive.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QTimer>

namespace tarlex::orders {

namespace {

constexpr char32_t kOrdersSearchIcon = 0xE151; // search
constexpr char32_t kOrdersTodayIcon = 0xE3D3; // receipt
constexpr char32_t kOrdersRangeIcon = 0xE0F7; // inbox

// The search field beside the range selector, or above it on a compact width.
class OrdersFilterBar final : public QWidget {
public:
    // The search field takes the spare width and the range keeps its own. Adding both to the
    // layout also makes them children of this bar.
    OrdersFilterBar(QWidget* search, QWidget* range, QWidget* parent)
        : QWidget(parent)
        , m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this))
    {
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->setSpacing(12);
        m_layout->addWidget(search, 1);
        m_layout->addWidget(range, 0);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // The bar's own width decides, not the window's: at 599 the two stand one above the other,
        // at 600 side by side.
        const QBoxLayout::Direction direction
            = event->size().width() < 600 ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
        if (m_layout->direction() != direction)
            m_layout->setDirection(direction);
    }

private:
    QBoxLayout* m_layout;
};

// Time is read through the clock provider, so the query, the row times and the date sheet all
// follow the same clock.
QDateTime nowOf(state::ProviderContainer& container)
{
    return container.read(appClockProvider)->now();
}

// Gives no zone while the sales environment is loading, has failed or is empty, so the date sheet
// can be opened even then.
ZoneSetting zoneOf(state::ProviderContainer& container)
{
    const auto env = container.read(shifts::salesEnvProvider);
    if (env.hasValue() && env.value())
        return env.value()->store.timezone;
    return std::nullopt;
}

} // namespace

OrdersScreen::OrdersScreen(state::ProviderContainer& container, app_state::Router* router, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_router(router)
{
    setObjectName(QStringLiteral("orders-screen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { refresh(); }, this);
    // These two stay watched for the life of the screen. The page of orders is watched apart,
    // through m_pageWatch, because its provider changes with the query.
    m_subscriber->watch(shifts::salesEnvProvider);
    m_subscriber->watch(app_state::canProvider(QStringLiteral("pos.checkout")));

    const AppLocalizations texts = ui::catalogueOf(this);
    ui::KSliverPage::Options options;
    options.title = texts.ordersTitle();
    options.maxWidth = 1280;
    options.header = [this](QWidget& parent, QWidget*) { return header(parent); };
    options.filters = [this](QWidget& parent) { return filters(parent); };
    options.slivers = [this](QWidget& parent, const ui::KPageLayout& pageLayout) {
        // Taken from the width of the page's content, and kept because fillList and listView need
        // it later to choose the columns and to tell whether a list can be reused.
        m_compact = pageLayout.contentFormFactor() == ui::FormFactor::compact;
        m_listHost = new QWidget(&parent);
        m_listHost->setObjectName(QStringLiteral("orders-list-host"));
        auto* column = new QVBoxLayout(m_listHost);
        column->setContentsMargins(0, 0, 0, 24);
        // The host is only being handed over here, so it is filled on the next turn of the event
        // loop. The timer is bound to the host: if the host is deleted first, the call is dropped.
        QTimer::singleShot(0, m_listHost.data(), [this] { fillList(); });
        return std::vector<QWidget*> { m_listHost.data() };
    };
    m_sliverPage = new ui::KSliverPage(std::move(options), this);
    layout->addWidget(m_sliverPage);
    refresh();
}

OrdersScreen::~OrdersScreen()
{
    // A search still waiting for its delay is dropped with the screen.
    if (m_debounce)
        m_debounce->stop();
}

// There is no query until the sales environment is there, because the bounds of a day depend on
// the store's time zone. The search text is trimmed, so "12 " and "12" ask for the same page.
std::optional<OrderListQuery> OrdersScreen::query() const
{
    const auto env = m_container.read(shifts::salesEnvProvider);
    if (!env.hasValue() || !env.value())
        return std::nullopt;
    const auto [from, to] = m_range.bounds(nowOf(m_container), env.value()->store.timezone);
    return OrderListQuery { from, to, m_search.trimmed(), m_page };
}

// The query serves as the key of the watch. Without one the callback watches nothing, and the list
// shows its loading or error state.
void OrdersScreen::follow()
{
    const std::optional<OrderListQuery> q = query();
    m_pageWatch.followWith(q, [&q](ui::ProviderSubscriber& watch) {
        if (q)
            watch.watch(orderPageProvider(*q));
    });
}

void OrdersScreen::refresh()
{
    // Must come first: the read below and the one in fillList go through followed(), which has to
    // name the present query.
    follow();
    if (followed()) {
        const auto page = m_container.read(orderPageProvider(*followed()));
        // Replaced only by a page that has arrived. While the new query loads, the former page and
        // its count stay on show.
        if (page.hasValue())
            m_lastPage = page.value();
    }
    if (m_subtitle) {
        const QString text = description();
        m_subtitle->setText(text);
        // Hidden when empty, so that the header's column leaves no gap for it.
        m_subtitle->setVisible(!text.isEmpty());
    }
    if (m_rangeHost) {
        // A range chosen with the keys builds the pills again: the keys stay on the pill of
        // that name, and the new pills keep their place between the search and the receipts.
        const QWidget* focus = QApplication::focusWidget();
        // Read before the layout is cleared, since the old pill goes with it. With the focus
        // elsewhere the name is empty and no pill is given the focus.
        const QString focusedPill = m_rangeHost->isAncestorOf(focus) ? focus->objectName() : QString();
        QLayout* layout = m_rangeHost->layout();
        ui::clearLayout(*layout, ui::Retire::nameless);
        QWidget* selector = rangeSelector(*m_rangeHost);
        layout->addWidget(selector);
        // setTabOrder puts its second widget right after its first, so the chain is built link by
        // link: search field, today, 7 days, 30 days, custom. Without a search field it starts at
        // the first pill.
        QWidget* previous = m_searchField ? m_searchField->lineEdit() : nullptr;
        for (QWidget* pill : selector->findChildren<ui::KChoicePill*>()) {
            if (previous)
                QWidget::setTabOrder(previous, pill);
            previous = pill;
        }
        if (QWidget* again = focusedPill.isEmpty() ? nullptr : selector->findChild<QWidget*>(focusedPill))
            again->setFocus(Qt::OtherFocusReason);
    }
    fillList();
}

// Joins the total of the whole query, not the number of rows on this page, with the span it
// covers. Empty until the first page has arrived.
QString OrdersScreen::description() const
{
    if (!m_lastPage)
        return {};
    const AppLocalizations texts = ui::catalogueOf(this);
    QString span;
    // A search is described as covering all dates, whatever range is still kept in m_range.
    if (!m_search.trimmed().isEmpty()) {
        span = texts.ordersRangeAll();
    } else {
        switch (m_range.preset()) {
        case RangePreset::today:
            span = texts.commonToday();
            break;
        case RangePreset::days7:
            span = texts.ordersRangeLast7();
            break;
        case RangePreset::days30:
            span = texts.ordersRangeLast30();
            break;
        case RangePreset::custom: {
            const QString tag = ui::moneyLocaleTag(this);
            span = formatDayKey(m_range.from().value_or(QString()), tag, true);
            // A range of a single day is written once. Two different days are joined by a dash.
            if (m_range.to() != m_range.from())
                span += QStringLiteral(" – ") + formatDayKey(m_range.to().value_or(QString()), tag, true);
            break;
        }
        }
    }
    return texts.ordersCount(static_cast<int>(m_lastPage->total)) + QStringLiteral(" · ") + span;
}

QWidget* OrdersScreen::header(QWidget& parent)
{
    const ui::TarlexTheme& theme = ui::themeOf(&parent);
    auto* box = new QWidget(&parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* title = new ui::PageHeader({ .title = ui::catalogueOf(&parent).ordersTitle() }, box);
    title->titleLabel()->setObjectName(QStringLiteral("kpage-title"));
    column->addWidget(title);
    // Filled at once and not left to refresh(), because the header can be built when a page is
    // already loaded.
    m_subtitle
        = ui::plainTextLabel(description(), theme.text().bodySmall.withColor(theme.palette().mutedForeground), box);
    m_subtitle->setObjectName(QStringLiteral("orders-description"));
    m_subtitle->setWordWrap(true);
    m_subtitle->setVisible(!m_subtitle->text().isEmpty());
    column->addWidget(m_subtitle);
    return box;
}

QWidget* OrdersScreen::filters(QWidget& parent)
{
    const AppLocalizations texts = ui::catalogueOf(&parent);
    ui::SearchFieldOptions search;
    // A field that is built again starts with what was typed so far, including text the search has
    // not applied yet.
    search.initialText = m_typed;
    search.hint = texts.ordersSearchHint();
    search.onChanged = [this](const QString& text) { typeSearch(text); };
    // Enter applies the text at once, without the delay that follows typing.
    search.onSubmitted = [this](const QString& text) {
        m_typed = text;
        applySearch();
    };
    search.onCleared = [this] { clearSearch(); };
    m_searchField = new ui::SearchField(std::move(search), &parent);
    m_searchField->setObjectName(QStringLiteral("orders-search"));
    m_rangeHost = new QWidget(&parent);
    m_rangeHost->setObjectName(QStringLiteral("orders-range-host"));
    auto* hostLayout = new QHBoxLayout(m_rangeHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    hostLayout->addWidget(rangeSelector(*m_rangeHost));
    return new OrdersFilterBar(m_searchField, m_rangeHost, &parent);
}

// While a search is active the whole selector is disabled and no pill is marked. The range itself
// stays in m_range, so its pill is marked again once the search is cleared.
QWidget* OrdersScreen::rangeSelector(QWidget& parent)
{
    const AppLocalizations texts = ui::catalogueOf(&parent);
    const bool searching = !m_search.trimmed().isEmpty();
    const bool compact = ui::windowFormFactor(&parent) == ui::FormFactor::compact;
    auto* box = new QWidget(&parent);
    box->setObjectName(QStringLiteral("orders-range"));
    box->setEnabled(!searching);
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    struct Segment {
        RangePreset preset;
        QString label;
        const char* key;
    };
    // On a compact window the custom pill has only its calendar icon. Its tooltip, set below,
    // still gives the name.
    const Segment segments[] { { RangePreset::today, texts.commonToday(), "orders-range-today" },
        { RangePreset::days7, texts.ordersRange7(), "orders-range-7" },
        { RangePreset::days30, texts.ordersRange30(), "orders-range-30" },
        { RangePreset::custom, compact ? QString() : texts.ordersRangePick(), "orders-range-custom" } };
    for (const Segment& segment : segments) {
        const bool selected = !searching && m_range.preset() == segment.preset;
        const RangePreset preset = segment.preset;
        ui::KChoicePillOptions pill;
        pill.selected = selected;
        pill.label = segment.label;
        pill.exclusive = true;
        if (preset == RangePreset::custom)
            pill.leadingIcon = ui::icons::calendar.codePoint;
        // Tapping the fixed range already chosen does nothing, while the custom pill opens the
        // sheet each time so that its dates can be changed. The captured values stay right because
        // refresh() builds the pills again.
        pill.onTap = [this, preset, selected] {
            if (preset == RangePreset::custom) {
                pickDates();
                return;
            }
            if (!selected)
                setRange(OrderRange::fixed(preset));
        };
        auto* button = new ui::KChoicePill(std::move(pill), box);
        button->setObjectName(QString::fromLatin1(segment.key));
        if (preset == RangePreset::custom)
            button->setToolTip(texts.ordersRangePick());
        line->addWidget(button);
    }
    return box;
}

void OrdersScreen::setRange(const OrderRange& range)
{
    m_range = range;
    // A page number belongs to one query: page 5 of the last 30 days may not exist for today.
    m_page = 1;
    refresh();
}

// Each change of the text starts the delay again, so a query is made only when typing pauses. The
// timer is created on first use and then kept.
void OrdersScreen::typeSearch(const QString& text)
{
    m_typed = text;
    if (!m_debounce)
        m_debounce = m_container.read(app_state::timerFactoryProvider)->createTimer();
    QPointer<OrdersScreen> self(this);
    m_debounce->start(kOrderSearchDebounce, false, [self] {
        if (self)
            self->applySearch();
    });
}

void OrdersScreen::applySearch()
{
    // Stops a delay still running, so that text applied by Enter or by clearing is not applied a
    // second time later.
    if (m_debounce)
        m_debounce->stop();
    // Unchanged text returns here, which keeps the user on the present page instead of going back
    // to the first.
    if (m_typed == m_search)
        return;
    m_search = m_typed;
    m_page = 1;
    refresh();
}

// Reached from the field's own clear control and from the button of the empty state. In the second
// case the field still holds the text and has to be emptied here.
void OrdersScreen::clearSearch()
{
    m_typed.clear();
    if (m_searchField && !m_searchField->lineEdit()->text().isEmpty()) {
        // Without the blocker, emptying the field would report a change and start the typing
        // delay. The empty search is applied directly below instead.
        const QSignalBlocker block(m_searchField->lineEdit());
        m_searchField->lineEdit()->clear();
    }
    applySearch();
}

void OrdersScreen::goTo(int page)
{
    m_page = page;
    refresh();
    QPointer<OrdersScreen> self(this);
    // The move to the top of the list waits one turn of the event loop, so that the changed rows
    // can be laid out first. By then the page or the host may be gone, hence the checks.
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_sliverPage && self->m_listHost)
            self->m_sliverPage->revealWidget(*self->m_listHost, false);
    });
}

void OrdersScreen::openOrder(const QString& orderId)
{
    // Made when the first order is opened and reused for the later ones.
    if (!m_opener)
        m_opener = new OrderDetailOpener(m_container, m_router.data(), this, this);
    m_opener->open(orderId);
}

void OrdersScreen::pickDates()
{
    const ZoneSetting zone = zoneOf(m_container);
    const QDateTime now = nowOf(m_container);
    const QString today = storeDayKey(now, zone);
    const auto [first, last] = m_range.days(now, zone);
    QPointer<OrdersScreen> self(this);
    // The earliest year is taken from the first four characters of today's key: a key that starts
    // with 2030 gives 2025. The answer can come after the screen is gone, and one without dates
    // leaves the range as it was.
    showDateRangeSheet(this,
        DateRangeRequest { .first = first, .last = last, .today = today, .minYear = today.left(4).toInt() - 5 },
        [self](std::optional<std::pair<QString, QString>> picked) {
            if (self && picked)
                self->setRange(OrderRange::custom(picked->first, picked->second));
        });
}

// Shows one of four states, tested in this order: error, loading, empty, rows. It runs from
// refresh() and from the timer of a new host, so it has to give the same result when run twice.
void OrdersScreen::fillList()
{
    if (!m_listHost)
        return;
    QLayout* layout = m_listHost->layout();
    const auto env = m_container.read(shifts::salesEnvProvider);
    const state::ProviderError* error = env.hasError() ? env.error() : nullptr;
    // An error of the sales environment comes first. The page is asked only when there is none and
    // a query is followed.
    if (!error && followed()) {
        const auto page = m_container.read(orderPageProvider(*followed()));
        if (page.hasError())
            error = page.error();
    }
    const bool listed = !error && env.hasValue() && env.value() && m_lastPage && !m_lastPage->items.empty();
    // The list survives only if rows will be shown again, it sits in this very host and its form
    // is unchanged. The last two conditions must match those in listView, which decides whether to
    // return it.
    ui::ColumnList* kept = listed && m_list && m_list->parentWidget() == m_listHost.data() && m_listCompact == m_compact
        ? m_list.data()
        : nullptr;
    ui::clearLayout(*layout, ui::Retire::nameless, kept);
    // A list taken out of the layout may still have the host as its parent until it is deleted,
    // and listView would then hand it out again.
    if (!kept)
        m_list = nullptr;
    if (error) {
        // Retrying drops the sales environment as well as the page, since either may have failed
        // and the query depends on the first. An error takes the place of rows loaded earlier.
        auto* view = new ui::ErrorView({}, QString::fromUtf8(error->what()), [this] {
            m_container.invalidate(shifts::salesEnvProvider);
            if (followed())
                m_container.invalidate(orderPageProvider(*followed()));
        });
        view->setObjectName(QStringLiteral("orders-error"));
        layout->addWidget(view);
        return;
    }
    // Seen only before the first page has arrived. Later queries leave the former rows in place
    // while they load.
    if (!env.hasValue() || !env.value() || !m_lastPage) {
        auto* loading = new ui::LoadingView();
        loading->setObjectName(QStringLiteral("orders-loading"));
        layout->addWidget(loading);
        return;
    }
    if (m_lastPage->items.empty()) {
        layout->addWidget(emptyState(*m_listHost));
        return;
    }
    ui::ColumnList* list = listView(*m_listHost);
    layout->addWidget(list);
    // A child added to a parent already on screen starts hidden, so the list is shown here before
    // its rows are set.
    list->show();
    list->setRows(
        orderRows(*m_listHost, m_lastPage->items, m_compact, nowOf(m_container), env.value()->store.timezone));
    // A single page needs no pager. The number comes from the page that was loaded, not from
    // m_page, so it agrees with the rows on show while another page is on its way.
    if (m_lastPage->pages() > 1) {
        auto* pager = new ui::Pager(
            m_lastPage->page, m_lastPage->pages(), [this](int page) { goTo(page); }, m_listHost);
        pager->setObjectName(QStringLiteral("orders-pager"));
        layout->addWidget(pager);
    }
}

// A search is tested before the range, so its message wins and its button clears the search. Empty
// lists for today and for 30 days offer the till, but only to a user who may check out; 7 days and
// custom dates offer the last 30 days instead.
QWidget* OrdersScreen::emptyState(QWidget& parent)
{
    const AppLocalizations texts = ui::catalogueOf(&parent);
    const bool mayOpenTill = m_container.read(app_state::canProvider(QStringLiteral("pos.checkout")));
    QPointer<app_state::Router> router = m_router;
    // Holds the router weakly, so the button does nothing once the router is gone.
    auto openTill = [router] {
        if (router)
            router->go(app_state::Routes::pos());
    };
    ui::EmptyState::Options options;
    if (!m_search.trimmed().isEmpty()) {
        options.icon = kOrdersSearchIcon;
        options.title = texts.ordersNoMatch(m_search.trimmed());
        options.message = texts.ordersNoMatchHint();
        options.actionLabel = texts.ordersClearSearch();
        options.onAction = [this] { clearSearch(); };
    } else if (m_range.preset() == RangePreset::today) {
        options.icon = kOrdersTodayIcon;
        options.title = texts.ordersEmptyToday();
        options.message = texts.ordersEmptyHint();
        if (mayOpenTill) {
            options.actionLabel = texts.ordersOpenTill();
            options.onAction = openTill;
        }
    } else if (m_range.preset() == RangePreset::days30) {
        options.icon = kOrdersRangeIcon;
        options.title = texts.ordersEmptyRange();
        if (mayOpenTill) {
            options.actionLabel = texts.ordersOpenTill();
            options.onAction = openTill;
        }
    } else {
        options.icon = ui::icons::calendar.codePoint;
        options.title = texts.ordersEmptyRange();
        options.actionLabel = texts.ordersShowLast30();
        options.actionIcon = ui::icons::calendar.codePoint;
        options.onAction = [this] { setRange(OrderRange::fixed(RangePreset::days30)); };
    }
    auto* empty = new ui::EmptyState(std::move(options), &parent);
    empty->setObjectName(QStringLiteral("orders-empty"));
    return empty;
}

ui::ColumnList* OrdersScreen::listView(QWidget& parent)
{
    // The list stays over a refresh of the same form: the current row and the page's scroll
    // stay where the user left them while the rows change in place.
    if (m_list && m_list->parentWidget() == &parent && m_listCompact == m_compact)
        return m_list;
    const AppLocalizations texts = ui::catalogueOf(&parent);
    auto* list = new ui::ColumnList(orderColumns(texts, m_compact), &parent);
    list->setObjectName(QStringLiteral("orders-list"));
    list->view()->setAccessibleName(texts.ordersTitle());
    QPointer<OrdersScreen> self(this);
    connect(list, &ui::ColumnList::opened, this, [self](const QString& id) {
        if (self)
            self->openOrder(id);
    });
    m_list = list;
    // The columns are fixed when the list is made. Remembering their form lets a later change of
    // m_compact lead to a new list.
    m_listCompact = m_compact;
    return list;
}

} // namespace tarlex::orders
