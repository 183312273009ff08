#pragma once

// "/tables/reservations": the store's booking calendar (month, week or one day) whose days
// carry their number of reservations, and the list of the chosen day with each booking's
// status actions. A search field and a filter bar narrow what is counted and listed.

#include "core/restaurant/reservation_calendar.h"
#include "data/repositories/reservation_models.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace tarlex::state {
class ProviderContainer;
}
namespace tarlex::app_state {
class Router;
}
namespace tarlex::ui {
class ProviderSubscriber;
class SearchField;
}

namespace tarlex::tables_screens {

class ReservationsScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReservationsScreen)

public:
    ReservationsScreen(state::ProviderContainer& container, app_state::Router* router, QWidget* parent = nullptr);

    reservation_calendar::CalendarView view() const { return m_view; }
    QString day() const;
    QString today() const;
    const reservation_calendar::CalendarFilter& filter() const { return m_filter; }
    // The day's reservations that pass the filter, as listed.
    std::vector<ReservationView> dayList() const;

    void setView(reservation_calendar::CalendarView view);
    void chooseDay(const std::optional<QString>& day);
    void step(int64_t steps);
    void setFilter(const reservation_calendar::CalendarFilter& filter);
    void resetFilter();
    void create(const QString& dayKey, const std::optional<QString>& tableId);
    void rebuild();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The width of the page's content, inside its margins.
    int contentWidth() const;
    bool wide() const;
    std::optional<QString> zone() const;
    void follow();
    std::vector<ReservationView> filtered() const;
    QWidget* filterBar(QWidget& parent);
    QWidget* calendar(QWidget& parent, const std::vector<ReservationView>& shown);
    QWidget* dayPanel(QWidget& parent, const std::vector<ReservationView>& shown);

    state::ProviderContainer& m_container;
    QPointer<app_state::Router> m_router;
    reservation_calendar::CalendarView m_view = reservation_calendar::CalendarView::month;
    std::optional<QString> m_day;
    reservation_calendar::CalendarFilter m_filter;
    std::vector<ReservationView> m_last;
    std::optional<std::pair<QString, QString>> m_followed;
    ui::ProviderSubscriber* m_subscriber = nullptr;
    ui::ProviderSubscriber* m_range = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_top = nullptr;
    ui::SearchField* m_search = nullptr;
    QWidget* m_filters = nullptr;
    QScrollArea* m_scroll = nullptr;
    bool m_builtWide = false;
    bool m_builtWideFilters = true;
};

} // namespace tarlex::tables_screens
