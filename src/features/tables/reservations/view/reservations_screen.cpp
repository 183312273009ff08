/*
 * Shows reservations as a calendar beside or above the list of one chosen day, and redraws itself
 * whole from a few fields: the view, the chosen day, the filter and the last loaded range. The
 * setters change a field and call rebuild(), and so do the provider subscriptions. rebuild() lets
 * follow() subscribe to the visible dates, keeps what was loaded in m_last, and hands one filtered
 * list to both calendar() and dayPanel(), so the counts and the list agree. The top row, search
 * field and scroll area are built once and outlive rebuilds, so typing in the search isn't
 * interrupted.
 */
#include "features/tables/reservations/view/reservations_screen.h"

#include "app_state/router/router.h"
#include "app_state/router/routes.h"
#include "app_state/session/store_context.h"
#include "core/format/datetime.h"
#include "core/i18n_field.h"
#include "core/state/provider_container.h"
#include "data/providers/data_providers.h"
#include "features/tables/reservations/view/calendar_parts.h"
#include "features/tables/reservations/view/reservation_form.h"
#include "features/tables/state/table_labels.h"
#include "features/tables/state/table_providers.h"
#include "l10n/month_names.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/container_scope.h"
#include "ui/controls/app_button.h"
#include "ui/controls/choice_pill.h"
#include "ui/controls/state_views.h"
#include "ui/controls/text_field.h"
#include "ui/controls/wrap_layout.h"
#include "ui/menu_place.h"
#include "ui/provider_subscriber.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace tarlex::tables_screens {

namespace rc = reservation_calendar;

namespace {

// Widest the page gets, side margins of 16 included, so its content is at most 1100 - 32 = 1068
// wide.
constexpr int kPageWidth = 1100;

// Flattens a reservation and its table into the form that the filter and the day counter take. A
// reservation without a table row gets a null area id.
rc::CalendarEntry entryOf(const ReservationView& view)
{
    const ReservationRow& r = view.reservation;
    return { r.id, r.tableId, view.table ? view.table->areaId : QString(), r.guestName, r.phone, r.note, r.statusKey,
        r.startsAt };
}

// The switch has no default, so a compiler can warn when a new status is left out; cancelled
// leaves it for the final return, which gives every path a value.
QString statusText(const AppLocalizations& l, rc::StatusFilter status)
{
    switch (status) {
    case rc::StatusFilter::active:
        return l.tablesCalStatusActive();
    case rc::StatusFilter::all:
        return l.tablesCalStatusAll();
    case rc::StatusFilter::booked:
        return l.tablesStatusBooked();
    case rc::StatusFilter::seated:
        return l.tablesSeated();
    case rc::StatusFilter::noshow:
        return l.tablesNoShow();
    case rc::StatusFilter::cancelled:
        break;
    }
    return l.tablesStatusCancelled();
}

// A pill that opens a menu of entries, the current one checked.
QWidget* menuChip(QWidget& parent, const QString& label, bool active, const QString& current,
    const std::vector<std::pair<QString, QString>>& entries, std::function<void(const QString&)> onChosen,
    const QString& key)
{
    // The tap handler is written before the chip and the menu exist, so it captures shared cells
    // that are filled in further down. They hold QPointers: the handler does nothing once either
    // widget is gone, and it keeps neither alive.
    auto menu = std::make_shared<QPointer<QMenu>>();
    auto holder = std::make_shared<QPointer<QWidget>>();
    auto* chip = new ui::KChoicePill({ .selected = active,
                                         .onTap =
                                             [menu, holder] {
                                                 if (*menu && *holder)
                                                     ui::popupInside(**menu, **holder);
                                             },
                                         .label = label,
                                         .leadingIcon = table_icons::chevronDown },
        &parent);
    *holder = chip;
    chip->setObjectName(key);
    chip->setToolTip(label);
    // A long area or table name can't push the other chips away; the tooltip carries the full
    // label.
    chip->setMaximumWidth(260);
    *menu = new QMenu(chip);
    for (const auto& [value, text] : entries) {
        QAction* action = (*menu)->addAction(text);
        action->setCheckable(true);
        // With no filter set, callers pass an empty current value, which matches the "all" entry
        // and checks it.
        action->setChecked(value == current);
        action->setData(value);
        // The value is copied into the handler because the entries belong to the caller and are
        // gone by the time the menu is used.
        QObject::connect(action, &QAction::triggered, chip, [onChosen, value = value] {
            if (onChosen)
                onChosen(value);
        });
    }
    return chip;
}

} // namespace

// Ends with a first rebuild(), which uses m_top, m_search, m_scroll and m_layout without checking
// them, so they must be set before that call.
ReservationsScreen::ReservationsScreen(state::ProviderContainer& container, app_state::Router* router, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_router(router)
{
    setObjectName(QStringLiteral("reservations-screen"));
    ui::attachContainerScope(*this, container);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(16, 12, 16, 0);
    m_layout->setSpacing(8);
    const AppLocalizations l = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);

    m_top = new QWidget(this);
    auto* top = new QHBoxLayout(m_top);
    top->setContentsMargins(0, 0, 0, 0);
    auto* back = new ui::AppButton(
        { .label = l.tablesFloorPlan(),
            .onPressed =
                [this] {
                    // The router is held by a QPointer, so the button does nothing once the router
                    // is destroyed.
                    if (m_router)
                        m_router->go(app_state::Routes::tables());
                },
            .variant = ui::AppButtonVariant::tertiary,
            .icon = layoutDirection() == Qt::RightToLeft ? table_icons::chevronRight : table_icons::chevronLeft },
        m_top);
    back->setObjectName(QStringLiteral("reservations-back"));
    top->addWidget(back);
    auto* titles = new QVBoxLayout();
    titles->addWidget(ui::plainTextLabel(l.tablesReservations(), theme.text().headlineSmall, m_top));
    QLabel* subtitle = ui::plainTextLabel(
        l.tablesReservationsSubtitle(), theme.text().bodySmall.withColor(theme.palette().mutedForeground), m_top);
    subtitle->setWordWrap(true);
    titles->addWidget(subtitle);
    top->addLayout(titles, 1);
    auto* create
        = new ui::AppButton({ .label = l.tablesNewReservation(),
                                .onPressed =
                                    [this] {
                                        // A new reservation isn't started on a past day: with
                                        // day() at 2027-01-03 and today at 2027-01-10 the form
                                        // opens on 2027-01-10. Comparing the keys as text works
                                        // only while they are year first and zero padded. The
                                        // explicit this-> is needed because the local button
                                        // variable hides the method of the same name.
                                        const QString d = day();
                                        this->create(QString::compare(d, today()) < 0 ? today() : d, m_filter.tableId);
                                    },
                                .icon = table_icons::calendarPlus },
            m_top);
    // rebuild() finds the button by this name and uses the result unchecked, so both strings must
    // change together.
    create->setObjectName(QStringLiteral("reservations-new"));
    top->addWidget(create);
    m_layout->addWidget(m_top);

    // Both handlers replace only the search text in the filter, so the area, table and status
    // chosen in the chips stay in force.
    m_search = new ui::SearchField({ .hint = l.tablesCalSearch(),
                                       .onChanged =
                                           [this](const QString& text) {
                                               m_filter = m_filter.copyWith({ .q = text });
                                               rebuild();
                                           },
                                       .onCleared =
                                           [this] {
                                               m_filter = m_filter.copyWith({ .q = QString() });
                                               rebuild();
                                           } },
        this);
    m_search->setObjectName(QStringLiteral("calendar-search"));
    m_layout->addWidget(m_search);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_layout->addWidget(m_scroll, 1);

    // These inputs don't depend on the dates on screen, so they are watched once for the life of
    // the page. The reservations themselves have a separate subscriber, which follow() replaces
    // when the range changes.
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { rebuild(); }, this);
    m_subscriber->watch(reservationsOnProvider);
    m_subscriber->watch(app_state::currentStoreProvider);
    m_subscriber->watch(floorPlanProvider);
    rebuild();
}

// Gives none while the current store is still loading, has failed or isn't set; the result goes on
// to storeDayKey() in that form.
std::optional<QString> ReservationsScreen::zone() const
{
    const auto store = m_container.read(app_state::currentStoreProvider);
    if (!store.hasValue() || !store.value())
        return std::nullopt;
    return store.value()->timezone;
}

// Reads the clock provider at each call, so after midnight the next rebuild already works with the
// new day.
QString ReservationsScreen::today() const
{
    return storeDayKey(m_container.read(appClockProvider)->now(), zone());
}

// An unset m_day means today. The page then moves on with the date instead of staying on the day
// it was opened.
QString ReservationsScreen::day() const
{
    return m_day.value_or(today());
}

// Keeps the subscription in step with the dates on screen. When the view and the day give the same
// range as before, the existing subscriber stays and nothing is watched anew.
void ReservationsScreen::follow()
{
    const std::pair<QString, QString> range = rc::visibleRange(m_view, day());
    if (m_followed == range && m_range)
        return;
    m_followed = range;
    // This may run inside the old subscriber's own callback, through rebuild(), so the object
    // can't be deleted on the spot. It is cleared first because deleteLater() leaves it alive
    // until control returns to the event loop.
    if (m_range) {
        m_range->clear();
        m_range->deleteLater();
    }
    m_range = new ui::ProviderSubscriber(
        m_container, [this] { rebuild(); }, this);
    m_range->watch(reservationsInRangeProvider(range));
}

// Works on m_last, not on the provider, so it still has entries while a new range is loading.
std::vector<ReservationView> ReservationsScreen::filtered() const
{
    return rc::filterEntries(m_last, m_filter, entryOf);
}

// Picks the day's reservations with the same test as dayPanel(); a change to one must be made in
// the other, or this list no longer matches the one on screen.
std::vector<ReservationView> ReservationsScreen::dayList() const
{
    std::vector<ReservationView> out;
    const QString d = day();
    const std::optional<QString> z = zone();
    for (const ReservationView& view : filtered()) {
        if (storeDayKey(view.reservation.startsAt, z) == d)
            out.push_back(view);
    }
    return out;
}

// The chosen day is kept, so going from month to week shows the week around that day.
void ReservationsScreen::setView(rc::CalendarView view)
{
    m_view = view;
    rebuild();
}

// Passing none goes back to following today, which differs from storing today's key: a stored key
// stays put after midnight.
void ReservationsScreen::chooseDay(const std::optional<QString>& dayKey)
{
    m_day = dayKey;
    rebuild();
}

// Counts from day(), so the first step starts at today when no day was chosen. Afterwards m_day is
// set, and the page no longer follows the date even if a later step lands on today.
void ReservationsScreen::step(int64_t steps)
{
    m_day = rc::stepPeriod(m_view, day(), steps);
    rebuild();
}

// Leaves the text in the search field as it is. The menu handlers therefore start from m_filter
// and change only their own part, which keeps the search text and the filter in step.
void ReservationsScreen::setFilter(const rc::CalendarFilter& filter)
{
    m_filter = filter;
    rebuild();
}

void ReservationsScreen::resetFilter()
{
    // With the line edit's signals blocked, clear() doesn't report a change, so the page is
    // rebuilt once with the fresh filter and not also in between with the old area, table and
    // status.
    m_search->lineEdit()->blockSignals(true);
    m_search->lineEdit()->clear();
    m_search->lineEdit()->blockSignals(false);
    m_filter = rc::CalendarFilter {};
    rebuild();
}

// The day isn't checked here. The button in the top row replaces a past day by today first, and
// the empty day panel offers this action only for today or later.
void ReservationsScreen::create(const QString& dayKey, const std::optional<QString>& tableId)
{
    showReservationSheet(this, ReservationFormInput { tableId, dayKey, std::nullopt });
}

// Builds the chips from the current filter and returns the widget to put in the page: the bar
// itself when wide, or the scroll area around it when narrow. Areas without tables are left out of
// both menus.
QWidget* ReservationsScreen::filterBar(QWidget& parent)
{
    const AppLocalizations l = ui::catalogueOf(this);
    const QString locale = l.localeName();
    const auto plan = m_container.read(floorPlanProvider);
    // Points into the plan read just above, so these pointers must not outlive this function; the
    // menu handlers work with copied ids instead.
    std::vector<const PlanArea*> inUse;
    if (plan.hasValue()) {
        for (const PlanArea& area : plan.value()) {
            if (!area.tables.empty())
                inUse.push_back(&area);
        }
    }
    // From 600 wide the chips wrap onto as many lines as they need; narrower they stay on one
    // line that scrolls sideways.
    m_builtWideFilters = contentWidth() >= 600;
    // Stays null in the wide layout, which is how the end of the function knows that the bar is
    // returned unwrapped.
    QScrollArea* scroller = nullptr;
    QWidget* bar = nullptr;
    if (m_builtWideFilters) {
        bar = new QWidget(&parent);
        bar->setObjectName(QStringLiteral("reservations-filters"));
        new ui::WrapLayout(bar, 8, 8, Qt::AlignLeading);
    } else {
        scroller = new QScrollArea(&parent);
        scroller->setObjectName(QStringLiteral("reservations-filters"));
        scroller->setFrameShape(QFrame::NoFrame);
        scroller->setWidgetResizable(true);
        scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroller->viewport()->setAutoFillBackground(false);
        bar = new QWidget(scroller);
        auto* line = new QHBoxLayout(bar);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
    }
    // With a single area in use there is nothing to choose between, so the area menu is left out.
    if (inUse.size() >= 2) {
        // An empty id stands for all areas; the handler below turns it back into no area at all.
        std::vector<std::pair<QString, QString>> entries { { QString(), l.tablesCalAllAreas() } };
        // Stays at "all areas" when the filtered area isn't among those in use, for instance
        // because the plan hasn't loaded.
        QString label = l.tablesCalAllAreas();
        for (const PlanArea* area : inUse) {
            const QString name = pickI18n(area->area.nameI18n, locale);
            entries.emplace_back(area->area.id, name);
            if (m_filter.areaId == area->area.id)
                label = name;
        }
        bar->layout()->addWidget(menuChip(
            *bar, label, m_filter.areaId.has_value(), m_filter.areaId.value_or(QString()), entries,
            [this](const QString& value) {
                // Choosing an area also drops the chosen table, because the table menu then lists
                // that area's tables alone and the old choice might not be among them.
                setFilter(m_filter.copyWith({ .areaId = value.isEmpty() ? std::optional<QString>() : value,
                    .tableId = std::optional<QString>() }));
            },
            QStringLiteral("filter-area")));
    }
    std::vector<std::pair<QString, QString>> tables { { QString(), l.tablesCalAllTables() } };
    QString tableLabel = l.tablesCalAllTables();
    for (const PlanArea* area : inUse) {
        if (m_filter.areaId && *m_filter.areaId != area->area.id)
            continue;
        for (const RestaurantTableRow& table : area->tables) {
            QString text = l.tablesTableName(table.name);
            // Tables in different areas may share a name, so the area is added once there are two
            // or more.
            if (inUse.size() >= 2)
                text += QStringLiteral(" · ") + pickI18n(area->area.nameI18n, locale);
            tables.emplace_back(table.id, text);
            if (m_filter.tableId == table.id)
                tableLabel = text;
        }
    }
    bar->layout()->addWidget(menuChip(
        *bar, tableLabel, m_filter.tableId.has_value(), m_filter.tableId.value_or(QString()), tables,
        [this](const QString& value) {
            setFilter(m_filter.copyWith({ .tableId = value.isEmpty() ? std::optional<QString>() : value }));
        },
        QStringLiteral("filter-table")));
    std::vector<std::pair<QString, QString>> statuses;
    // The number of each status serves as its menu value and is cast back in the handler. This
    // needs the enumerators to run from 0 without gaps and cancelled to be the last; one added
    // after it would be missing from the menu.
    for (int i = 0; i <= static_cast<int>(rc::StatusFilter::cancelled); ++i)
        statuses.emplace_back(QString::number(i), statusText(l, static_cast<rc::StatusFilter>(i)));
    // The chip is highlighted for a status other than active, which counts here as the unfiltered
    // state.
    bar->layout()->addWidget(menuChip(
        *bar, statusText(l, m_filter.status), m_filter.status != rc::StatusFilter::active,
        QString::number(static_cast<int>(m_filter.status)), statuses,
        [this](const QString& value) {
            setFilter(m_filter.copyWith({ .status = static_cast<rc::StatusFilter>(value.toInt()) }));
        },
        QStringLiteral("filter-status")));
    if (m_filter.active()) {
        auto* reset
            = new ui::KChoicePill({ .onTap = [this] { resetFilter(); }, .label = l.tablesCalResetFilter() }, bar);
        reset->setObjectName(QStringLiteral("filter-reset"));
        bar->layout()->addWidget(reset);
    }
    if (!scroller)
        return bar;
    // Takes up the spare width, so a few chips stay together at the leading edge instead of
    // spreading out.
    static_cast<QHBoxLayout*>(bar->layout())->addStretch(1);
    scroller->setWidget(bar);
    // Must come after the chips are added, since the height is taken from their size hint;
    // otherwise the scroll area would claim a height of its own.
    scroller->setFixedHeight(bar->sizeHint().height() + 2);
    return scroller;
}

// Builds the header and, for month and week, the days below it; the day view has the header alone.
// The counts come from the filtered list, so a day's number falls when a filter hides some of its
// bookings.
QWidget* ReservationsScreen::calendar(QWidget& parent, const std::vector<ReservationView>& shown)
{
    const AppLocalizations l = ui::catalogueOf(this);
    const QString locale = l.localeName();
    const QString d = day();
    const QString now = today();
    const std::optional<QString> z = zone();
    std::vector<rc::CalendarEntry> entries;
    for (const ReservationView& view : shown)
        entries.push_back(entryOf(view));
    // Bookings are grouped by the same day key as the grid uses, so the two can be matched as
    // plain text.
    const auto counts = rc::countByDay(entries, [z](const QDateTime& at) { return storeDayKey(at, z); });
    // A day missing from the counts has no reservations and gives 0.
    const auto countOf = [&counts](const QString& key) -> int64_t {
        for (const auto& [k, n] : counts) {
            if (k == key)
                return n;
        }
        return 0;
    };
    auto* box = new QWidget(&parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    CalendarHeaderInput header;
    if (m_view == rc::CalendarView::month) {
        // The month by its name, as every other month title reads: "01.2027" reads as a day.
        header.title = monthTitle(l, rc::monthKeyOf(d));
    } else if (m_view == rc::CalendarView::week) {
        const std::vector<QString> days = rc::weekDays(d);
        header.title = formatDayKey(days.front(), locale) + QStringLiteral(" – ") + formatDayKey(days.back(), locale);
    } else {
        header.title = formatDayKey(d, locale);
    }
    header.view = m_view;
    // The header's handlers only change the page's state; the new title and days come from the
    // rebuild that follows.
    header.onView = [this](rc::CalendarView v) { setView(v); };
    header.onPrev = [this] { step(-1); };
    header.onNext = [this] { step(1); };
    // Clears the chosen day rather than storing today's key, so the page follows the date again.
    header.onToday = [this] { chooseDay(std::nullopt); };
    header.isToday = d == now;
    column->addWidget(makeCalendarHeader(header, box));
    // The last flag marks days outside the month shown by comparing the first seven characters:
    // with 2027-01-15 chosen, 2027-02-01 has "2027-02" against "2027-01" and is marked. The week
    // strip passes false, so a week across two months marks none. The captures are by reference,
    // so this helper must stay within the function.
    const auto info = [&](const QString& key, bool month) {
        return DayInfo { key, countOf(key), key == now, key == d, month && key.left(7) != d.left(7) };
    };
    const auto onDay = [this](const QString& key) { chooseDay(key); };
    if (m_view == rc::CalendarView::month) {
        std::vector<std::vector<DayInfo>> weeks;
        for (const std::vector<QString>& week : rc::monthGrid(d)) {
            std::vector<DayInfo> row;
            for (const QString& key : week)
                row.push_back(info(key, true));
            weeks.push_back(std::move(row));
        }
        column->addWidget(makeMonthGrid(weeks, onDay, box));
    } else if (m_view == rc::CalendarView::week) {
        std::vector<DayInfo> days;
        for (const QString& key : rc::weekDays(d))
            days.push_back(info(key, false));
        column->addWidget(makeWeekStrip(days, onDay, box));
    }
    return box;
}

// Takes the day's part of the filtered list and, when that is empty, prepares a message with the
// action that fits the reason.
QWidget* ReservationsScreen::dayPanel(QWidget& parent, const std::vector<ReservationView>& shown)
{
    const AppLocalizations l = ui::catalogueOf(this);
    const QString d = day();
    const QString now = today();
    const std::optional<QString> z = zone();
    std::vector<ReservationView> list;
    for (const ReservationView& view : shown) {
        if (storeDayKey(view.reservation.startsAt, z) == d)
            list.push_back(view);
    }
    QWidget* empty = nullptr;
    if (list.empty()) {
        ui::EmptyState::Options options { .icon = table_icons::calendar, .compact = true };
        QString key;
        // The filter is tested first because it may be what hides the bookings, even on a past
        // day. Only without one does a past day offer the way back to today, and today or a later
        // day a new reservation.
        if (m_filter.active()) {
            options.title = l.tablesCalFilterEmpty();
            options.actionLabel = l.tablesCalResetFilter();
            options.onAction = [this] { resetFilter(); };
            key = QStringLiteral("reservations-filter-empty");
        } else if (QString::compare(d, now) < 0) {
            options.title = l.tablesCalDayEmptyPast();
            options.actionLabel = l.commonToday();
            options.onAction = [this] { chooseDay(std::nullopt); };
            key = QStringLiteral("reservations-day-past");
        } else {
            options.title = l.tablesCalDayEmpty();
            options.actionLabel = l.tablesNewReservation();
            // The day is captured by value, so the form opens for the day this panel was built
            // for.
            options.onAction = [this, d] { create(d, m_filter.tableId); };
            key = QStringLiteral("reservations-day-empty");
        }
        // Created without a parent and handed to makeDayPanel() to place; it stays null when there
        // are bookings to list.
        empty = new ui::EmptyState(std::move(options));
        empty->setObjectName(key);
    }
    return makeDayPanel(m_container, d, d == now, z, list, empty, &parent);
}

int ReservationsScreen::contentWidth() const
{
    // 32 is the two side margins of 16: a page 400 wide leaves 368, one 1300 wide leaves 1068.
    // Below 32 the result is negative, which simply fails the width tests.
    return std::min(width(), kPageWidth) - 32;
}

// Tells whether the calendar and the day list stand side by side, which starts at a page width of
// 760 + 32 = 792. The day view has no grid to put beside the list, so it is stacked at every
// width.
bool ReservationsScreen::wide() const
{
    return contentWidth() >= 760 && m_view != rc::CalendarView::day;
}

void ReservationsScreen::resizeEvent(QResizeEvent* event)
{
    // The page's content is at most 1100 wide, centred in a wider window.
    const int side = 16 + std::max(0, width() - kPageWidth) / 2;
    // At 1300 wide each side gets 16 + 200 / 2 = 116, which leaves the same 1068 that
    // contentWidth() reports.
    m_layout->setContentsMargins(side, 12, side, 0);
    QWidget::resizeEvent(event);
    // Rebuilds only when the width asks for a different layout than the one last built; other size
    // changes are left to the Qt layouts.
    if (wide() != m_builtWide || (contentWidth() >= 600) != m_builtWideFilters)
        rebuild();
}

// Replaces the filter bar and the whole scrolled content. It is called for every change of state
// or data, so anything that must survive belongs in a field or in the widgets made by the
// constructor.
void ReservationsScreen::rebuild()
{
    const AppLocalizations l = ui::catalogueOf(this);
    const bool on = m_container.read(reservationsOnProvider);
    const auto plan = m_container.read(floorPlanProvider);
    // Stays false while the plan has no value, so the page then shows the state without tables.
    bool hasTables = false;
    if (plan.hasValue()) {
        for (const PlanArea& area : plan.value())
            hasTables = hasTables || !area.tables.empty();
    }
    // Must run before the next line, which dereferences m_followed.
    follow();
    const auto range = m_container.read(reservationsInRangeProvider(*m_followed));
    // While the new range is loading or has failed, the previous reservations are kept, so the
    // page isn't emptied between two ranges.
    if (range.hasValue())
        m_last = range.value();

    const bool full = on && hasTables;
    m_top->findChild<QWidget*>(QStringLiteral("reservations-new"))->setVisible(full);
    m_search->setVisible(full);
    // The chips carry the labels and checked entries of the filter they were built with, so the
    // bar is replaced each time. The pointer is reset because the early return below builds no new
    // bar.
    if (m_filters) {
        ui::retireFromLayout(*m_layout, m_filters);
        m_filters = nullptr;
    }
    // Read before the content is replaced, so that the reader can be put back at the same place at
    // the end.
    const int offset = m_scroll->verticalScrollBar()->value();
    auto* content = new QWidget(m_scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 8, 0, 16);
    if (!on || !hasTables) {
        const QPointer<app_state::Router> router = m_router;
        auto* state = new ui::EmptyState({ .icon = table_icons::calendar,
                                             .title = on ? l.tablesNoTablesForReservation() : l.tablesReservationsOff(),
                                             .actionLabel = l.tablesFloorPlan(),
                                             .onAction =
                                                 [router] {
                                                     if (router)
                                                         router->go(app_state::Routes::tables());
                                                 } },
            content);
        state->setObjectName(on ? QStringLiteral("reservations-no-tables") : QStringLiteral("reservations-off"));
        column->addWidget(state, 1);
        m_scroll->setWidget(content);
        return;
    }
    m_filters = filterBar(*this);
    // Inserting at the scroll area's index puts the bar between the search field and the calendar.
    m_layout->insertWidget(m_layout->indexOf(m_scroll), m_filters);
    const std::vector<ReservationView> shown = filtered();
    QWidget* cal = calendar(*content, shown);
    QWidget* panel = dayPanel(*content, shown);
    // Remembered for resizeEvent(), which compares it with the layout the new width asks for.
    m_builtWide = wide();
    if (m_builtWide) {
        auto* row = new QHBoxLayout();
        row->setSpacing(24);
        // The stretch factors split the width 4 to 3: of 1068 - 24 = 1044, about 597 goes to the
        // calendar and 447 to the list, if their minimum sizes allow it.
        row->addWidget(cal, 4);
        row->addWidget(panel, 3);
        column->addLayout(row);
    } else {
        column->addWidget(cal);
        column->addWidget(panel);
    }
    // Keeps short content at the top instead of stretching it over the full height.
    column->addStretch(1);
    m_scroll->setWidget(content);
    // The scroll bar clamps the value to its range, so content that became shorter ends up at its
    // bottom.
    m_scroll->verticalScrollBar()->setValue(offset);
}

} // namespace tarlex::tables_screens
