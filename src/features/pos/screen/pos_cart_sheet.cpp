/*
 * Covers the window with a scrim widget whose panel holds the body at the bottom edge. The height
 * is kept as a share of the window's height: opening, dragging and window resizes all lead to
 * place(), which turns the share into pixels. Taps beside the panel and Escape go through
 * dismiss(), while the destructor covers a sheet deleted without it; m_done is what keeps the
 * closed callback from running in both.
 */
#include "features/pos/screen/pos_cart_sheet.h"

#include "ui/controls/notices.h"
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

// Height left free above the sheet at its largest, as far as the lower bound of one half in
// maxShare allows: in a window 160 high the sheet may still take 80, so only 80 stay free.
constexpr double kCartSheetTopKeep = 96;
constexpr double kCartSheetRadius = 12;
// The top strip of the panel that drags the sheet.
constexpr int kCartSheetGrip = 28;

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
    m_panel = new CartSheetPanel(this);
    m_panel->setObjectName(QStringLiteral("pos-cart-sheet-panel"));
    auto* layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    if (body) {
        if (QWidget* content = body(*m_panel, *this))
            layout->addWidget(content);
    }
    m_panel->installEventFilter(this);
    new ui::NoticeAnchor(*m_panel, true);
    // No layout of the window sizes the sheet, so it watches the window's resize events and
    // follows them itself.
    window.installEventFilter(this);
    // A window 800 high opens the sheet at 0.88, the limit from maxShare; from 960 up it opens at
    // 0.9.
    m_share = std::min(kOpenShare, maxShare(window.height()));
    setGeometry(window.rect());
    show();
    raise();
    place();
    ui::raiseNoticeLayer(window);
    ui::NoticeAnchor::relayout();
    // Key events go to the focused widget, so Escape reaches keyPressEvent without a click first.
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
    // A height that is zero, negative or not finite gives no usable quotient and sets no limit.
    if (!std::isfinite(space) || space <= 0)
        return 1.0;
    // Height 800 gives 1 - 96 / 800 = 0.88; height 120 gives 0.2, which is raised to 0.5.
    return std::clamp(1.0 - kCartSheetTopKeep / space, 0.5, 1.0);
}

void PosCartSheet::setShare(double share)
{
    const double top = m_window ? maxShare(m_window->height()) : 1.0;
    // std::clamp needs a lower bound no greater than the upper one, which the inner max ensures.
    m_share = std::clamp(share, kMinShare, std::max(kMinShare, top));
    place();
}

void PosCartSheet::place()
{
    if (!m_window)
        return;
    setGeometry(m_window->rect());
    // Share 0.88 of 800 gives a panel 704 high whose top edge lies at 96.
    const int height = static_cast<int>(std::lround(m_share * m_window->height()));
    m_panel->setGeometry(0, m_window->height() - height, m_window->width(), height);
    ui::NoticeAnchor::relayout();
}

void PosCartSheet::dismiss()
{
    if (m_done)
        return;
    m_done = true;
    hide();
    // Moved to a local, so the member is empty before the callback runs; a nested dismiss()
    // returns at m_done.
    std::function<void()> closed = std::move(m_closed);
    // Deferred, because dismiss() is called from the sheet's own event handlers, which still use
    // the object when it returns.
    deleteLater();
    ui::NoticeAnchor::relayout();
    if (closed)
        closed();
}

bool PosCartSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Resize) {
        // Applies the limit of the new height to the current share. A share cut for a small window
        // does not grow back: 0.9 at 960 becomes 0.8 at 480 and stays 0.8 at 960.
        setShare(m_share);
    } else if (watched == m_panel) {
        auto* mouse = dynamic_cast<QMouseEvent*>(event);
        if (mouse && event->type() == QEvent::MouseButtonPress && mouse->position().y() <= kCartSheetGrip) {
            // Global coordinates, because the panel's top edge moves during the drag and local
            // ones would move with it.
            m_dragStartY = mouse->globalPosition().y();
            m_dragStartShare = m_share;
            return true;
        }
        if (mouse && event->type() == QEvent::MouseMove && m_dragStartY >= 0 && m_window && m_window->height() > 0) {
            // Measured from the start of the drag, not from the last move, so clamped moves add up
            // no error. In a window 800 high, 80 downwards takes 0.1 off the share.
            setShare(m_dragStartShare + (m_dragStartY - mouse->globalPosition().y()) / m_window->height());
            return true;
        }
        if (mouse && event->type() == QEvent::MouseButtonRelease && m_dragStartY >= 0) {
            m_dragStartY = -1;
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

// The window owns the sheet, and the sheet deletes itself after dismiss(), so a caller that keeps
// the pointer must expect it to end.
PosCartSheet* showPosCartSheet(QWidget* context, PosCartSheet::Body body, std::function<void()> closed)
{
    QWidget* window = context ? context->window() : nullptr;
    if (!window)
        return nullptr;
    return new PosCartSheet(*window, std::move(body), std::move(closed));
}

} // namespace tarlex::pos
