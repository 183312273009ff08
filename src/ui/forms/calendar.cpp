/*
 * Draws a month calendar and opens it in a sheet. Days travel as yyyy-MM-dd text keys, and QDate
 * does the arithmetic on them. Navigation by key or click changes the shown year, month, view or
 * cursor, then rebuild() replaces the whole body with cells made for the new state; picks leave
 * through the callbacks in the options. The first and last day and the window of years decide
 * which days are enabled and which months can be reached. showDateCalendar() puts the calendar in
 * a sheet and turns the sheet's closing value into one call of the caller's function.
 */
#include "ui/forms/calendar.h"

#include "l10n/month_names.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/focus_ring.h"
#include "ui/fonts.h"
#include "ui/forms/date_segments.h"
#include "ui/kit_icons.h"
#include "ui/motion.h"
#include "ui/theme_scope.h"

#include <QAbstractButton>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace tarlex::ui {

namespace {

// Text that is no real day, such as 2023-02-30, gives an invalid QDate, whose year and month read
// 0.
QDate dateOf(const QString& key)
{
    return QDate::fromString(key, QStringLiteral("yyyy-MM-dd"));
}

// Built with fixed widths of 4, 2 and 2 digits and a zero fill, so 5 March 2024 gives 2024-03-05.
// withinDays() and monthOffered() compare keys as text, which orders them by day only while each
// part keeps its width.
QString keyOf(const QDate& date)
{
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

// The short weekday name; 0 is Sunday, and the number is taken modulo 7.
QString weekdayLabel(const AppLocalizations& l, int weekday)
{
    // In C++ the remainder of a negative number is not positive, so 7 is added and the remainder
    // taken again: -1 gives -1, then 6, and stays 6.
    switch (((weekday % 7) + 7) % 7) {
    case 0:
        return l.tablesWeekday0();
    case 1:
        return l.tablesWeekday1();
    case 2:
        return l.tablesWeekday2();
    case 3:
        return l.tablesWeekday3();
    case 4:
        return l.tablesWeekday4();
    case 5:
        return l.tablesWeekday5();
    default:
        return l.tablesWeekday6();
    }
}

// A cell of the day, month or year grid. Cells never take the focus: the calendar keeps it.
class CalendarCell final : public QAbstractButton {
public:
    // Set once when the cell is made: a new state reaches the grid through rebuild(), which makes
    // new cells.
    struct Look {
        bool selected = false;
        bool outside = false; // a day of a neighbouring month
        // Draws a thin border, which gives way to the selected fill and to the cursor's outline.
        bool today = false;
        // The keyboard cursor: outlined while the calendar has the focus in keyboard mode.
        bool cursor = false;
        // Chooses the text style: the theme's numeric one for days and years, bodyMedium for month
        // names.
        bool numeric = true;
        bool bold = false;
        int height = 48;
    };

    // `calendar` is the widget whose focus decides whether the cursor is outlined; `parent` is the
    // body or the scrolled widget that the cell sits in.
    CalendarCell(const QString& text, Look look, const QWidget* calendar, QWidget* parent)
        : QAbstractButton(parent)
        , m_look(look)
        , m_calendar(calendar)
    {
        setText(text);
        setAccessibleName(text);
        setFocusPolicy(Qt::NoFocus);
        setFixedHeight(look.height);
        // Seven such cells and six gaps of 2 need 180 pixels, so a week still fits a narrow sheet;
        // the Expanding policy shares out any wider room.
        setMinimumWidth(24);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_hover = new MotionValue(*this, std::chrono::milliseconds(200));
    }

    const Look& look() const { return m_look; }
    MotionValue* hoverFill() const { return m_hover; }

protected:
    // The hover fill fades in and out rather than flashing as the pointer crosses the grid.
    void enterEvent(QEnterEvent* event) override
    {
        QAbstractButton::enterEvent(event);
        // A disabled cell aims at 0, so that it does not look as if it could be clicked.
        m_hover->setTarget(isEnabled() ? 1 : 0);
    }
    void leaveEvent(QEvent* event) override
    {
        QAbstractButton::leaveEvent(event);
        m_hover->setTarget(0);
    }

    void paintEvent(QPaintEvent*) override
    {
        const TarlexTheme& theme = themeOf(this);
        const TarlexPalette& p = theme.palette();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Inset by one pixel, because the cursor's 2-pixel pen reaches one pixel to each side of
        // the path and would be cut off at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        QPainterPath shape;
        shape.addRoundedRect(box, 12, 12);
        if (m_look.selected) {
            painter.fillPath(shape, p.primary);
        } else if (m_hover->value() > 0 && isEnabled()) {
            // The animated value scales the alpha: halfway through the fade it is 0.06 x 0.5 =
            // 0.03.
            painter.fillPath(shape, withAlpha(p.foreground, 0.06 * m_hover->value()));
        }
        // Tested before today's border, so that today under the cursor gets the ring alone. A
        // selected day can show both its fill and the ring.
        if (m_look.cursor && m_calendar && m_calendar->hasFocus() && FocusHighlight::keyboardMode()) {
            painter.setPen(QPen(p.ring, 2));
            painter.drawPath(shape);
        } else if (m_look.today && !m_look.selected) {
            painter.setPen(QPen(p.border, 1));
            painter.drawPath(shape);
        }
        QColor color = m_look.selected ? p.primaryForeground : m_look.outside ? p.mutedForeground : p.foreground;
        // The selected cell keeps its full text colour even when it is disabled, as its primary
        // fill is not dimmed either.
        if (!isEnabled() && !m_look.selected) {
            color = withAlpha(color, 0.45);
        }
        TarlexTextStyle style = m_look.numeric ? theme.data().numeric : theme.text().bodyMedium;
        if (m_look.bold) {
            style = style.withWeight(700);
        }
        painter.setFont(style.font());
        painter.setPen(color);
        // The text has the width less 4 pixels on each side, the same 8 that the elision takes
        // off, so a month name too long for its column ends in an ellipsis.
        painter.drawText(rect().adjusted(4, 0, -4, 0), Qt::AlignCenter,
            QFontMetrics(style.font()).elidedText(text(), Qt::ElideRight, width() - 8));
    }

private:
    Look m_look;
    // A guarded pointer: it turns null when the calendar is destroyed, and the null test in
    // paintEvent() covers that.
    QPointer<const QWidget> m_calendar;
    MotionValue* m_hover = nullptr;
};

QToolButton* iconButton(char32_t icon, const QString& tip, const char* name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(iconText(icon));
    button->setFont(iconFont(20));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setMinimumSize(48, 48);
    // A click must leave the focus with the calendar, or the arrow keys would no longer reach its
    // keyPressEvent().
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(true);
    return button;
}

} // namespace

KCalendar::KCalendar(KCalendarOptions options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("KCalendar"));
    setFocusPolicy(Qt::StrongFocus);
    const QDate first = dateOf(m_options.month);
    const QDate today = dateOf(m_options.today);
    m_y = first.isValid() ? first.year() : today.year();
    m_m = first.isValid() ? first.month() : today.month();
    // Needs m_y and m_m set above, since clampToMonth() reads them. Without a selected day the
    // cursor takes today's day number within the month shown.
    m_cursor = m_options.selected ? *m_options.selected : clampToMonth(m_options.today);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // m_content stays for the calendar's whole life, while the m_body inside it is replaced at
    // each rebuild().
    m_content = new QWidget(this);
    column->addWidget(m_content);
    rebuild();
}

// Carries the day number into the shown month and cuts it to that month's length: with February
// 2023 shown, 2023-01-31 becomes 2023-02-28. A key that does not parse counts as day 1.
QString KCalendar::clampToMonth(const QString& key) const
{
    const QDate date = dateOf(key);
    const int day = date.isValid() ? date.day() : 1;
    return keyOf(QDate(m_y, m_m, std::min(day, date_segments::daysIn(m_m, m_y))));
}

// Both ends belong to the span, and an end that is not given leaves its side open.
bool KCalendar::withinDays(const QString& key) const
{
    // Day keys are zero-padded, so their text order is the order of the days.
    if (m_options.firstDay && QString::compare(key, *m_options.firstDay) < 0)
        return false;
    return !(m_options.lastDay && QString::compare(key, *m_options.lastDay) > 0);
}

// Adds the window of years to withinDays(). With maxYear 2030, the day 2031-01-01 appears in the
// last row of December 2030 but is disabled.
bool KCalendar::pickable(const QString& key) const
{
    const QDate date = dateOf(key);
    return date.isValid() && inBounds(date.year()) && withinDays(key);
}

// A month is offered when at least one of its days lies in the span, so its last day is held
// against firstDay and its first day against lastDay. With firstDay 2024-03-31, March 2024 is
// offered, while February is not, as 2024-02-29 comes before it.
bool KCalendar::monthOffered(int year, int month) const
{
    if (!inBounds(year))
        return false;
    const QString first = keyOf(QDate(year, month, 1));
    const QString last = keyOf(QDate(year, month, date_segments::daysIn(month, year)));
    if (m_options.firstDay && QString::compare(last, *m_options.firstDay) < 0)
        return false;
    return !(m_options.lastDay && QString::compare(first, *m_options.lastDay) > 0);
}

QStringList KCalendar::visibleDays() const
{
    const QDate first(m_y, m_m, 1);
    // dayOfWeek() is 1 for Monday, so this is the Monday on or before the first. May 2024 begins
    // on a Wednesday and goes back two days, to April 29.
    const QDate start = first.addDays(-(first.dayOfWeek() - 1));
    QStringList days;
    for (int i = 0; i < 42; ++i) {
        const QDate day = start.addDays(i);
        // A sixth week that would begin in the next month is left out, so the list holds 35 or 42
        // keys. A February of 28 days that begins on a Monday still gets five weeks.
        if (i == 35 && day.month() != m_m) {
            break;
        }
        days << keyOf(day);
    }
    return days;
}

void KCalendar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Month and weekday names, and which way the arrows point, are the language's.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange)
        rebuild();
}

void KCalendar::rebuild()
{
    const TarlexTheme& theme = themeOf(this);
    const TarlexPalette& p = theme.palette();
    const AppLocalizations texts = catalogueOf(this);
    QWidget* old = m_body;
    m_body = new QWidget(m_content);
    // The layout is made at the first call and kept; each later call puts its new body into the
    // same one.
    if (!m_content->layout()) {
        auto* layout = new QVBoxLayout(m_content);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    m_content->layout()->addWidget(m_body);
    // The old body may hold the very button whose click led here, so it is not simply deleted:
    // that would destroy the sender in the middle of its own signal.
    ui::retireWidget(old, ui::Retire::nameless);
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    auto* header = new QHBoxLayout;
    header->setSpacing(0);
    const bool days = m_view == View::days;
    // The neighbouring months may lie in another year: before January 2025 comes December 2024.
    const int prevYear = m_m == 1 ? m_y - 1 : m_y;
    const int nextYear = m_m == 12 ? m_y + 1 : m_y;
    // A right-to-left layout mirrors the header, so the two chevrons swap their glyphs, while
    // names and handlers stay with their buttons.
    m_prev = iconButton(rtl ? icons::chevronRight.codePoint : icons::chevronLeft.codePoint, texts.dateFieldPrevMonth(),
        "date-prev", m_body);
    // The arrows work in the day view alone and turn off at the edge of the span. shiftMonth()
    // makes the same test again, because PageUp and PageDown reach it without these buttons.
    m_prev->setEnabled(days && monthOffered(prevYear, m_m == 1 ? 12 : m_m - 1));
    connect(m_prev, &QAbstractButton::clicked, this, [this] { shiftMonth(-1); });
    m_next = iconButton(rtl ? icons::chevronLeft.codePoint : icons::chevronRight.codePoint, texts.dateFieldNextMonth(),
        "date-next", m_body);
    m_next->setEnabled(days && monthOffered(nextYear, m_m == 12 ? 1 : m_m + 1));
    connect(m_next, &QAbstractButton::clicked, this, [this] { shiftMonth(1); });
    auto picker = [&](const QString& label, View view, const char* name) {
        const bool open = m_view == view;
        auto* button = new QToolButton(m_body);
        button->setObjectName(QString::fromLatin1(name));
        button->setMinimumSize(48, 48);
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRaise(true);
        button->setText(
            label + QStringLiteral("  ") + iconText(open ? icons::chevronUp.codePoint : icons::chevronDown.codePoint));
        // Label and chevron are one text in one font, so the icon family has to stand behind the
        // text family for the chevron to be found.
        button->setFont(withIconGlyphs(theme.text().titleMedium.withWeight(600).font()));
        button->setStyleSheet(
            QStringLiteral("QToolButton { color: %1; border: none; border-radius: 6px; padding: 0 8px;"
                           " background: %2 }")
                .arg(p.foreground.name(), open ? p.muted.name() : QStringLiteral("transparent")));
        // Leaves out the chevron's character, which means nothing when read aloud.
        button->setAccessibleName(label);
        // `view` is captured by value, because the handler runs long after picker's own parameters
        // are gone. A click on the open picker returns to the days; a click on the other one
        // switches straight over.
        connect(button, &QAbstractButton::clicked, this, [this, view] { setView(m_view == view ? View::days : view); });
        return button;
    };
    m_pickMonth = picker(monthName(texts, m_m), View::months, "date-pick-month");
    m_pickYear = picker(QString::number(m_y), View::years, "date-pick-year");
    header->addWidget(m_prev);
    header->addStretch(1);
    header->addWidget(m_pickMonth);
    header->addWidget(m_pickYear);
    header->addStretch(1);
    header->addWidget(m_next);
    column->addLayout(header);
    column->addSpacing(8);
    // Both builders append to the layout of m_body, so this call has to stand after the header and
    // before the clear button.
    if (days) {
        buildDays();
    } else {
        buildGrid(m_view);
    }
    if (m_options.onClear) {
        column->addSpacing(8);
        auto* clear = new AppButton(
            { .label = texts.dateFieldClear(), .onPressed = m_options.onClear, .variant = AppButtonVariant::tertiary },
            m_body);
        clear->setObjectName(QStringLiteral("date-clear"));
        column->addWidget(clear, 0, Qt::AlignHCenter);
    }
}

void KCalendar::buildDays()
{
    const TarlexTheme& theme = themeOf(this);
    const AppLocalizations texts = catalogueOf(this);
    auto* grid = new QGridLayout;
    grid->setSpacing(2);
    for (int i = 0; i < 7; ++i) {
        // The columns begin with Monday, but weekdayLabel() counts from Sunday: column 0 asks for
        // 1, and column 6 for 7 % 7 = 0.
        auto* name = new QLabel(weekdayLabel(texts, (i + 1) % 7), m_body);
        name->setTextFormat(Qt::PlainText);
        name->setAlignment(Qt::AlignCenter);
        name->setFont(theme.text().labelSmall.font());
        QPalette palette = name->palette();
        palette.setColor(QPalette::WindowText, theme.palette().mutedForeground);
        name->setPalette(palette);
        grid->addWidget(name, 0, i);
    }
    // Row 1 holds no widget; it is a gap between the weekday names and the days, which is why the
    // days begin at row 2.
    grid->setRowMinimumHeight(1, 4);
    const QStringList keys = visibleDays();
    for (int i = 0; i < keys.size(); ++i) {
        const QString& key = keys[i];
        const QDate date = dateOf(key);
        const bool selected = m_options.selected && *m_options.selected == key;
        const bool today = key == m_options.today;
        auto* cell = new CalendarCell(QString::number(date.day()),
            { .selected = selected,
                .outside = date.month() != m_m,
                .today = today,
                .cursor = key == m_cursor,
                .bold = selected || today },
            this, m_body);
        cell->setObjectName(QStringLiteral("date-day-") + key);
        cell->setEnabled(pickable(key));
        // `key` refers into the local list, so the handler keeps its own copy. A click changes
        // neither the cursor nor the selected day: what follows is up to onPicked.
        connect(cell, &QAbstractButton::clicked, this, [this, key] {
            if (m_options.onPicked) {
                m_options.onPicked(key);
            }
        });
        // The key at index 10 goes to row 2 + 10 / 7 = 3 and column 10 % 7 = 3.
        grid->addWidget(cell, 2 + i / 7, i % 7);
    }
    // The cast relies on rebuild() having given m_body a QVBoxLayout before this runs.
    static_cast<QVBoxLayout*>(m_body->layout())->addLayout(grid);
}

void KCalendar::buildGrid(View view)
{
    const AppLocalizations texts = catalogueOf(this);
    const bool months = view == View::months;
    const int columns = months ? 3 : 4;
    auto* scroll = new QScrollArea(m_body);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // With cells of 48 and gaps of 2, the four rows of months take 198 pixels and need no
    // scrolling. Six rows take 298 and still fit, so the years scroll once there are more than 24.
    scroll->setMaximumHeight(312);
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* inner = new QWidget(scroll);
    auto* grid = new QGridLayout(inner);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    // Both end years count, hence the 1 added: 2023 to 2039 makes 17 cells.
    const int count = months ? 12 : m_options.maxYear - m_options.minYear + 1;
    for (int i = 0; i < count; ++i) {
        const int value = months ? i + 1 : m_options.minYear + i;
        const bool current = months ? value == m_m : value == m_y;
        auto* cell = new CalendarCell(months ? monthName(texts, value) : QString::number(value),
            { .selected = current, .numeric = !months }, this, inner);
        cell->setObjectName(
            (months ? QStringLiteral("date-month-") : QStringLiteral("date-year-")) + QString::number(value));
        cell->setEnabled(months ? monthOffered(m_y, value) : monthOffered(value, 1) || monthOffered(value, 12));
        connect(cell, &QAbstractButton::clicked, this, [this, months, value] {
            (months ? m_m : m_y) = value;
            // Clamped after the new month or year is stored: with the cursor on 2024-02-29,
            // choosing 2025 moves it to 2025-02-28.
            m_cursor = clampToMonth(m_cursor);
            m_view = View::days;
            rebuild();
        });
        grid->addWidget(cell, i / columns, i % columns);
    }
    // A short last row is filled with empty cells, so that the columns keep their width.
    for (int i = count; i % columns != 0; ++i) {
        // Seventeen years in four columns leave one cell in the last row, which gets three
        // fillers.
        auto* filler = new QWidget(inner);
        filler->setObjectName(QStringLiteral("date-grid-filler"));
        filler->setFixedHeight(48);
        grid->addWidget(filler, i / columns, i % columns);
    }
    // The scroll area takes ownership of the inner widget here; its layout must already be set by
    // then.
    scroll->setWidget(inner);
    static_cast<QVBoxLayout*>(m_body->layout())->addWidget(scroll);
}

void KCalendar::setView(View view)
{
    m_view = view;
    rebuild();
}

// A wrap sets the month to 1 or 12 outright and moves the year by one, so `delta` has to be 1 or
// -1.
void KCalendar::shiftMonth(int delta)
{
    int month = m_m + delta;
    int year = m_y;
    if (month > 12) {
        month = 1;
        ++year;
    } else if (month < 1) {
        month = 12;
        --year;
    }
    // Nothing is stored before this test, so a refused step leaves month, cursor and cells as they
    // were.
    if (!monthOffered(year, month)) {
        return;
    }
    m_y = year;
    m_m = month;
    // The earlier day number is not remembered: from January 31 a step leads to February 28 or 29,
    // and the next one to the same number in March.
    m_cursor = clampToMonth(m_cursor);
    rebuild();
}

// Crosses month and year ends and takes the shown month along: from 2024-12-30, seven days lead to
// 2025-01-06. A step that would leave the span is refused as a whole, not cut to the last allowed
// day.
void KCalendar::moveCursor(int days)
{
    const QDate next = dateOf(m_cursor).addDays(days);
    if (!inBounds(next.year()) || !withinDays(keyOf(next))) {
        return;
    }
    m_cursor = keyOf(next);
    m_y = next.year();
    m_m = next.month();
    rebuild();
}

void KCalendar::keyPressEvent(QKeyEvent* event)
{
    // The month and year grids draw no cursor, so there the keys go to the base class, which
    // leaves them for the parent widget.
    if (m_view != View::days) {
        QWidget::keyPressEvent(event);
        return;
    }
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    switch (event->key()) {
    case Qt::Key_Left:
        // The grid is mirrored in a right-to-left layout, so the left arrow then leads to the next
        // day.
        moveCursor(rtl ? 1 : -1);
        break;
    case Qt::Key_Right:
        moveCursor(rtl ? -1 : 1);
        break;
    case Qt::Key_Up:
        moveCursor(-7);
        break;
    case Qt::Key_Down:
        moveCursor(7);
        break;
    case Qt::Key_PageUp:
        shiftMonth(-1);
        break;
    case Qt::Key_PageDown:
        shiftMonth(1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // The cursor can stand outside the span, since clampToMonth() looks at the month's length
        // alone: with firstDay 2024-03-10, PageUp from 2024-04-05 sets it to 2024-03-05. So the
        // day is held against the span before it is handed out.
        if (m_options.onPicked && withinDays(m_cursor)) {
            m_options.onPicked(m_cursor);
        }
        break;
    default:
        // Returns without accepting the event, so that a key the calendar has no use for can still
        // act further up.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

// Only the cursor's outline depends on the focus: the cells repaint, nothing is rebuilt (a
// focus change may come while the window is being torn down).
void KCalendar::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // The search also finds the heading's buttons, which does no harm: update() merely schedules a
    // paint.
    for (QWidget* cell : findChildren<QAbstractButton*>()) {
        cell->update();
    }
}

void KCalendar::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    for (QWidget* cell : findChildren<QAbstractButton*>()) {
        cell->update();
    }
}

void KCalendar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Waits for the event loop, so the focus is taken once the showing is over. With `this` as the
    // context, the call is dropped if the calendar is destroyed first.
    QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
}

void showDateCalendar(QWidget* context, bool clearable, const QString& month, const std::optional<QString>& selected,
    const QString& today, std::function<void(std::optional<QString>)> done, const std::optional<QString>& firstDay,
    const std::optional<QString>& lastDay)
{
    // The window of years hangs on today: a day in 2024 gives 2023 to 2039.
    const int year = dateOf(today).year();
    AdaptiveSheetOptions options;
    options.title = catalogueOf(context).dateFieldChoose();
    options.maxWidth = 460;
    // Captures copies, so the builder does not depend on this function's reference parameters. The
    // two callbacks inside hold the sheet by reference and therefore need it to outlive the
    // calendar.
    options.builder = [=](QWidget& parent, AdaptiveSheet& sheet) -> QWidget* {
        KCalendarOptions calendar { .selected = selected,
            .month = month,
            .today = today,
            .minYear = year - 1,
            .maxYear = year + 15,
            .firstDay = firstDay,
            .lastDay = lastDay,
            .onPicked = [&sheet](const QString& key) { sheet.close(QVariant(key)); } };
        if (clearable) {
            // Clearing closes with an empty text and not without a value, so that the caller can
            // tell it from a dismissal.
            calendar.onClear = [&sheet] { sheet.close(QVariant(QString())); };
        }
        return new KCalendar(std::move(calendar), &parent);
    };
    // Shared because two places may need it: the sheet's callback, and the test below for when no
    // sheet opened. Moved into the callback alone, it would be out of reach here.
    auto finish = std::make_shared<std::function<void(std::optional<QString>)>>(std::move(done));
    AdaptiveSheet* sheet = showAdaptiveSheet(context, std::move(options), [finish](std::optional<QVariant> value) {
        if (*finish) {
            (*finish)(value ? std::optional<QString>(value->toString()) : std::nullopt);
        }
    });
    // Without a window to open in, the caller still hears that nothing was picked.
    if (!sheet && *finish) {
        (*finish)(std::nullopt);
    }
}

} // namespace tarlex::ui
