#include "features/tables/view/plan_canvas.h"

#include "core/restaurant/floor_plan.h"
#include "features/tables/view/plan_tiles.h"
#include "ui/body_swap.h"
#include "ui/tarlex_palette.h"
#include "ui/theme_scope.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

namespace tarlex::tables_screens {

// The area's surface: its rounded ground, the grid while arranging, and the pieces on top.
class PlanSurface final : public QWidget {
public:
    explicit PlanSurface(PlanCanvas& canvas, QWidget* parent)
        : QWidget(parent)
        , m_canvas(canvas)
    {
        setObjectName(QStringLiteral("plan-surface"));
        setLayoutDirection(Qt::LeftToRight);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ui::TarlexPalette& palette = ui::themeOf(this).palette();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath ground;
        ground.addRoundedRect(area, 12, 12);
        p.setPen(QPen(palette.border, 1));
        p.setBrush(palette.tint(palette.muted, 0.5));
        p.drawPath(ground);
        if (!m_canvas.m_input.editing)
            return;
        p.setClipPath(ground);
        p.setPen(QPen(ui::withAlpha(palette.foreground, 0.07), 1));
        for (int i = 1; i < 20; ++i) {
            const double x = std::round(width() * i / 20.0) + 0.5;
            const double y = std::round(height() * i / 20.0) + 0.5;
            p.drawLine(QPointF(x, 0), QPointF(x, height()));
            p.drawLine(QPointF(0, y), QPointF(width(), y));
        }
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            m_canvas.surfaceTapped();
    }

private:
    PlanCanvas& m_canvas;
};

PlanCanvas::PlanCanvas(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("plan-canvas"));
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("plan-scroll-x"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setLayoutDirection(Qt::LeftToRight);
    m_holder = new QWidget(m_scroll);
    m_holder->setObjectName(QStringLiteral("plan-scroll-y"));
    m_holder->setLayoutDirection(Qt::LeftToRight);
    m_surface = new PlanSurface(*this, m_holder);
    m_scroll->setWidget(m_holder);
    // The surface follows the room the scroll view has: its viewport takes its final size only
    // once it is shown, after the canvas itself was laid out.
    m_scroll->viewport()->installEventFilter(this);
}

bool PlanCanvas::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize && !m_draggingId && !m_placing)
        placeAll();
    return QWidget::eventFilter(watched, event);
}

PlanCanvas::~PlanCanvas() = default;

QWidget* PlanCanvas::surface() const
{
    return m_surface;
}

QSizeF PlanCanvas::surfaceSize() const
{
    return QSizeF(m_surface->size());
}

TableTile* PlanCanvas::tile(const QString& tableId) const
{
    for (PlanPiece* piece : m_pieces) {
        if (!piece->selection().isFixture && piece->selection().id == tableId)
            return static_cast<TableTile*>(piece);
    }
    return nullptr;
}

FixturePiece* PlanCanvas::fixturePiece(const QString& fixtureId) const
{
    for (PlanPiece* piece : m_pieces) {
        if (piece->selection().isFixture && piece->selection().id == fixtureId)
            return static_cast<FixturePiece*>(piece);
    }
    return nullptr;
}

void PlanCanvas::setEmptyView(QWidget* view)
{
    if (m_empty)
        m_empty->deleteLater();
    m_empty = view;
    if (view)
        view->setParent(m_surface);
    rebuildPieces();
}

std::optional<tables::PlanRect> PlanCanvas::storedRect(const PlanSelection& selection) const
{
    if (!selection.isFixture) {
        for (const RestaurantTableRow& t : m_input.area.tables) {
            if (t.id == selection.id)
                return tables::PlanRect { static_cast<double>(t.x), static_cast<double>(t.y), t.w, t.h };
        }
        return std::nullopt;
    }
    for (const AreaFixtureRow& f : m_input.area.fixtures) {
        if (f.id == selection.id)
            return tables::PlanRect { static_cast<double>(f.x), static_cast<double>(f.y), f.w, f.h };
    }
    return std::nullopt;
}

tables::PlanRect PlanCanvas::shownRect(const PlanSelection& selection) const
{
    const auto pending = m_pending.find(selection.id);
    if (pending != m_pending.end())
        return pending->second;
    return storedRect(selection).value_or(tables::PlanRect {});
}

void PlanCanvas::setInput(PlanCanvasInput input)
{
    if (input.area.area.id != m_input.area.area.id)
        m_pending.clear();
    m_input = std::move(input);
    // A pending place goes once the stored plan shows it, or with its piece.
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        std::optional<tables::PlanRect> stored = storedRect(PlanSelection { false, it->first });
        if (!stored)
            stored = storedRect(PlanSelection { true, it->first });
        if (!stored || *stored == it->second)
            it = m_pending.erase(it);
        else
            ++it;
    }
    if (m_draggingId) {
        // The piece under the pointer stays until the drag ends.
        m_rebuildAfterDrag = true;
        m_surface->update();
        return;
    }
    rebuildPieces();
}

void PlanCanvas::setNow(const QDateTime& now)
{
    m_input.now = now;
    for (PlanPiece* piece : m_pieces) {
        if (!piece->selection().isFixture)
            static_cast<TableTile*>(piece)->setNow(now);
    }
}

void PlanCanvas::rebuildPieces()
{
    m_rebuildAfterDrag = false;
    for (PlanPiece* piece : m_pieces) {
        ui::retireWidget(piece);
    }
    m_pieces.clear();
    const PlanArea& area = m_input.area;
    const Qt::LayoutDirection ambient = layoutDirection();
    for (const AreaFixtureRow& fixture : area.fixtures) {
        const PlanSelection selection { true, fixture.id };
        auto* piece = new FixturePiece(fixture, m_input.editing && m_input.selection == selection, m_surface);
        piece->setTextDirection(ambient);
        // In view mode a fixture lets the pointer through to what lies below.
        piece->setAttribute(Qt::WA_TransparentForMouseEvents, !m_input.editing);
        wire(*piece);
        m_pieces.push_back(piece);
    }
    const QString nowIso = m_input.now.toUTC().toString(Qt::ISODateWithMs);
    for (const RestaurantTableRow& table : area.tables) {
        TableTileData data;
        data.table = table;
        data.bill = openBillOf(m_input.openBills, table.id);
        tables::TableInfo info { table.id, table.name, table.seats, table.areaId, std::nullopt };
        if (data.bill)
            info.openBill = data.bill->toDomain();
        data.view = tables::viewTable(info, nowIso);
        const auto reservation = m_input.reservations.find(table.id);
        if (reservation != m_input.reservations.end())
            data.reservation = reservation->second;
        data.timeZone = m_input.timeZone;
        data.now = m_input.now;
        data.selected = m_input.editing && m_input.selection == PlanSelection { false, table.id };
        auto* tile = new TableTile(std::move(data), m_surface);
        tile->setTextDirection(ambient);
        if (!m_input.editing)
            tile->setAccessibleDescription(QString());
        wire(*tile);
        m_pieces.push_back(tile);
    }
    if (m_empty) {
        m_empty->setVisible(area.tables.empty() && area.fixtures.empty());
        m_empty->raise();
    }
    placeAll();
    for (PlanPiece* piece : m_pieces)
        piece->show();
    m_surface->update();
}

void PlanCanvas::wire(PlanPiece& piece)
{
    const PlanSelection selection = piece.selection();
    PlanPieceInput input;
    input.press = [this, selection](const QPointF& global) { press(selection, global); };
    input.move = [this](const QPointF& global) { drag(global); };
    input.release = [this](const QPointF& global) { release(global); };
    input.cancel = [this] { cancelDrag(); };
    piece.setInput(std::move(input));
}

void PlanCanvas::placeAll()
{
    // Sizing the holder may show or hide a scroll bar, which resizes the viewport again.
    const QScopedValueRollback placing(m_placing, true);
    const QSize viewport = m_scroll->viewport()->size();
    const QSizeF surface = surfaceSizeFor(
        viewport.width(), viewport.height(), planRatio(m_input.area.area.aspectW, m_input.area.area.aspectH));
    const int sw = static_cast<int>(std::round(surface.width()));
    const int sh = static_cast<int>(std::round(surface.height()));
    m_holder->resize(std::max(viewport.width(), sw), std::max(viewport.height(), sh + 4));
    m_surface->setGeometry((m_holder->width() - sw) / 2, 4, sw, sh);
    for (PlanPiece* piece : m_pieces)
        place(*piece);
    if (m_empty) {
        const QSize hint = m_empty->sizeHint().boundedTo(m_surface->size());
        m_empty->setGeometry((sw - hint.width()) / 2, (sh - hint.height()) / 2, hint.width(), hint.height());
    }
}

void PlanCanvas::place(PlanPiece& piece)
{
    const PlanSelection& selection = piece.selection();
    int64_t rotation = 0;
    if (selection.isFixture) {
        for (const AreaFixtureRow& f : m_input.area.fixtures) {
            if (f.id == selection.id)
                rotation = f.rotation;
        }
    } else {
        for (const RestaurantTableRow& t : m_input.area.tables) {
            if (t.id == selection.id)
                rotation = t.rotation;
        }
    }
    QRectF pixels = turnedRect(planPixels(shownRect(selection), QSizeF(m_surface->size())), rotation);
    if (m_draggingId == selection.id && m_dragSelection == selection)
        pixels.translate(m_dragOffset);
    piece.setGeometry(pixels.toRect());
}

void PlanCanvas::press(const PlanSelection& selection, const QPointF& global)
{
    m_pressAt = global;
    m_dragOffset = QPointF();
    m_dragSelection = selection;
    if (!m_input.editing)
        return;
    m_draggingId = selection.id;
    m_dragFrom = shownRect(selection);
    for (PlanPiece* piece : m_pieces) {
        if (piece->selection() == selection)
            piece->raise();
    }
}

void PlanCanvas::drag(const QPointF& global)
{
    if (!m_draggingId || !m_dragSelection)
        return;
    m_dragOffset = global - m_pressAt;
    for (PlanPiece* piece : m_pieces) {
        if (piece->selection() == *m_dragSelection)
            place(*piece);
    }
}

void PlanCanvas::release(const QPointF& global)
{
    if (!m_dragSelection)
        return;
    const PlanSelection selection = *m_dragSelection;
    m_dragSelection.reset();
    if (!m_input.editing || !m_draggingId) {
        m_draggingId.reset();
        // A tap on a table opens it; a press that slid off the tile does not.
        if (!selection.isFixture && onOpenTable) {
            for (PlanPiece* piece : m_pieces) {
                if (piece->selection() == selection && piece->rect().contains(piece->mapFromGlobal(global).toPoint())) {
                    for (const RestaurantTableRow& t : m_input.area.tables) {
                        if (t.id == selection.id) {
                            const RestaurantTableRow row = t;
                            onOpenTable(row);
                            return;
                        }
                    }
                }
            }
        }
        return;
    }
    const QPointF offset = global - m_pressAt;
    const tables::PlanRect from = m_dragFrom;
    m_draggingId.reset();
    m_dragOffset = QPointF();
    QPointer<PlanCanvas> alive(this);
    if (onSelect)
        onSelect(selection);
    if (!alive)
        return;
    if (std::hypot(offset.x(), offset.y()) < kPlanMoveThreshold) {
        if (m_rebuildAfterDrag)
            rebuildPieces();
        else
            placeAll();
        return;
    }
    const tables::PlanRect moved = movedRect(from, offset.x(), offset.y(), QSizeF(m_surface->size()));
    m_pending[selection.id] = predictedRect(moved, selection.isFixture);
    if (m_rebuildAfterDrag)
        rebuildPieces();
    else
        placeAll();
    if (onMove)
        onMove(selection, moved);
}

void PlanCanvas::cancelDrag()
{
    m_draggingId.reset();
    m_dragSelection.reset();
    m_dragOffset = QPointF();
    if (m_rebuildAfterDrag)
        rebuildPieces();
    else
        placeAll();
}

void PlanCanvas::surfaceTapped()
{
    if (m_input.editing && m_input.selection && onSelect)
        onSelect(std::nullopt);
}

void PlanCanvas::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_scroll->setGeometry(rect());
    placeAll();
}

void PlanCanvas::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        for (PlanPiece* piece : m_pieces)
            piece->setTextDirection(layoutDirection());
    }
}

} // namespace tarlex::tables_screens
