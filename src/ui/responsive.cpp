/*
 * Chooses layouts by width and places widgets by size, reading direction and page change.
 * ResponsiveBuilder makes its content inside its resize event, so it stays empty until the first
 * one arrives; layOutBeforeShowing delivers that event early, before the widget is shown.
 * ContentWidth caps its child's width and reports size hints under the same cap, so that parent
 * layouts reserve what the child will really get. animatePageIn builds on fadeOpacity and moves
 * the page along with the fade.
 */
#include "ui/responsive.h"

#include "ui/motion.h"

#include <QCoreApplication>
#include <QEasingCurve>
#include <QLayout>
#include <QResizeEvent>
#include <QStyle>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace tarlex::ui {

FormFactor formFactorOf(double width)
{
    // NaN fails both comparisons below and would end as expanded anyway; the test states that
    // outright. The limits belong to the wider class: 599.5 is compact, 600 medium and 1024
    // expanded.
    if (std::isnan(width)) {
        return FormFactor::expanded;
    }
    if (width < 600) {
        return FormFactor::compact;
    }
    if (width < 1024) {
        return FormFactor::medium;
    }
    return FormFactor::expanded;
}

FormFactor windowFormFactor(const QWidget* context)
{
    // The top-level window's width counts, not the widget's own: a panel 300 wide in a window of
    // 1200 gets expanded.
    return context != nullptr ? formFactorOf(context->window()->width()) : FormFactor::expanded;
}

ResponsiveBuilder::ResponsiveBuilder(Builder builder, QWidget* parent)
    : QWidget(parent)
    , m_builder(std::move(builder))
{
}

void ResponsiveBuilder::resizeEvent(QResizeEvent* event)
{
    const FormFactor next = formFactorOf(event->size().width());
    // m_formFactor starts as expanded, so without m_built a first width of 1200 would look
    // unchanged and nothing would be built. Going from 700 to 900 keeps the content and its state;
    // going from 700 to 1100 replaces it.
    if (!m_built || next != m_formFactor) {
        rebuild(next);
    }
    if (m_content != nullptr) {
        m_content->setGeometry(rect());
    }
}

void ResponsiveBuilder::rebuild(FormFactor formFactor)
{
    m_built = true;
    m_formFactor = formFactor;
    // The old content is freed at once with whatever was typed or selected in it, so pointers into
    // it must not be kept across a resize.
    delete m_content;
    m_content = m_builder ? m_builder(*this, formFactor) : nullptr;
    if (m_content != nullptr) {
        m_content->setParent(this);
        m_content->setGeometry(rect());
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        m_content->show();
    }
}

ContentWidth::ContentWidth(int maxWidth, Qt::Alignment alignment, QWidget* child, QWidget* parent)
    : QWidget(parent)
    , m_maxWidth(maxWidth)
    , m_alignment(alignment)
    , m_child(child)
{
    if (m_child != nullptr) {
        m_child->setParent(this);
    }
}

QSize ContentWidth::sizeHint() const
{
    if (m_child == nullptr) {
        return {};
    }
    const QSize hint = m_child->sizeHint();
    return { std::min(hint.width(), m_maxWidth), hint.height() };
}

QSize ContentWidth::minimumSizeHint() const
{
    if (m_child == nullptr) {
        return {};
    }
    const QSize hint = m_child->minimumSizeHint();
    return { std::min(hint.width(), m_maxWidth), hint.height() };
}

bool ContentWidth::hasHeightForWidth() const
{
    return m_child != nullptr && m_child->hasHeightForWidth();
}

int ContentWidth::heightForWidth(int width) const
{
    // Asks for the height at the width the child will really have: offered 1000 with a maximum of
    // 600, the child answers for 600.
    return m_child != nullptr ? m_child->heightForWidth(std::min(width, m_maxWidth)) : 0;
}

void ContentWidth::resizeEvent(QResizeEvent*)
{
    if (m_child == nullptr) {
        return;
    }
    const int width = std::min(this->width(), m_maxWidth);
    // Only a vertical alignment lets the child be shorter than the space; otherwise it fills the
    // full height. Centred both ways in 1000 by 500, with a maximum of 600 and a child 300 high at
    // that width, it lands at x 200, y 100.
    const int height
        = m_alignment & Qt::AlignVertical_Mask && !(m_alignment & Qt::AlignJustify) && m_child->hasHeightForWidth()
        ? std::min(this->height(), m_child->heightForWidth(width))
        : this->height();
    const Qt::Alignment horizontal = QStyle::visualAlignment(layoutDirection(), m_alignment);
    int x = 0;
    if (horizontal & Qt::AlignHCenter) {
        x = (this->width() - width) / 2;
    } else if (horizontal & Qt::AlignRight) {
        x = this->width() - width;
    }
    int y = 0;
    if (m_alignment & Qt::AlignVCenter) {
        y = (this->height() - height) / 2;
    } else if (m_alignment & Qt::AlignBottom) {
        y = this->height() - height;
    }
    m_child->setGeometry(x, y, width, height);
}

void startAtParentSize(QWidget& widget)
{
    if (const QWidget* parent = widget.parentWidget())
        widget.resize(parent->contentsRect().size());
}

void layOutBeforeShowing(QWidget& widget)
{
    // As a first show does it, but before any content is made inside: styles first (they
    // change sizes), then each widget's resize and its layout, parents before children.
    widget.ensurePolished();
    if (widget.testAttribute(Qt::WA_PendingResizeEvent)) {
        // Cleared before sending, so that the later show does not deliver the same resize again.
        // The invalid old size marks it as the first one.
        widget.setAttribute(Qt::WA_PendingResizeEvent, false);
        QResizeEvent resized(widget.size(), QSize());
        QCoreApplication::sendEvent(&widget, &resized);
    }
    if (QLayout* layout = widget.layout())
        layout->activate();
    // The children are read after the resize, so content that a ResponsiveBuilder has just made is
    // laid out too. Child windows are skipped, as they do not take their place from this layout.
    for (QObject* child : widget.children()) {
        auto* part = qobject_cast<QWidget*>(child);
        if (part && !part->isWindow())
            layOutBeforeShowing(*part);
    }
}

QMargins directionalMargins(Qt::LayoutDirection direction, int start, int top, int end, int bottom)
{
    // QMargins takes left first: a start of 16 and an end of 8 become left 8 and right 16 in a
    // right-to-left layout.
    return direction == Qt::RightToLeft ? QMargins(end, top, start, bottom) : QMargins(start, top, end, bottom);
}

Qt::Alignment startAlignment(Qt::LayoutDirection direction)
{
    return (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
}

Qt::Alignment endAlignment(Qt::LayoutDirection direction)
{
    return (direction == Qt::RightToLeft ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute;
}

SystemBarStyle systemBarStyleFor(const TarlexPalette& palette, bool till)
{
    const bool light = palette.isLight();
    // Either the argument or the palette's surface is enough to turn contrast enforcement off.
    const bool tillMode = till || palette.surface == TarlexSurface::pos;
    return SystemBarStyle {
        .statusBarColor = QColor(0, 0, 0, 0),
        .statusBarLightBrightness = light,
        .statusBarDarkIcons = light,
        .navigationBarColor = palette.background,
        .navigationDividerColor = QColor(0, 0, 0, 0),
        .navigationBarDarkIcons = light,
        .navigationBarContrastEnforced = !tillMode,
    };
}

void animatePageIn(QWidget& page)
{
    const std::chrono::milliseconds duration = motion(&page, std::chrono::milliseconds(kPageTransitionMs));
    if (duration.count() == 0) {
        page.setGraphicsEffect(nullptr);
        return;
    }
    const QPoint rest = page.pos();
    const int offset = static_cast<int>(std::lround(page.height() * 0.02));
    // The animation is already running when fadeOpacity returns it, so the page is put at its
    // starting offset by hand first. A page 800 high starts 16 pixels low and is 8 pixels low at
    // an eased value of 0.5.
    page.move(rest.x(), rest.y() + offset);
    QVariantAnimation* animation = fadeOpacity(page, 0, 1, duration, QEasingCurve::OutCubic, FadeEnd::drop);
    QWidget* target = &page;
    // The page is the context, so these connections end with it. The pointer is not null here,
    // because a zero duration has already returned above.
    QObject::connect(animation, &QVariantAnimation::valueChanged, target, [target, rest, offset](const QVariant& v) {
        target->move(rest.x(), rest.y() + static_cast<int>(std::lround((1 - v.toDouble()) * offset)));
    });
    QObject::connect(animation, &QVariantAnimation::finished, target, [target, rest] { target->move(rest); });
}

} // namespace tarlex::ui
