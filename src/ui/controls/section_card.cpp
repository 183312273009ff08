/*
 * Places an optional header and one child by hand, without a QLayout, inside a rounded background.
 * A single pass, arrange, does both the measuring and the placing: heightForWidth runs it without
 * moving children, while a resize or a layout request runs it to set their geometry. The size
 * hints find a width first and then take their height from that same pass, so measured and placed
 * heights follow one set of rules.
 */
#include "ui/controls/section_card.h"

#include "ui/fonts.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace tarlex::ui {

namespace {

// The room wins over both hints: with a size hint of 80, a minimum of 100 and a room of 90, the
// result is 90.
int widthFor(QWidget* w, int room)
{
    return std::min(room, std::max(w->sizeHint().width(), w->minimumSizeHint().width()));
}

int heightFor(QWidget* w, int width)
{
    return w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
}

} // namespace

SectionCard::SectionCard(SectionCardOptions options, QWidget* child, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_child(child)
{
    const TarlexTheme& theme = themeOf(parent);
    const TarlexPalette& p = theme.palette();
    m_headerShown = !m_options.title.isEmpty() || m_options.trailing;
    // The icon and subtitle labels are created inside this branch, so given alone, without a title
    // or trailing element, they show nothing.
    if (m_headerShown) {
        if (m_options.icon) {
            m_icon
                = plainTextLabel(iconText(*m_options.icon), theme.text().bodyMedium.withColor(p.mutedForeground), this);
            m_icon->setFont(iconFont(20));
            m_icon->setFixedSize(20, 20);
            m_icon->setAlignment(Qt::AlignCenter);
        }
        if (!m_options.title.isEmpty()) {
            m_title = plainTextLabel(m_options.title, theme.text().titleMedium.withColor(p.foreground), this);
            m_title->setObjectName(QStringLiteral("section-title"));
        }
        if (!m_options.subtitle.isEmpty()) {
            m_subtitle = plainTextLabel(m_options.subtitle, theme.text().bodySmall.withColor(p.mutedForeground), this);
            m_subtitle->setWordWrap(true);
        }
        if (m_options.trailing) {
            // The card becomes the Qt parent and so deletes the element with itself.
            m_options.trailing->setParent(this);
        }
    }
    if (m_child) {
        m_child->setParent(this);
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

// The local y is the running top edge: each part is placed at it and then adds its height, so the
// final value plus the bottom padding is the card's height.
int SectionCard::arrange(int width, bool apply)
{
    const QMargins& pad = m_options.padding;
    const int inner = std::max(0, width - pad.left() - pad.right());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Positions are given left to right from the inner edge and mirrored here. In a card 300 wide
    // with padding 16, an icon at x 0 and 20 wide starts at 16, or at 264 right to left. The
    // bounding height is just a large number, as mirroring changes x alone.
    auto place = [&](QWidget* w, int x, int y, int wd, int ht) {
        if (apply && w) {
            w->setGeometry(
                QStyle::visualRect(layoutDirection(), QRect(0, 0, width, 1 << 20), QRect(pad.left() + x, y, wd, ht)));
        }
    };
    Q_UNUSED(rtl);
    int y = pad.top();
    if (m_headerShown) {
        const int iconWidth = m_icon ? 28 : 0;
        QWidget* trailing = m_options.trailing;
        const int trailingWidth = trailing ? widthFor(trailing, inner) : 0;
        const int titleNatural = m_title ? m_title->sizeHint().width() : 0;
        // With 268 inside, an icon and a title of 150, a trailing width of 80 needs 28 + 150 + 8 +
        // 80 = 266 and stays on the line; a width of 90 needs 276 and wraps.
        m_wrapped = trailing && iconWidth + titleNatural + 8 + trailingWidth > inner;
        const int titleRoom = std::max(0, (trailing && !m_wrapped ? inner - trailingWidth - 8 : inner) - iconWidth);
        const int titleHeight = m_title ? m_title->sizeHint().height() : 0;
        const int trailingHeight = trailing ? trailing->sizeHint().height() : 0;
        // A wrapped trailing element has a row of its own, so its height must not stretch the
        // title's row.
        const int rowHeight = m_wrapped || !trailing ? std::max(titleHeight, m_icon ? 20 : 0)
                                                     : std::max({ titleHeight, trailingHeight, m_icon ? 20 : 0 });
        if (m_icon) {
            place(m_icon, 0, y + (rowHeight - 20) / 2, 20, 20);
        }
        if (m_title) {
            place(
                m_title, iconWidth, y + (rowHeight - titleHeight) / 2, std::min(titleRoom, titleNatural), titleHeight);
        }
        if (trailing && !m_wrapped) {
            place(trailing, inner - trailingWidth, y + (rowHeight - trailingHeight) / 2, trailingWidth, trailingHeight);
        }
        y += rowHeight;
        if (trailing && m_wrapped) {
            y += 4;
            place(trailing, 0, y, trailingWidth, trailingHeight);
            y += trailingHeight;
        }
        // The subtitle starts under the title, past the icon's 28, and its height depends on that
        // narrower width because it wraps.
        if (m_subtitle) {
            const int indent = m_icon ? 28 : 0;
            const int h = m_subtitle->heightForWidth(inner - indent);
            place(m_subtitle, indent, y, inner - indent, h);
            y += h;
        }
        y += 12;
    }
    if (m_child) {
        const int h = heightFor(m_child, inner);
        place(m_child, 0, y, inner, h);
        y += h;
    }
    return y + pad.bottom();
}

// Asks for the width that keeps the title and trailing element on one line; the subtitle is not
// counted since it can wrap.
QSize SectionCard::sizeHint() const
{
    const QMargins& pad = m_options.padding;
    int width = m_child ? m_child->sizeHint().width() : 0;
    if (m_title) {
        width = std::max(width,
            m_title->sizeHint().width() + (m_icon ? 28 : 0)
                + (m_options.trailing ? m_options.trailing->sizeHint().width() + 8 : 0));
    }
    width += pad.left() + pad.right();
    return { width, heightForWidth(width) };
}

// The header does not widen the minimum, as arrange can wrap the trailing element and cut the
// title to its room.
QSize SectionCard::minimumSizeHint() const
{
    const QMargins& pad = m_options.padding;
    const int width = (m_child ? m_child->minimumSizeHint().width() : 0) + pad.left() + pad.right();
    return { width, heightForWidth(std::max(width, 1)) };
}

int SectionCard::heightForWidth(int width) const
{
    // The cast serves the shared pass; with apply false no child is moved.
    return const_cast<SectionCard*>(this)->arrange(width, false);
}

void SectionCard::resizeEvent(QResizeEvent*)
{
    arrange(width(), true);
}

bool SectionCard::event(QEvent* event)
{
    // A child whose hints change posts this request. No layout object handles it here, so the card
    // tells its own parent and places its children again, which matters when its size stays the
    // same and no resize follows.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        arrange(width(), true);
    }
    return QWidget::event(event);
}

void SectionCard::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the card is not a tap.
    if (m_options.onTap && rect().contains(event->position().toPoint())) {
        m_options.onTap();
    }
    QWidget::mouseReleaseEvent(event);
}

void SectionCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(shape, paletteOf(this).card);
}

} // namespace tarlex::ui
