/*
 * Draws single lines, wrapped text, icons and shrunk-to-fit text with a QPainter, and measures
 * text for the same purpose. drawWrapped finds the line breaks and hands each line to drawLine,
 * which picks the font, elides and aligns; wrappedHeight counts lines with the same font choice
 * and wrap mode, so room can be reserved before drawing. Painter state is saved and restored
 * around each piece drawn, so font, pen and direction do not leak into later drawing. The text
 * functions draw nothing for an empty text or a box without width.
 */
#include "ui/pos/pos_paint.h"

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

// Reads left and right as start and end: AlignLeft under a right-to-left direction comes back as
// the right side. AlignAbsolute is part of the horizontal mask, so a side already marked absolute
// is not mirrored. Without a horizontal flag the result is the start side.
Qt::Alignment horizontalOf(Qt::Alignment align, Qt::LayoutDirection direction)
{
    const Qt::Alignment horizontal = QStyle::visualAlignment(direction, align & Qt::AlignHorizontal_Mask);
    return horizontal ? horizontal : ui::startAlignment(direction);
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

// Measures with the font exactly as given, while drawLine first passes its font through
// fontForText; the two widths agree only where that leaves the font unchanged.
double textWidth(const QFont& font, const QString& text)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

void drawLine(QPainter& painter, const QRectF& box, const QString& text, const QFont& font, const QColor& color,
    Qt::LayoutDirection direction, Qt::Alignment align)
{
    if (text.isEmpty() || box.width() <= 0)
        return;
    // The font is settled before measuring, so that the ellipsis is placed by the same metrics the
    // text is drawn with.
    const QFont shaped = ui::fontForText(font, text);
    const QFontMetricsF metrics(shaped);
    const QString shown = metrics.elidedText(text, Qt::ElideRight, box.width());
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
        // The width decides how much text this line takes, so it must be set before the next
        // createLine, which goes on from where this line ends.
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
    std::vector<std::pair<int, int>> spans;
    // The cast keeps the comparison signed, so a line count of zero or less gives no spans, draws
    // nothing and returns 0.
    while (static_cast<int>(spans.size()) < lines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(box.width());
        spans.emplace_back(line.textStart(), line.textLength());
    }
    layout.endLayout();
    const QFontMetricsF metrics(shaped);
    for (size_t i = 0; i < spans.size(); ++i) {
        const bool last = i + 1 == spans.size();
        // The last line takes all the text that is left, not just its own span, so that text
        // beyond the line limit shows as an ellipsis. With two lines and spans starting at 0 and
        // 10 in a text of 30 characters, the second part runs from 10 to 30 and is then elided to
        // the box. simplified() also turns line breaks in that rest into spaces.
        QString part = last ? text.mid(spans[i].first) : text.mid(spans[i].first, spans[i].second);
        part = metrics.elidedText(last ? part.simplified() : part.trimmed(), Qt::ElideRight, box.width());
        drawLine(painter, QRectF(box.left(), box.top() + i * lineHeight, box.width(), lineHeight), part, font, color,
            direction);
    }
    return static_cast<double>(spans.size()) * lineHeight;
}

void drawIcon(QPainter& painter, const QRectF& box, const ui::TarlexIcon& icon, double size, const QColor& color)
{
    painter.save();
    // The icon font takes whole sizes, so 19.5 becomes 20.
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
    // Text that is too wide is shrunk rather than elided, so every character stays: 120 wide in a
    // box of 90 gives 0.75. Text that fits keeps its size and is never enlarged.
    const double scale = natural > box.width() ? box.width() / natural : 1.0;
    painter.save();
    painter.setPen(color);
    painter.setFont(scale < 1 ? ui::fittedFont(font, scale) : font);
    painter.drawText(box, static_cast<int>(align | Qt::AlignVCenter) | Qt::TextSingleLine, text);
    painter.restore();
}

} // namespace tarlex::pos
