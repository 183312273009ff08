#include "ui/text_lines.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>
#include <utility>
#include <vector>

namespace tarlex::ui {

QStringList wrappedTextLines(
    const QString& text, const QFont& font, double width, int maxLines, Qt::LayoutDirection direction)
{
    QStringList lines;
    if (text.isEmpty() || width <= 0 || maxLines <= 0)
        return lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.beginLayout();
    // One line more than may be shown tells whether the last one shown must take the rest.
    std::vector<std::pair<int, int>> spans;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        spans.emplace_back(line.textStart(), line.textLength());
        if (int(spans.size()) > maxLines)
            break;
    }
    layout.endLayout();
    const QFontMetricsF metrics(font);
    const int shown = std::min<int>(int(spans.size()), maxLines);
    for (int i = 0; i < shown; ++i) {
        const auto [start, length] = spans[size_t(i)];
        if (i + 1 == shown && int(spans.size()) > maxLines)
            lines.append(metrics.elidedText(text.mid(start).simplified(), Qt::ElideRight, width));
        else
            lines.append(text.mid(start, length).trimmed());
    }
    return lines;
}

void drawWrappedText(
    QPainter& painter, const QRectF& rect, int flags, const QString& text, Qt::LayoutDirection direction)
{
    QString laidOut = text;
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laidOut, painter.font(), painter.device());
    QTextOption option(Qt::Alignment::fromInt(flags & int(Qt::AlignHorizontal_Mask)) | Qt::AlignAbsolute);
    option.setWrapMode((flags & Qt::TextWrapAnywhere) ? QTextOption::WrapAnywhere : QTextOption::WordWrap);
    option.setTextDirection(direction);
    layout.setTextOption(option);
    const bool mayClip = !(flags & Qt::TextDontClip);
    // Line by line as the painter does it: each line starts on a whole pixel, the lines
    // stand their font's leading apart, and once the box is full no more lines are laid.
    const qreal leading = QFontMetricsF(painter.font(), painter.device()).leading();
    qreal height = -leading;
    qreal width = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(rect.width());
        height = qCeil(height + leading);
        line.setPosition(QPointF(0, height));
        // The line's own height is rounded up; the painter adds the unrounded one.
        height += line.ascent() + line.descent();
        width = std::max(width, line.naturalTextWidth());
        if (mayClip && height >= rect.height())
            break;
    }
    layout.endLayout();
    qreal top = rect.y();
    if (flags & Qt::AlignBottom)
        top += rect.height() - height;
    else if (flags & Qt::AlignVCenter)
        top += (rect.height() - height) / 2;
    const bool clip = mayClip && (height > rect.height() || width > rect.width());
    if (clip) {
        painter.save();
        painter.setClipRect(rect, Qt::IntersectClip);
    }
    layout.draw(&painter, QPointF(rect.x(), top));
    if (clip)
        painter.restore();
}

} // namespace tarlex::ui
