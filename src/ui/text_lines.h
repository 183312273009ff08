#pragma once

#include <QStringList>
#include <Qt>

class QFont;
class QPainter;
class QRectF;

namespace tarlex::ui {

// The lines of `text` wrapped at `width` (at word boundaries where a word fits, anywhere where
// it does not), at most `maxLines` of them, each trimmed; when more text would follow, the last
// line takes the rest of it, cut with an ellipsis. None for an empty text or no width.
QStringList wrappedTextLines(const QString& text, const QFont& font, double width, int maxLines,
    Qt::LayoutDirection direction = Qt::LayoutDirectionAuto);

// Draws `text` wrapped into `rect` as QPainter::drawText(rect, flags, text) lays it out (the
// same lines, the same height, the same clip), in the paragraph direction `direction`, with
// the painter's font and pen. Qt's own drawing of a wrapped right-to-left paragraph puts the
// space each line was broken at on the line's right, so every line but the last stands a space
// away from its start; here each line is aligned without it. `flags` takes the alignment (an
// absolute horizontal one), Qt::TextWordWrap or Qt::TextWrapAnywhere and Qt::TextDontClip.
void drawWrappedText(
    QPainter& painter, const QRectF& rect, int flags, const QString& text, Qt::LayoutDirection direction);

} // namespace tarlex::ui
