/*
 * Covers the window with a scrim and a bottom panel, and reports its closing once. The extent
 * controller holds the panel's share of the height: drags, window resizes and setShare go into it,
 * and its changed signal leads to place, which sets the geometry. Its dismissed signal, a press on
 * the scrim and Escape end in dismiss; the destructor reports the closing if dismiss never ran.
 */
#include "features/pos/view/screen/pos_cart_sheet.h"

#include "ui/body_swap.h"
#include "ui/controls/notices.h"
#include "ui/controls/sheet_extent.h"
#include "ui/page_overlays.h"
#include "ui/theme_scope.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tarlex::pos {

namespace {

// The height left free above the panel; maxShare turns it into a share of the window.
constexpr double kCartSheetTopKeep = 96;
constexpr double kCartSheetRadius = 12;

// The panel: the palette's surface with rounded top corners.
class CartSheetPanel final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        QPainterPath path;
        // The path runs one pixel past the bottom edge, where the widget cuts it off, so
        // antialiasing leaves no soft line there.
        path.moveTo(r.left(), r.bottom() + 1);
        path.lineTo(r.left(), r.top() + kCartSheetRadius);
        path.quadTo(r.left(), r.top(), r.left() + kCartSheetRadius, r.top());
        path.lineTo(r.right() - kCartSheetRadius, r.top());
        path.quadTo(r.right(), r.top(), r.right(), r.top() + kCartSheetRadius);
        path.lineTo(r.right(), r.bottom() + 1);
        path.closeSubpath();
        painter.fillPath(path, ui::paletteOf(this).card);
    }
};

} // namespace

PosCartSheet::PosCartSheet(QWidget& window, Body body, std::function<void()> closed)
    : QWidget(&window)
    , m_window(&window)
    , m_closed(std::move(closed))
{
    setObjectName(QStringLiteral("pos-cart-sheet"));
    // Closed with the other overlays when the till locks.
    setProperty("tarlexOverlay", true);
    setFocusPolicy(Qt::StrongFocus);
    // Made before the body, which hands it to the cart's list.
    const double top = maxShare(window.height());
    // On a window 600 high the top share is 1 - 96 / 600 = 0.84, below kOpenShare, so the sheet
    // opens at 0.84.
    m_extent = new ui::SheetExtentController(kMinShare, top, std::min(kOpenShare, top), this);
    m_extent->setSpace(window.height());
    connect(m_extent, &ui::SheetExtentController::changed, this, [this] { place(); });
    connect(m_extent, &ui::SheetExtentController::dismissed, this, [this] { dismiss(); });
    m_panel = new CartSheetPanel(this);
    m_panel->setObjectName(QStringLiteral("pos-cart-sheet-panel"));
    auto* layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    if (body) {
        // The body function gets a sheet whose extent and panel exist but which has no geometry
        // yet and is not shown. It may return null, which leaves the panel empty.
        if (QWidget* content = body(*m_panel, *this))
            layout->addWidget(content);
    }
    m_panel->installEventFilter(this);
    new ui::NoticeAnchor(*m_panel, true);
    window.installEventFilter(this);
    setGeometry(window.rect());
    show();
    raise();
    place();
    ui::raiseNoticeLayer(window);
    ui::NoticeAnchor::relayout();
    setFocus(Qt::OtherFocusReason);
}

PosCartSheet::~PosCartSheet()
{
    if (!m_done) {
        // Removed without dismiss (the window went): whoever waits still hears of it.
        m_done = true;
        if (m_closed)
            m_closed();
    }
}

double PosCartSheet::maxShare(double space)
{
    // A height that is zero, negative or not finite cannot be divided by, so the whole of it is
    // allowed.
    if (!std::isfinite(space) || space <= 0)
        return 1.0;
    // 1000 high gives 0.904. 150 high gives 0.36, raised to 0.5, which keeps the upper limit above
    // kMinShare.
    return std::clamp(1.0 - kCartSheetTopKeep / space, 0.5, 1.0);
}

double PosCartSheet::share() const
{
    return m_extent->extent();
}

void PosCartSheet::setShare(double share)
{
    m_extent->setExtent(share);
}

void PosCartSheet::place()
{
    if (!m_window)
        return;
    setGeometry(m_window->rect());
    // Pulled below its least height the sheet keeps that height and moves down with the pointer.
    const int height = static_cast<int>(std::lround(m_extent->extent() * m_window->height()));
    const int pulled = static_cast<int>(std::lround(m_extent->pulled()));
    // At a share of 0.5 in a window 800 high the panel is 400 high with its top at 400; pulled by
    // 30, it is still 400 high with its top at 430.
    m_panel->setGeometry(0, m_window->height() - height + pulled, m_window->width(), height);
    ui::NoticeAnchor::relayout();
}

void PosCartSheet::dismiss()
{
    if (m_done)
        return;
    // Set before the callback, so that a dismiss from inside it, or the destructor later, does not
    // report the closing again.
    m_done = true;
    // Taken into a local, so that nothing of the sheet is needed once it has been retired.
    std::function<void()> closed = std::move(m_closed);
    ui::retireWidget(this);
    ui::NoticeAnchor::relayout();
    if (closed)
        closed();
}

bool PosCartSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Resize) {
        // A new window height changes both the pixels a share stands for and the largest share
        // allowed, so both are set again.
        m_extent->setSpace(m_window->height());
        m_extent->setRange(kMinShare, maxShare(m_window->height()));
    } else if (watched == m_panel) {
        // Presses that no control inside took (the handle, the header's free space, the empty
        // cart) drag the sheet itself.
        auto* mouse = dynamic_cast<QMouseEvent*>(event);
        // The 0 is never handed on, since the branches below test mouse first.
        const quint64 time = mouse ? mouse->timestamp() : 0;
        if (mouse && event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            // Global positions, because the panel moves under the pointer during the drag and
            // local ones would shift with it.
            m_extent->beginDrag(mouse->globalPosition().y(), time);
            return true;
        }
        if (mouse && event->type() == QEvent::MouseMove && m_extent->dragging()) {
            m_extent->dragTo(mouse->globalPosition().y(), time);
            return true;
        }
        if (mouse && event->type() == QEvent::MouseButtonRelease && m_extent->dragging()) {
            m_extent->dragTo(mouse->globalPosition().y(), time);
            // May dismiss the sheet, which then goes at the end of this turn.
            m_extent->endDrag(time);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PosCartSheet::mousePressEvent(QMouseEvent* event)
{
    // A tap on the scrim, beside the panel.
    if (!m_panel->geometry().contains(event->position().toPoint())) {
        dismiss();
        return;
    }
    QWidget::mousePressEvent(event);
}

void PosCartSheet::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PosCartSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor scrim(Qt::black);
    scrim.setAlphaF(0.32);
    painter.fillRect(rect(), scrim);
}

PosCartSheet* showPosCartSheet(QWidget* context, PosCartSheet::Body body, std::function<void()> closed)
{
    QWidget* window = context ? context->window() : nullptr;
    if (!window)
        return nullptr;
    // The sheet is a child of the window, not of context, so it can cover the whole window;
    // ownOverlay gets context and the way to dismiss the sheet.
    auto* sheet = new PosCartSheet(*window, std::move(body), std::move(closed));
    ui::ownOverlay(*sheet, context, [sheet] { sheet->dismiss(); });
    return sheet;
}

} // namespace tarlex::pos
