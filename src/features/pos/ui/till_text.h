#pragma once

// Text helpers of the till's painted elements.

#include <QFont>
#include <QString>

#include <vector>

namespace tarlex::pos {

// `text` broken into at most `maxLines` lines of `width` (words first, then anywhere); the
// last line ends with an ellipsis when text is left over.
std::vector<QString> tillWrapLines(const QString& text, const QFont& font, int width, int maxLines);

} // namespace tarlex::pos
