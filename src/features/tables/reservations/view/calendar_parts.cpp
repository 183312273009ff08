/*
 * Builds the pieces of the reservation calendar: the header, the month grid and week strip of day
 * cells, and the panel of a day with its reservation cards. They are made from the values passed
 * in and do not refresh themselves; a new state is shown by building them again. Taps in the
 * header and on days go out through callbacks, while a card writes status changes itself through
 * ReservationChanges and opens the form for editing.
 */
#include "features/tables/reservations/view/calendar_parts.h"

#include "core/format/datetime.h"
#include "core/i18n_field.h"
#include "core/state/provider_container.h"
#include "features/tables/reservations/flow/reservation_changes.h"
#include "features/tables/reservations/view/reservation_form.h"
#include "features/tables/state/table_labels.h"
#include "features/tables/state/tables_ports.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/choice_pill.h"
#include "ui/controls/notices.h"
#include "ui/controls/state_views.h"
#include "ui/controls/wrap_layout.h"
#include "ui/fonts.h"
#include "ui/styled_label.h"
#include "ui/tarlex_palette.h"
#include "ui/theme_scope.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tarlex::tables_screens {

namespace {

using reservation_calendar::CalendarView;

// A button painted as a single icon glyph. It has no button text, so the tip also serves as its
// accessible name.
class CalendarArrow final : public QPushButton {
public:
    CalendarArrow(char32_t glyph, const QString& tip, QWidget* parent)
        : QPushButton(parent)
        , m_glyph(glyph)
    {
        setToolTip(tip);
        setAccessibleName(tip);
        setMinimumSize(44, 44);
    }
    // The base class would work out its hint from the button text, which is empty here.
    QSize sizeHint() const override { return { 44, 44 }; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(ui::themeOf(this).palette().foreground);
        p.setFont(ui::iconFont(22));
        p.drawText(rect(), Qt::AlignCenter, ui::iconText(m_glyph));
    }

private:
    char32_t m_glyph;
};

} // namespace

// The parent must not be null: its catalogue, theme and layout direction are read here. The
// callbacks are copied into the buttons, so the input need not outlive the call.
QWidget* makeCalendarHeader(const CalendarHeaderInput& input, QWidget* parent)
{
    const AppLocalizations l = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    auto* header = new QWidget(parent);
    header->setObjectName(QStringLiteral("calendar-header"));
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* nav = new QHBoxLayout();
    const bool rtl = parent->layoutDirection() == Qt::RightToLeft;
    // The arrows follow the reading direction: "previous" points to where reading comes from.
    auto* prev
        = new CalendarArrow(rtl ? table_icons::chevronRight : table_icons::chevronLeft, l.tablesCalPrev(), header);
    prev->setObjectName(QStringLiteral("calendar-prev"));
    QObject::connect(prev, &QPushButton::clicked, prev, [f = input.onPrev] {
        if (f)
            f();
    });
    auto* next
        = new CalendarArrow(rtl ? table_icons::chevronLeft : table_icons::chevronRight, l.tablesCalNext(), header);
    next->setObjectName(QStringLiteral("calendar-next"));
    QObject::connect(next, &QPushButton::clicked, next, [f = input.onNext] {
        if (f)
            f();
    });
    QLabel* title = ui::plainTextLabel(input.title, theme.text().titleMedium.withWeight(600), header);
    title->setObjectName(QStringLiteral("calendar-title"));
    title->setAlignment(Qt::AlignCenter);
    nav->addWidget(prev);
    // The title takes all spare width, which keeps the arrows at the two ends and in place when
    // the text changes length.
    nav->addWidget(title, 1);
    nav->addWidget(next);
    column->addLayout(nav);
    auto* views = new QHBoxLayout();
    auto* segments = new QWidget(header);
    segments->setObjectName(QStringLiteral("calendar-views"));
    auto* seg = new QHBoxLayout(segments);
    seg->setContentsMargins(0, 0, 0, 0);
    seg->setSpacing(4);
    const std::pair<CalendarView, QString> entries[] = { { CalendarView::month, l.tablesCalMonth() },
        { CalendarView::week, l.tablesCalWeek() }, { CalendarView::day, l.tablesCalDay() } };
    for (const auto& [view, label] : entries) {
        // The handler keeps its own copy, because the entries are gone by the time a pill is
        // tapped.
        const CalendarView v = view;
        auto* pill = new ui::KChoicePill({ .selected = input.view == v,
                                             .onTap =
                                                 [f = input.onView, v] {
                                                     if (f)
                                                         f(v);
                                                 },
                                             .label = label,
                                             .exclusive = true },
            segments);
        // The name ends in the numeric value of the view, so reordering the enum would change the
        // names.
        pill->setObjectName(QStringLiteral("calendar-view-%1").arg(static_cast<int>(v)));
        seg->addWidget(pill);
    }
    views->addWidget(segments);
    views->addStretch(1);
    // When today is already shown the button is given an empty callback instead of the caller's.
    auto* today = new ui::AppButton({ .label = l.commonToday(),
                                        .onPressed = input.isToday ? std::function<void()>() : input.onToday,
                                        .variant = ui::AppButtonVariant::secondary },
        header);
    today->setObjectName(QStringLiteral("calendar-today"));
    views->addWidget(today);
    column->addLayout(views);
    return header;
}

// --- day cells ---

DayCell::DayCell(DayInfo info, std::optional<QString> caption, std::function<void()> onTap, QWidget* parent)
    : QPushButton(parent)
    , m_info(std::move(info))
    , m_caption(std::move(caption))
{
    setObjectName(QStringLiteral("day-") + m_info.dayKey);
    // The checked state mirrors the selection, so it is also known outside the painting.
    setCheckable(true);
    setChecked(m_info.isSelected);
    setCursor(Qt::PointingHandCursor);
    const AppLocalizations l = ui::catalogueOf(parent);
    // The cell is painted by hand and has no button text, so the date and the number of bookings
    // are put into words here.
    setAccessibleName(formatDayKey(m_info.dayKey, l.localeName()) + QStringLiteral(": ") + countLabel(l, m_info.count));
    connect(this, &QPushButton::clicked, this, [this, onTap = std::move(onTap)] {
        // The click has already flipped the check; it is set back because the selection changes
        // only when the owner builds new cells.
        setChecked(m_info.isSelected);
        if (onTap)
            onTap();
    });
}

// Expects a key of the form yyyy-MM-dd, whose day starts at index 8. "07" becomes 7, so no leading
// zero is painted. A key without a number there gives 0.
int DayCell::dayNumber() const
{
    return m_info.dayKey.mid(8).toInt();
}

QSize DayCell::sizeHint() const
{
    // The caption, the day's number and the count's line, as the cell paints them.
    const ui::TarlexTheme& theme = ui::themeOf(this);
    double height = 4 + QFontMetricsF(theme.text().bodyLarge.withWeight(700).font()).height() + 18 + 6;
    if (m_caption)
        height += QFontMetricsF(theme.text().labelSmall.font()).height();
    // Rounded up, so that a fractional font height does not cut off the last pixel row.
    return { 48, std::max(52, static_cast<int>(std::ceil(height))) };
}

// Narrower than the preferred size so that a week fits on small screens: seven cells with gaps of
// 2 shrink to 7 * 32 + 6 * 2 = 236.
QSize DayCell::minimumSizeHint() const
{
    return { 32, 52 };
}

// Paints from back to front: selection fill, ring of today, caption, number, count. A running y
// places each line under the one before, so a cell without a caption starts with its number.
void DayCell::paintEvent(QPaintEvent*)
{
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const ui::TarlexPalette& palette = theme.palette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The ring is 2 wide and drawn centred on this outline, so it reaches 1 beyond it; the inset
    // of 2 keeps it inside the widget.
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    QPainterPath path;
    path.addRoundedRect(box, 10, 10);
    if (m_info.isSelected)
        p.fillPath(path, palette.accent);
    // Today and selected can both apply; the ring is then fainter on the filled cell.
    if (m_info.isToday) {
        p.setPen(QPen(ui::withAlpha(palette.primary, m_info.isSelected ? 0.4 : 0.7), 2));
        p.drawPath(path);
    }
    const QColor onAccent = palette.accentForeground;
    double y = box.top() + 4;
    if (m_caption) {
        const QFont font = theme.text().labelSmall.font();
        p.setFont(font);
        p.setPen(m_info.isSelected ? ui::withAlpha(onAccent, 0.8) : palette.mutedForeground);
        const double h = QFontMetricsF(font).height();
        p.drawText(QRectF(box.left(), y, box.width(), h), Qt::AlignCenter, *m_caption);
        y += h;
    }
    // Selection wins over being outside the month, since the dimmed grey is meant for the unfilled
    // background.
    QColor number = palette.foreground;
    if (m_info.isSelected)
        number = onAccent;
    else if (m_info.outside)
        number = ui::withAlpha(palette.mutedForeground, 0.6);
    const QFont numberFont = theme.text().bodyLarge.withWeight(m_info.isToday ? 700 : 500).font();
    p.setFont(numberFont);
    p.setPen(number);
    const double nh = QFontMetricsF(numberFont).height();
    p.drawText(QRectF(box.left(), y, box.width(), nh), Qt::AlignCenter, QString::number(dayNumber()));
    y += nh;
    // A day without bookings gets no pill, not a zero.
    if (m_info.count > 0) {
        const QFont countFont = theme.text().labelSmall.withWeight(700).font();
        const QString text = QString::number(m_info.count);
        // Wide enough for the digits plus 5 on each side, but at least 20. A digit 7 wide would
        // need 17 and gets 20; two digits 14 wide get 24.
        const double w = std::max(20.0, QFontMetricsF(countFont).horizontalAdvance(text) + 10);
        const QRectF pill(box.center().x() - w / 2, y, w, 18);
        QPainterPath pillPath;
        pillPath.addRoundedRect(pill, 9, 9);
        p.fillPath(pillPath, m_info.isSelected ? ui::withAlpha(onAccent, 0.2) : ui::withAlpha(palette.primary, 0.12));
        p.setFont(countFont);
        p.setPen(m_info.isSelected ? onAccent : palette.primary);
        p.drawText(pill, Qt::AlignCenter, text);
    }
}

// Row 0 holds the weekday names, so week r goes to row r + 1. The days of each week must come in
// the order of weekdayColumns, as cells are placed by index and not checked against their heading.
QWidget* makeMonthGrid(
    const std::vector<std::vector<DayInfo>>& weeks, std::function<void(const QString&)> onDay, QWidget* parent)
{
    const AppLocalizations l = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    auto* grid = new QWidget(parent);
    grid->setObjectName(QStringLiteral("calendar-month"));
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    const std::vector<int>& columns = reservation_calendar::weekdayColumns();
    for (std::size_t c = 0; c < columns.size(); ++c) {
        QLabel* head = ui::plainTextLabel(weekdayLabel(l, columns[c]),
            theme.text().labelSmall.withWeight(600).withColor(theme.palette().mutedForeground), grid);
        head->setAlignment(Qt::AlignCenter);
        layout->addWidget(head, 0, static_cast<int>(c));
        // Equal stretch keeps the columns the same width whatever the length of the weekday names.
        layout->setColumnStretch(static_cast<int>(c), 1);
    }
    for (std::size_t r = 0; r < weeks.size(); ++r) {
        for (std::size_t c = 0; c < weeks[r].size(); ++c) {
            // Each cell's handler owns a copy of the key and the callback, since the weeks are
            // only borrowed for this call.
            const QString key = weeks[r][c].dayKey;
            layout->addWidget(new DayCell(
                                  weeks[r][c], std::nullopt,
                                  [onDay, key] {
                                      if (onDay)
                                          onDay(key);
                                  },
                                  grid),
                static_cast<int>(r) + 1, static_cast<int>(c));
        }
    }
    return grid;
}

QWidget* makeWeekStrip(const std::vector<DayInfo>& days, std::function<void(const QString&)> onDay, QWidget* parent)
{
    // The weekday in each cell is worked out from its own key, not from its position, so the
    // captions stay right whichever day the list starts with.
    const AppLocalizations l = ui::catalogueOf(parent);
    auto* strip = new QWidget(parent);
    strip->setObjectName(QStringLiteral("calendar-week"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    for (const DayInfo& day : days) {
        const QString key = day.dayKey;
        row->addWidget(new DayCell(
                           day, weekdayLabel(l, reservation_calendar::weekdayOf(key)),
                           [onDay, key] {
                               if (onDay)
                                   onDay(key);
                           },
                           strip),
            1);
    }
    return strip;
}

// --- reservation cards ---

ReservationCard::ReservationCard(
    state::ProviderContainer& container, ReservationView view, std::optional<QString> timeZone, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_view(std::move(view))
{
    // Refers to the member, because the parameter has been moved from.
    const ReservationRow& r = m_view.reservation;
    setObjectName(QStringLiteral("reservation-") + r.id);
    const AppLocalizations l = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    const ui::TarlexPalette& palette = theme.palette();
    if (open())
        setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    auto* top = new QHBoxLayout();
    top->setSpacing(12);
    auto* left = new QVBoxLayout();
    QLabel* time = ui::plainTextLabel(formatTime(r.startsAt, timeZone), theme.text().titleLarge.withWeight(700), this);
    // Keeps the clock time laid out left to right in right-to-left languages too.
    time->setLayoutDirection(Qt::LeftToRight);
    left->addWidget(time);
    left->addWidget(ui::plainTextLabel(
        l.tablesMinutes(r.durationMin), theme.text().bodySmall.withColor(palette.mutedForeground), this));
    left->addStretch(1);
    top->addLayout(left);
    auto* right = new QVBoxLayout();
    right->setSpacing(4);
    auto* guestRow = new QHBoxLayout();
    guestRow->setSpacing(6);
    guestRow->addWidget(ui::plainTextLabel(r.guestName, theme.text().titleSmall.withWeight(600), this));
    QLabel* people = ui::plainTextLabel(
        ui::iconText(table_icons::seats), theme.text().bodySmall.withColor(palette.mutedForeground), this);
    // The glyph exists in the icon font, so the text font set by the label helper has to be
    // replaced.
    people->setFont(ui::iconFont(14));
    guestRow->addWidget(people);
    guestRow->addWidget(ui::plainTextLabel(QString::number(r.partySize), theme.text().bodySmall, this));
    guestRow->addStretch(1);
    // A booked reservation gets no badge, as that is the normal state; a status other than these
    // three shows none either.
    if (r.statusKey == QLatin1String("seated"))
        guestRow->addWidget(new ui::StatusBadge(ui::StatusTone::ok, l.tablesSeated(), std::nullopt, this));
    else if (r.statusKey == QLatin1String("noshow"))
        guestRow->addWidget(new ui::StatusBadge(ui::StatusTone::warn, l.tablesNoShow(), std::nullopt, this));
    else if (r.statusKey == QLatin1String("cancelled"))
        guestRow->addWidget(new ui::StatusBadge(ui::StatusTone::danger, l.tablesStatusCancelled(), std::nullopt, this));
    right->addLayout(guestRow);
    // The area is named only together with a table; a booking without a table shows no place at
    // all.
    if (m_view.table) {
        QString where = l.tablesTableName(m_view.table->name);
        if (m_view.area)
            where += QStringLiteral(" · ") + pickI18n(m_view.area->nameI18n, l.localeName());
        right->addWidget(ui::plainTextLabel(where, theme.text().bodySmall.withColor(palette.primary), this));
    }
    // A missing number and an empty one are treated alike: the line is left out.
    if (r.phone && !r.phone->isEmpty()) {
        // The phone icon, then the number, read left to right in every language, from the start
        // of the line.
        auto* phoneRow = new QHBoxLayout();
        phoneRow->setSpacing(6);
        QLabel* mark = ui::plainTextLabel(
            ui::iconText(table_icons::phone), theme.text().bodySmall.withColor(palette.mutedForeground), this);
        mark->setFont(ui::iconFont(14));
        phoneRow->addWidget(mark);
        // The two marks open and close a left-to-right isolate. Without them, right-to-left text
        // around it could move a leading plus sign or swap groups of digits.
        QLabel* phone = ui::plainTextLabel(
            QStringLiteral("\u2066") + *r.phone + QStringLiteral("\u2069"), theme.text().bodySmall, this);
        phone->setObjectName(QStringLiteral("reservation-phone-") + r.id);
        phoneRow->addWidget(phone);
        phoneRow->addStretch(1);
        right->addLayout(phoneRow);
    }
    if (r.note && !r.note->isEmpty()) {
        QLabel* note = ui::plainTextLabel(*r.note, theme.text().bodySmall.withColor(palette.mutedForeground), this);
        note->setWordWrap(true);
        right->addWidget(note);
    }
    top->addLayout(right, 1);
    column->addLayout(top);
    // Finished bookings get no buttons, as their status is no longer changed from here.
    if (open()) {
        // The buttons keep their whole labels: where the card is too narrow for all of them
        // in one row, the last ones move to a second row.
        auto* row = new QWidget(this);
        auto* actions = new ui::WrapLayout(row, 8, 8, Qt::AlignLeading);
        // Adds one button that moves the booking to the given status. The status key is used both
        // for the write and for the button's name, and the card outlives its buttons, so they may
        // hold on to it.
        const auto action
            = [this, row, actions](const QString& label, ui::AppButtonVariant variant, const QString& status) {
                  auto* button = new ui::AppButton(
                      { .label = label, .onPressed = [this, status] { setStatus(status); }, .variant = variant }, row);
                  button->setObjectName(
                      QStringLiteral("reservation-") + status + QStringLiteral("-") + m_view.reservation.id);
                  actions->addWidget(button);
              };
        // A booked reservation offers all three moves; a seated one can only be cancelled.
        if (r.statusKey == QLatin1String("booked")) {
            action(l.tablesSeated(), ui::AppButtonVariant::secondary, QStringLiteral("seated"));
            action(l.tablesNoShow(), ui::AppButtonVariant::secondary, QStringLiteral("noshow"));
        }
        // The helper names this button "reservation-cancelled-" plus the id, after its status. The
        // end of the constructor looks it up by that name, so the two must stay in step.
        action(l.tablesCancelReservation(), ui::AppButtonVariant::danger, QStringLiteral("cancelled"));
        column->addWidget(row);
    }
    // The key of the cancel button is "reservation-cancel-<id>".
    if (auto* cancel = findChild<QWidget*>(QStringLiteral("reservation-cancelled-") + r.id))
        cancel->setObjectName(QStringLiteral("reservation-cancel-") + r.id);
}

// Booked and seated count as open. The answer decides about the buttons, the hand cursor, editing
// by tap and the dimmed look, so a new status has to be placed here first.
bool ReservationCard::open() const
{
    return m_view.reservation.statusKey == QLatin1String("booked")
        || m_view.reservation.statusKey == QLatin1String("seated");
}

void ReservationCard::setStatus(const QString& statusKey)
{
    // Fetched before the write, so that showing a refusal needs nothing more from the card.
    const std::optional<ui::Notices> notices = ui::Notices::maybeOf(this);
    const AppLocalizations l = ui::catalogueOf(this);
    ReservationChanges changes(tablesPorts(m_container));
    const QString id = m_view.reservation.id;
    // An empty result is a success, and the card then does nothing more: its badge and buttons are
    // made only in the constructor, so the new status shows once a new card is built. A refusal
    // needs a notice host above the card to be seen.
    if (const std::optional<PlanNotice> refused = changes.setStatus(id, statusKey, l); refused && notices)
        notices->show(refused->message, refused->kind);
}

void ReservationCard::mouseReleaseEvent(QMouseEvent* event)
{
    // The whole surface of an open card acts as an edit button. Only the reservation is passed to
    // the form; the other two inputs stay empty.
    if (event->button() == Qt::LeftButton && open() && rect().contains(event->position().toPoint()))
        showReservationSheet(this, ReservationFormInput { std::nullopt, std::nullopt, m_view.reservation });
    QWidget::mouseReleaseEvent(event);
}

void ReservationCard::paintEvent(QPaintEvent*)
{
    const ui::TarlexPalette& palette = ui::themeOf(this).palette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Set before the drawing, so it fades both fill and border. The labels paint themselves and
    // keep their full strength.
    if (!open())
        p.setOpacity(0.75);
    QPainterPath path;
    // The half pixel puts the thin border on pixel centres, which keeps its straight sides sharp
    // and inside the widget.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p.fillPath(path, palette.card);
    p.setPen(palette.border);
    p.drawPath(path);
}

// The cards come in the order of the list, which is not sorted here. The list is read only during
// the call, as each card takes its own copy of its view.
QWidget* makeDayPanel(state::ProviderContainer& container, const QString& dayKey, bool isToday,
    const std::optional<QString>& timeZone, const std::vector<ReservationView>& reservations, QWidget* empty,
    QWidget* parent)
{
    const AppLocalizations l = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("day-panel"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* titleRow = new QHBoxLayout();
    QLabel* title
        = ui::plainTextLabel(formatDayKey(dayKey, l.localeName()), theme.text().titleMedium.withWeight(600), panel);
    title->setObjectName(QStringLiteral("day-panel-title"));
    titleRow->addWidget(title);
    if (isToday) {
        QLabel* pill
            = ui::plainTextLabel(l.commonToday(), theme.text().labelSmall.withColor(theme.palette().primary), panel);
        titleRow->addWidget(pill);
    }
    titleRow->addStretch(1);
    column->addLayout(titleRow);
    QLabel* count = ui::plainTextLabel(countLabel(l, static_cast<int64_t>(reservations.size())),
        theme.text().bodySmall.withColor(theme.palette().mutedForeground), panel);
    count->setObjectName(QStringLiteral("day-panel-count"));
    column->addWidget(count);
    // A given empty widget replaces the cards even if the list has entries, while the count above
    // still comes from the list. Pass null whenever there are bookings to show.
    if (empty) {
        // From here on the panel owns the widget and deletes it along with itself.
        empty->setParent(panel);
        column->addWidget(empty);
    } else {
        for (const ReservationView& view : reservations)
            column->addWidget(new ReservationCard(container, view, timeZone, panel));
    }
    // Takes up the spare height, so a few cards stay together at the top and are not spread out.
    column->addStretch(1);
    return panel;
}

} // namespace tarlex::tables_screens
