#include "ui/text_lines.h"

#include <QFontMetricsF>
#include <QTextLayout>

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

} // namespace tarlex::ui
