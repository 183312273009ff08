#include "features/pos/face/pos_paint.h"

#include "ui/fonts.h"
#include "ui/responsive.h"
#include "ui/text_direction.h"
#include "ui/theme_scope.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace tarlex::pos {

namespace {

Qt::Alignment horizontalOf(Qt::Alignment align, Qt::LayoutDirection direction)
{
    const Qt::Alignment horizontal = QStyle::visualAlignment(direction, align & Qt::AlignHorizontal_Mask);
    return horizontal ? horizontal : ui::startAlignment(direction);
}

// `fits`: the caller knows that `text` in `shaped` fits `box` and needs no eliding, which
// would shape it once more.
void drawShapedLine(QPainter& painter, const QRectF& box, const QString& text, const QFont& shaped, const QColor& color,
    Qt::LayoutDirection direction, Qt::Alignment align, bool fits)
{
    const QString shown = fits ? text : QFontMetricsF(shaped).elidedText(text, Qt::ElideRight, box.width());
    painter.save();
    painter.setFont(shaped);
    painter.setPen(color);
    painter.setLayoutDirection(direction);
    // Aligned where the screen's language starts a line; read in the line's own direction
    // when it is wholly in the other script (an Arabic name on an English tile).
    const int read
        = ui::lineDirection(text, direction) == Qt::RightToLeft ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
    // Not cut at the line's box: the Arabic face reaches further below the baseline than the
    // line a Latin screen gives it, and a final ي lost its dots there.
    painter.drawText(box,
        int(horizontalOf(align, direction) | Qt::AlignAbsolute | Qt::AlignVCenter) | Qt::TextSingleLine
            | Qt::TextDontClip | read,
        shown);
    painter.restore();
}

} // namespace

QFont posFont(const QWidget* context, double size, int weight)
{
    return ui::themeOf(context).text().bodyMedium.withSize(size).withWeight(weight).font();
}

QFont posNumberFont(const QWidget* context, double size, int weight)
{
    return ui::tarlexOf(context).numeric.withSize(size).withWeight(weight).font();
}

double textWidth(const QFont& font, const QString& text)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

void drawLine(QPainter& painter, const QRectF& box, const QString& text, const QFont& font, const QColor& color,
    Qt::LayoutDirection direction, Qt::Alignment align)
{
    if (text.isEmpty() || box.width() <= 0)
        return;
    drawShapedLine(painter, box, text, ui::fontForText(font, text), color, direction, align, false);
}

double wrappedHeight(const QFont& font, const QString& text, double width, int lines, double lineHeight)
{
    if (text.isEmpty() || width <= 0)
        return 0;
    QTextLayout layout(text, ui::fontForText(font, text));
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int count = 0;
    while (count < lines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        ++count;
    }
    layout.endLayout();
    return count * lineHeight;
}

double drawWrapped(QPainter& painter, const QRectF& box, const QString& text, const QFont& font, const QColor& color,
    Qt::LayoutDirection direction, int lines, double lineHeight)
{
    if (text.isEmpty() || box.width() <= 0)
        return 0;
    // Lines break between words only; a word longer than the line is cut with an ellipsis
    // rather than split in the middle ("باراسيتامو / ل").
    const QFont shaped = ui::fontForText(font, text);
    QTextLayout layout(text, shaped);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    option.setTextDirection(ui::lineDirection(text, direction));
    layout.setTextOption(option);
    layout.beginLayout();
    struct Span {
        int start;
        int length;
        // Within the line's width as laid out: the line needs no eliding.
        bool fits;
    };
    std::vector<Span> spans;
    while (static_cast<int>(spans.size()) < lines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(box.width());
        spans.push_back({ line.textStart(), line.textLength(), line.naturalTextWidth() < box.width() - 0.5 });
    }
    layout.endLayout();
    const QFontMetricsF metrics(shaped);
    for (size_t i = 0; i < spans.size(); ++i) {
        const Span& span = spans[i];
        const bool last = i + 1 == spans.size();
        QString part = last ? text.mid(span.start) : text.mid(span.start, span.length);
        part = last ? part.simplified() : part.trimmed();
        // A line the layout found to fit, the last one holding the rest of the text, in the face
        // the layout measured it in, is drawn as it is: measuring it again for an ellipsis shapes
        // it twice more.
        const QFont partShaped = ui::fontForText(font, part);
        const bool fits = span.fits && (!last || span.start + span.length >= text.size()) && partShaped == shaped;
        if (!fits)
            part = metrics.elidedText(part, Qt::ElideRight, box.width());
        if (part.isEmpty())
            continue;
        drawShapedLine(painter, QRectF(box.left(), box.top() + double(i) * lineHeight, box.width(), lineHeight), part,
            partShaped, color, direction, Qt::AlignLeading, fits);
    }
    return static_cast<double>(spans.size()) * lineHeight;
}

void drawIcon(QPainter& painter, const QRectF& box, const ui::TarlexIcon& icon, double size, const QColor& color)
{
    painter.save();
    painter.setFont(ui::iconFont(static_cast<int>(std::lround(size))));
    painter.setPen(color);
    painter.drawText(box, Qt::AlignCenter, ui::iconText(icon.codePoint));
    painter.restore();
}

void drawFitted(QPainter& painter, const QRectF& box, const QString& text, const QFont& font, const QColor& color,
    Qt::Alignment align)
{
    if (text.isEmpty() || box.width() <= 0)
        return;
    const double natural = textWidth(font, text);
    const double scale = natural > box.width() ? box.width() / natural : 1.0;
    painter.save();
    painter.setPen(color);
    painter.setFont(scale < 1 ? ui::fittedFont(font, scale) : font);
    painter.drawText(box, static_cast<int>(align | Qt::AlignVCenter) | Qt::TextSingleLine, text);
    painter.restore();
}

} // namespace tarlex::pos
