#pragma once

// The frame of the floor plan: the header with the title, the occupancy and the open total,
// the ways to the till, the reservations and into arranging (and, while arranging, the area
// menu and "Done"); the row of area tabs; the popup menu both share; and the two empty views.

#include "data/repositories/floor_plan_models.h"
#include "data/repositories/table_models.h"

#include <QPushButton>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QMenu;

namespace tarlex::app_state {
class Router;
}

namespace tarlex::tables_screens {

struct PlanMenuItem {
    char32_t icon;
    QString label;
    std::function<void()> action;
};

// The "More" icon button and its menu; entry i runs the action of item i.
class PlanMoreMenu final : public QPushButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlanMoreMenu)

public:
    PlanMoreMenu(std::vector<PlanMenuItem> items, QWidget* parent);
    QMenu* menu() const { return m_menu; }
    QSize sizeHint() const override { return { 48, 48 }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QMenu* m_menu;
};

struct PlanFigures {
    int64_t free = 0;
    int64_t occupied = 0;
    // The bills in the store's currency; a bill in another counts as occupied only.
    int64_t openTotal = 0;
    friend bool operator==(const PlanFigures&, const PlanFigures&) = default;
};
PlanFigures planFigures(const std::vector<PlanArea>& areas, const OpenTables& open, const QString& storeCurrency);

struct PlanHeaderInput {
    bool editing = false;
    bool mayEdit = false;
    std::vector<PlanArea> areas;
    OpenTables open;
    QString storeCurrency = QStringLiteral("IQD");
    bool reservationsOn = false;
    bool compact = false;
    std::function<void()> onArrange;
    std::function<void()> onDone;
    // The area menu's new, rename and remove actions; shown only in edit mode.
    std::optional<std::vector<PlanMenuItem>> areaMenu;
};

QWidget* makePlanHeader(const PlanHeaderInput& input, app_state::Router* router, QWidget* parent);
// The tabs of every area: "area-tab-<id>" with its name and its count of open tables.
QWidget* makeAreaTabs(const std::vector<PlanArea>& areas, const OpenTables& open, const QString& activeId,
    std::function<void(const QString&)> onSelect, QWidget* parent);
// The plan without any area: with `onCreate` the way to the first area, else the way to the till.
QWidget* makeEmptyPlan(std::function<void()> onCreate, app_state::Router* router, QWidget* parent);
// An area without tables, to a member who may arrange: the text and "New table".
QWidget* makeAreaEmpty(std::function<void()> onNewTable, QWidget* parent);

void goTill(app_state::Router* router);
void goReservations(app_state::Router* router);

} // namespace tarlex::tables_screens
