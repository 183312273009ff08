#pragma once

// Where a character of a text stands once it is drawn, for tests of the order a line reads in.

#include <QFont>
#include <QString>
#include <QTextLayout>
#include <QTextOption>

namespace tarlex::test {

// The middle of the glyph of the character at `at` of `text`, drawn on one line in `direction`
// with `font`, as the tiles paint their hints.
inline double drawnX(const QString& text, const QFont& font, Qt::LayoutDirection direction, qsizetype at)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(10000);
    layout.endLayout();
    return (line.cursorToX(at) + line.cursorToX(at + 1)) / 2;
}

} // namespace tarlex::test
