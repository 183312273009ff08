/*
 * Breaks a text into plain strings with QTextLayout, each trimmed or shortened and ready to be
 * drawn on its own.
 */
#include "features/pos/ui/till_text.h"

#include <QFontMetrics>
#include <QTextLayout>

namespace tarlex::pos {

std::vector<QString> tillWrapLines(const QString& text, const QFont& font, int width, int maxLines)
{
    std::vector<QString> lines;
    if (text.isEmpty() || maxLines < 1)
        return lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    const QFontMetrics metrics(font);
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width decides where the line ends, so it is set before the line's length is read.
        line.setLineWidth(std::max(1, width));
        // The last allowed line takes all text from its start, and elidedText shortens it if too
        // wide. With maxLines 1 this happens on the first pass.
        if (int(lines.size()) == maxLines - 1) {
            const QString rest = text.mid(line.textStart());
            lines.push_back(metrics.elidedText(rest, Qt::ElideRight, std::max(1, width)));
            break;
        }
        lines.push_back(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

} // namespace tarlex::pos
