#pragma once

// The display elements of the reservation calendar: the header with period navigation and the
// month/week/day switch, the month grid and week strip of day cells, the day panel with the
// day's reservation cards, and the cards' status actions. All but the card are stateless; the
// card changes a booking's status through the reservation changes.

#include "core/restaurant/reservation_calendar.h"
#include "data/repositories/reservation_models.h"

#include <QPushButton>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::tables_screens {

struct DayInfo {
    QString dayKey;
    int64_t count = 0;
    bool isToday = false;
    bool isSelected = false;
    bool outside = false;
    friend bool operator==(const DayInfo&, const DayInfo&) = default;
};

struct CalendarHeaderInput {
    QString title;
    reservation_calendar::CalendarView view = reservation_calendar::CalendarView::month;
    std::function<void(reservation_calendar::CalendarView)> onView;
    std::function<void()> onPrev;
    std::function<void()> onNext;
    std::function<void()> onToday;
    bool isToday = false;
};
QWidget* makeCalendarHeader(const CalendarHeaderInput& input, QWidget* parent);

class DayCell final : public QPushButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DayCell)

public:
    DayCell(DayInfo info, std::optional<QString> caption, std::function<void()> onTap, QWidget* parent);
    const DayInfo& info() const { return m_info; }
    // The day of the month shown.
    int dayNumber() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DayInfo m_info;
    std::optional<QString> m_caption;
};

QWidget* makeMonthGrid(
    const std::vector<std::vector<DayInfo>>& weeks, std::function<void(const QString&)> onDay, QWidget* parent);
QWidget* makeWeekStrip(const std::vector<DayInfo>& days, std::function<void(const QString&)> onDay, QWidget* parent);

// "reservation-<id>": the time, the guest, the table and the status actions of an open booking.
class ReservationCard final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReservationCard)

public:
    ReservationCard(
        state::ProviderContainer& container, ReservationView view, std::optional<QString> timeZone, QWidget* parent);
    const ReservationView& view() const { return m_view; }
    bool open() const;
    // The status change of the action buttons; no confirmation.
    void setStatus(const QString& statusKey);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    state::ProviderContainer& m_container;
    ReservationView m_view;
};

QWidget* makeDayPanel(state::ProviderContainer& container, const QString& dayKey, bool isToday,
    const std::optional<QString>& timeZone, const std::vector<ReservationView>& reservations, QWidget* empty,
    QWidget* parent);

} // namespace tarlex::tables_screens
