#pragma once

// One service area of the floor plan, drawn to scale on a surface of our own: its fixtures,
// then its tables, each at its place on the 1000 x 1000 plan. In view mode a tap on a table
// asks to open it; in edit mode the grid shows, any piece can be dragged, and a dropped piece
// shows at once where the repository will store it until the stored plan catches up. The
// plan is laid out left to right in every language; only the texts in the pieces follow the
// screen's direction.

#include "data/repositories/floor_plan_models.h"
#include "data/repositories/table_models.h"
#include "features/tables/state/plan_math.h"

#include <QDateTime>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>

class QScrollArea;

namespace tarlex::tables_screens {

class TableTile;
class FixturePiece;
class PlanPiece;
class PlanSurface;

struct PlanCanvasInput {
    PlanArea area;
    OpenTables openBills;
    std::map<QString, ReservationRow> reservations;
    QDateTime now;
    bool editing = false;
    std::optional<PlanSelection> selection;
    std::optional<QString> timeZone;
};

class PlanCanvas final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlanCanvas)

public:
    explicit PlanCanvas(QWidget* parent = nullptr);
    ~PlanCanvas() override;

    // View mode: the table tapped.
    std::function<void(const RestaurantTableRow&)> onOpenTable;
    // Edit mode: the piece a drag began on (every drag), or none for a tap on the empty surface.
    std::function<void(const std::optional<PlanSelection>&)> onSelect;
    // Edit mode: the piece dropped 5 pixels or more away, at the unsnapped rectangle.
    std::function<void(const PlanSelection&, const tables::PlanRect&)> onMove;

    void setInput(PlanCanvasInput input);
    const PlanCanvasInput& input() const { return m_input; }
    // Shown in the middle of an area without tables and fixtures; the canvas owns it.
    void setEmptyView(QWidget* view);
    // The minute tick: the tiles' times move on, nothing else is built again.
    void setNow(const QDateTime& now);

    QWidget* surface() const;
    QSizeF surfaceSize() const;
    TableTile* tile(const QString& tableId) const;
    FixturePiece* fixturePiece(const QString& fixtureId) const;
    const std::map<QString, tables::PlanRect>& pendingRects() const { return m_pending; }
    std::optional<QString> draggingId() const { return m_draggingId; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class PlanSurface;
    void rebuildPieces();
    void placeAll();
    void place(PlanPiece& piece);
    std::optional<tables::PlanRect> storedRect(const PlanSelection& selection) const;
    tables::PlanRect shownRect(const PlanSelection& selection) const;
    void wire(PlanPiece& piece);
    void press(const PlanSelection& selection, const QPointF& global);
    void drag(const QPointF& global);
    void release(const QPointF& global);
    void cancelDrag();
    void surfaceTapped();

    PlanCanvasInput m_input;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_holder = nullptr;
    PlanSurface* m_surface = nullptr;
    QPointer<QWidget> m_empty;
    std::vector<PlanPiece*> m_pieces;
    std::map<QString, tables::PlanRect> m_pending;

    std::optional<QString> m_draggingId;
    std::optional<PlanSelection> m_dragSelection;
    tables::PlanRect m_dragFrom;
    QPointF m_pressAt;
    QPointF m_dragOffset;
    bool m_rebuildAfterDrag = false;
    bool m_placing = false;
};

} // namespace tarlex::tables_screens
