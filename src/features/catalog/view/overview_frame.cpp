/*
 * Draws a tappable block and the chevron that marks it as tappable. The action given at
 * construction decides focus, cursor, hover and hit testing alike, so a frame without one stays
 * inert. The size comes from the layout a caller installs in the frame. Colours are looked up on
 * every paint and none are kept here.
 */
#include "features/catalog/view/overview_frame.h"

#include "ui/controls/overview_icons.h"
#include "ui/fonts.h"
#include "ui/theme_scope.h"

#include <QLayout>
#include <QPainter>

namespace tarlex::catalog {

OverviewFrame::OverviewFrame(Look look, std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent)
    , m_look(look)
    , m_onTap(std::move(onTap))
{
    // The parameter has been moved from by now, so the tests here read m_onTap.
    setFocusPolicy(m_onTap ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(m_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setAttribute(Qt::WA_Hover, bool(m_onTap));
    // A button keeps its hinted height by default; tiles side by side share the taller one.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    if (m_onTap)
        connect(this, &QAbstractButton::clicked, this, [this] { m_onTap(); });
}

// Before a layout is installed the hint is an empty size, not Qt's invalid default of (-1, -1).
QSize OverviewFrame::sizeHint() const
{
    return layout() ? layout()->sizeHint() : QSize(0, 0);
}

QSize OverviewFrame::minimumSizeHint() const
{
    return layout() ? layout()->minimumSize() : QSize(0, 0);
}

bool OverviewFrame::hitButton(const QPoint& pos) const
{
    // Refusing the hit keeps a mouse press from pushing the button down when there is no action.
    return m_onTap && rect().contains(pos);
}

void OverviewFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ui::TarlexPalette& palette = ui::paletteOf(this);
    // Moving in by half a pixel keeps the one-pixel border inside the widget: at a width of 100
    // the box runs from 0.5 to 99.5.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool hovered = m_onTap && underMouse();
    if (m_look == Look::card) {
        painter.setPen(hasFocus() ? palette.ring : palette.border);
        painter.setBrush(hovered ? palette.muted : palette.card);
        painter.drawRoundedRect(box, 12, 12);
        return;
    }
    // A row at rest paints nothing, so its parent shows through.
    if (hovered || hasFocus()) {
        painter.setPen(hasFocus() ? QPen(palette.ring) : Qt::NoPen);
        painter.setBrush(palette.muted);
        painter.drawRoundedRect(box, 8, 8);
    }
}

namespace {

// Points to the reading end of the direction it stands in, read when it is drawn.
class ReadingEndChevron final : public QWidget {
public:
    explicit ReadingEndChevron(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("overview-chevron"));
        setFixedSize(18, 18);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(ui::paletteOf(this).mutedForeground);
        painter.setFont(ui::iconFont(18));
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        painter.drawText(rect(), Qt::AlignCenter,
            ui::iconText(rtl ? overview_icons::chevronLeft.codePoint : overview_icons::chevronRight.codePoint));
    }
};

} // namespace

QWidget* readingEndChevron(QWidget* parent)
{
    return new ReadingEndChevron(parent);
}

} // namespace tarlex::catalog
