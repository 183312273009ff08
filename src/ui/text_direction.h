#pragma once

#include <QString>
#include <QStringView>
#include <Qt>

class QLineEdit;
class QPlainTextEdit;

namespace tarlex::ui {

// The direction of a text by its first strong letter (isolated runs skipped, as the Unicode
// bidi rules read a paragraph); `fallback` when it has none.
Qt::LayoutDirection ownTextDirection(QStringView text, Qt::LayoutDirection fallback);

// The base direction of one line of a screen in `language` (the widget's direction): the
// language's own whenever the line holds a letter written that way, so that a Kurdish line
// that starts with "PIN" still reads right to left; a line wholly in the other script (an
// Arabic name in an English list) keeps its own, and one without letters (an amount, a
// count) reads left to right.
Qt::LayoutDirection lineDirection(QStringView text, Qt::LayoutDirection language);

// The text between FIRST STRONG ISOLATE and POP DIRECTIONAL ISOLATE: a name or value that
// keeps its own direction, brackets and signs inside a line of either direction.
QString ownDirectionIsolated(const QString& text);

// Editors that align what is typed by its own direction: right to left for an Arabic or
// Kurdish text, left to right for a Latin one, and the widget's direction while empty (so
// the cursor of an empty field stands where the language starts a line). They follow every
// later change of the text.
void alignByTextDirection(QLineEdit& edit);
void alignByTextDirection(QPlainTextEdit& edit);

} // namespace tarlex::ui
