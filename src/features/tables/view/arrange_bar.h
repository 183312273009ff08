#pragma once

// The tool bar under the plan while it is arranged: with nothing selected the tools that add
// a table or a fixture; with a table selected those that make it smaller or bigger, turn it,
// switch its shape, edit or remove it; with a fixture those that resize, turn or remove it.
// Every tool calls one of the screen's actions, which write and report.

#include "data/repositories/floor_plan_models.h"
#include "features/tables/state/plan_math.h"

#include <QPushButton>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QMenu;

namespace tarlex::tables_screens {

struct ArrangeBarActions {
    std::function<void()> onAddTable;
    std::function<void(const QString& kindKey)> onAddFixture;
    std::function<void()> onDeselect;
    std::function<void(const PlanSelection&, const tables::PlanRect&, std::optional<int64_t> rotation)> onMove;
    std::function<void(const QString& tableId, const QString& shapeKey)> onShape;
    std::function<void(const QString& tableId)> onEditTable;
    std::function<void(const QString& tableId, const QString& name)> onDeleteTable;
    std::function<void(const QString& fixtureId)> onRemoveFixture;
};

// A square outlined icon button whose text is its tooltip and its accessible name.
class PlanTool final : public QPushButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlanTool)

public:
    PlanTool(char32_t icon, const QString& label, std::function<void()> onPressed, bool danger, QWidget* parent);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char32_t m_icon;
    bool m_danger;
};

class ArrangeBar final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ArrangeBar)

public:
    explicit ArrangeBar(ArrangeBarActions actions, QWidget* parent = nullptr);

    void setInput(const PlanArea& area, const std::optional<PlanSelection>& selection);
    // Which row shows: "add", "table" or "fixture".
    QString mode() const { return m_mode; }
    QMenu* fixtureMenu() const { return m_menu; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void clearRow();
    void addTools();
    void tableTools(const RestaurantTableRow& table);
    void fixtureTools(const AreaFixtureRow& fixture);
    void caption(const QString& text);
    PlanTool* tool(char32_t icon, const QString& label, std::function<void()> onPressed, bool danger = false);

    ArrangeBarActions m_actions;
    QWidget* m_row = nullptr;
    QHBoxLayout* m_rowLayout = nullptr;
    QMenu* m_menu = nullptr;
    QString m_mode;
    // The width of the tools that add, which a selection's caption keeps free of other tools.
    int m_addSpan = 0;
};

} // namespace tarlex::tables_screens
