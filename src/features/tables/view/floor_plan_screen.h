#pragma once

// "/tables": the restaurant's floor plan one service area at a time, each table with its
// state, open bill and next reservation of the day. A tap on a table opens its summary, from
// which service goes on at the till. Members who may change the store's settings arrange the
// plan here: areas, tables and fixtures. While shown, the screen holds a claim on the sync
// service's fast polling so that bills opened on other devices appear quickly.

#include "data/repositories/floor_plan_models.h"
#include "features/tables/flow/plan_changes.h"
#include "features/tables/state/plan_math.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <map>
#include <optional>

class QTimer;
class QVBoxLayout;

namespace tarlex {
class FastTablePoll;
}
namespace tarlex::state {
class ProviderContainer;
}
namespace tarlex::app_state {
class Router;
}
namespace tarlex::ui {
class ProviderSubscriber;
}

namespace tarlex::tables_screens {

class PlanCanvas;
class ArrangeBar;

class FloorPlanScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FloorPlanScreen)

public:
    FloorPlanScreen(state::ProviderContainer& container, app_state::Router* router, QWidget* parent = nullptr);
    ~FloorPlanScreen() override;

    bool editing() const;
    const std::optional<PlanSelection>& selection() const { return m_selection; }
    std::optional<PlanArea> activeArea() const;
    PlanCanvas* canvas() const { return m_canvas; }
    ArrangeBar* arrangeBar() const { return m_bar; }
    FastTablePoll* fastPoll() const { return m_poll; }
    const QDateTime& now() const { return m_now; }

    // The minute tick: the clock read again and the tiles' times moved on.
    void tick();
    void rebuild();

    // The edit actions, as the header, the canvas and the arrange bar run them.
    void arrange();
    void done();
    void selectArea(const QString& areaId);
    void select(const std::optional<PlanSelection>& selection);
    void newArea();
    void renameArea(const PlanArea& area);
    void deleteArea(const PlanArea& area);
    void newTable(const PlanArea& area);
    void editTable(const QString& tableId);
    void deleteTable(const QString& tableId, const QString& name);
    void newFixture(const PlanArea& area, const QString& kindKey);
    void removeFixture(const QString& fixtureId);
    void setShape(const QString& tableId, const QString& shapeKey);
    void move(const PlanSelection& selection, const tables::PlanRect& rect, std::optional<int64_t> rotation);
    void openTable(const RestaurantTableRow& table, const PlanArea& area);

private:
    bool mayEdit() const;
    std::vector<PlanArea> areas() const;
    void toast(const QString& message, ui::NoticeKind kind = ui::NoticeKind::warning);
    std::map<QString, ReservationRow> reservations() const;
    void feedCanvas();
    QString areaName(const PlanArea& area) const;

    state::ProviderContainer& m_container;
    QPointer<app_state::Router> m_router;
    PlanChanges m_changes;
    std::optional<QString> m_selectedArea;
    bool m_editing = false;
    std::optional<PlanSelection> m_selection;
    QDateTime m_now;
    QTimer* m_timer = nullptr;
    FastTablePoll* m_poll = nullptr;
    ui::ProviderSubscriber* m_subscriber = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_header = nullptr;
    QWidget* m_body = nullptr;
    PlanCanvas* m_canvas = nullptr;
    ArrangeBar* m_bar = nullptr;
    QWidget* m_tabs = nullptr;
    std::map<QString, ReservationRow> m_shownReservations;
};

} // namespace tarlex::tables_screens
