#pragma once

#include <QStringList>
#include <Qt>

class QFont;

namespace tarlex::ui {

// The lines of `text` wrapped at `width` (at word boundaries where a word fits, anywhere where
// it does not), at most `maxLines` of them, each trimmed; when more text would follow, the last
// line takes the rest of it, cut with an ellipsis. None for an empty text or no width.
QStringList wrappedTextLines(const QString& text, const QFont& font, double width, int maxLines,
    Qt::LayoutDirection direction = Qt::LayoutDirectionAuto);

} // namespace tarlex::ui
