/*
 * Lays out a label and its value by hand, without a QLayout, and paints identifiers shrunk to the
 * width they get. One arranging routine both measures and places: heightForWidth() runs it dry to
 * answer the parent's layout, and resizeEvent() runs it again to set the geometry, so the two
 * agree for a given width. The constructor picks one of three value widgets and fixes fonts and
 * colours from the parent's theme. Copying reads the options, not the widget on screen.
 */
#include "ui/settings/info_row.h"

#include "ui/catalogue.h"
#include "ui/controls/ltr_text.h"
#include "ui/controls/notices.h"
#include "ui/fonts.h"
#include "ui/responsive.h"
#include "ui/settings/settings_accessible.h"
#include "ui/settings/settings_icons.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace tarlex::ui {

namespace info_row_detail {

int heightOf(QWidget* widget, int width)
{
    // A wrapping QLabel grows as it gets narrower, so it must be asked for its height at this
    // width. FittedText keeps one line and answers with its hint.
    return widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
}

} // namespace info_row_detail

FittedText::FittedText(QString text, QFont font, QColor color, QWidget* parent)
    : QWidget(parent)
    , m_text(std::move(text))
    , m_font(std::move(font))
    , m_color(std::move(color))
{
    // Ignored lets a layout give less than the natural width, which scale() makes up for by
    // shrinking the text.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

// A text 300 wide in a widget of 240 gives 0.8; in a widget of 400 the result stays at 1, so text
// is never enlarged.
double FittedText::scale() const
{
    const double natural = QFontMetricsF(m_font).horizontalAdvance(m_text);
    // An empty text has no advance and a widget may still have no width: this avoids dividing by
    // zero and a factor of zero.
    if (natural <= 0 || width() <= 0) {
        return 1;
    }
    return std::min(1.0, width() / natural);
}

QSize FittedText::sizeHint() const
{
    const QFontMetricsF metrics(m_font);
    // Rounded up so that a fractional advance still fits: 100.3 asks for 101, where scale()
    // remains 1.
    return { static_cast<int>(std::ceil(metrics.horizontalAdvance(m_text))),
        static_cast<int>(std::ceil(metrics.height())) };
}

QSize FittedText::minimumSizeHint() const
{
    return { 0, sizeHint().height() };
}

void FittedText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const double factor = scale();
    const QFontMetricsF metrics(m_font);
    // The size the text takes on screen, needed to place it in widget pixels before the painter is
    // scaled.
    const double textWidth = metrics.horizontalAdvance(m_text) * factor;
    const double textHeight = metrics.height() * factor;
    // Aligned to the start of the surrounding direction, whatever the text's own.
    const double x = layoutDirection() == Qt::RightToLeft ? width() - textWidth : 0;
    const double y = (height() - textHeight) / 2;
    // Translating before scaling keeps x and y in widget pixels; in the other order they would be
    // multiplied by the factor too.
    painter.translate(x, y);
    painter.scale(factor, factor);
    painter.setFont(m_font);
    painter.setPen(m_color);
    // Keeps the punctuation and digits of an identifier from being reordered in a right-to-left
    // interface.
    painter.setLayoutDirection(Qt::LeftToRight);
    // The point is the baseline, so the ascent puts the top of the line at the translated origin.
    painter.drawText(QPointF(0, metrics.ascent()), m_text);
}

InfoRow::InfoRow(InfoRowOptions options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    installSettingsAccessibility();
    setObjectName(QStringLiteral("info-row"));
    const TarlexTheme& theme = themeOf(parent);
    const TarlexPalette& p = theme.palette();
    m_label = plainTextLabel(m_options.label, theme.text().bodySmall.withColor(p.mutedForeground), this);
    m_label->setObjectName(QStringLiteral("info-row-label"));
    m_label->setWordWrap(true);
    m_label->setAlignment(startAlignment(layoutDirection()) | Qt::AlignVCenter);

    const TarlexTextStyle valueStyle = m_options.muted
        ? theme.text().bodyLarge.withColor(p.mutedForeground).withWeight(400)
        : theme.text().bodyLarge.withColor(p.foreground).withWeight(500);
    if (m_options.code) {
        const TarlexTextStyle mono = tarlexMonoStyle(valueStyle).withSize(15);
        m_value = new FittedText(m_options.value, mono.font(), mono.color, this);
    } else if (m_options.ltr) {
        auto* text = new LtrText(m_options.value, { .style = valueStyle }, this);
        text->setWordWrap(true);
        m_value = text;
    } else {
        auto* text = plainTextLabel(m_options.value, valueStyle, this);
        text->setWordWrap(true);
        text->setAlignment(startAlignment(layoutDirection()) | Qt::AlignVCenter);
        m_value = text;
    }
    m_value->setObjectName(QStringLiteral("info-row-value"));

    if (m_options.copyable) {
        m_copy = new QToolButton(this);
        m_copy->setObjectName(QStringLiteral("info-row-copy"));
        m_copy->setText(iconText(icons::copy.codePoint));
        m_copy->setFont(iconFont(18));
        m_copy->setAutoRaise(true);
        m_copy->setFixedSize(40, 40);
        m_copy->setToolTip(catalogueOf(this).commonCopy());
        // The button shows nothing but a glyph, so assistive technologies need a name in words.
        m_copy->setAccessibleName(m_copy->toolTip());
        QPalette palette = m_copy->palette();
        palette.setColor(QPalette::ButtonText, p.mutedForeground);
        m_copy->setPalette(palette);
        connect(m_copy, &QToolButton::clicked, this, [this] { copy(); });
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

// Takes the whole value from the options, so it does not matter how the text was shrunk or
// wrapped.
void InfoRow::copy()
{
    QGuiApplication::clipboard()->setText(m_options.value);
    // The write is done when setText returns; a row taken off the screen meanwhile says nothing.
    if (isVisible()) {
        showNotice(this, catalogueOf(this).commonCopied(), NoticeKind::success);
    }
}

// Returns the row's height at `width` and moves the children only when `apply` is set. Positions
// are worked out as if left to right, and `place` mirrors them.
int InfoRow::arrange(int width, bool apply)
{
    using info_row_detail::heightOf;
    // The button's width of 40 and a gap of 4 are kept free in both arrangements.
    const int copyWidth = m_copy != nullptr ? m_copy->width() + 4 : 0;
    const int room = std::max(0, width - copyWidth);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    auto place = [&](QWidget* w, int x, int y, int wd, int ht) {
        if (apply) {
            // In a row 600 wide, a label at x 0 with width 216 lands at 384 when mirrored.
            w->setGeometry(rtl ? width - x - wd : x, y, wd, ht);
        }
    };
    int contentHeight = 0;
    if (width >= kSideBySideWidth) {
        const int labelWidth = static_cast<int>(std::lround(width * 0.36));
        // At width 600 with a copy button, room is 556, the label gets 216 and the value 328. The
        // value ends at 556 and the button starts at 560.
        const int valueWidth = std::max(0, room - labelWidth - 12);
        const int labelHeight = heightOf(m_label, labelWidth);
        const int valueHeight = heightOf(m_value, valueWidth);
        contentHeight = std::max(labelHeight, valueHeight);
        const int total = std::max(kMinHeight, contentHeight + 8);
        // Each is centred on its own: with heights 20 and 48 the total is 56, so the label starts
        // at 18 and the value at 4.
        place(m_label, 0, (total - labelHeight) / 2, labelWidth, labelHeight);
        place(m_value, labelWidth + 12, (total - valueHeight) / 2, valueWidth, valueHeight);
    } else {
        const int labelHeight = heightOf(m_label, room);
        const int valueHeight = heightOf(m_value, room);
        contentHeight = labelHeight + 2 + valueHeight;
        const int total = std::max(kMinHeight, contentHeight + 8);
        // Label and value are centred as one block: heights 16 and 22 make 40 with the gap, the
        // total is 48 and the block starts at 4.
        const int top = (total - contentHeight) / 2;
        place(m_label, 0, top, room, labelHeight);
        place(m_value, 0, top + labelHeight + 2, room, valueHeight);
    }
    // Must stay the same formula as in both branches, or the button would be centred on another
    // height than the texts.
    const int total = std::max(kMinHeight, contentHeight + 8);
    if (m_copy != nullptr) {
        place(m_copy, width - m_copy->width(), (total - m_copy->height()) / 2, m_copy->width(), m_copy->height());
    }
    return total;
}

QSize InfoRow::sizeHint() const
{
    return { kSideBySideWidth, heightForWidth(kSideBySideWidth) };
}

QSize InfoRow::minimumSizeHint() const
{
    return { 120, kMinHeight };
}

int InfoRow::heightForWidth(int width) const
{
    // Casting const away is sound because a dry run only measures and sets no geometry.
    return const_cast<InfoRow*>(this)->arrange(width, false);
}

void InfoRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The children are in no layout, so they get their places here.
    arrange(width(), true);
}

} // namespace tarlex::ui
