#pragma once

#include "ui/typography.h"

#include <QString>

class QLabel;
class QWidget;

namespace tarlex::ui {

// A label that shows its text as plain text (never as rich text, whatever a member or store
// name holds) in the given style's font and colour.
QLabel* plainTextLabel(const QString& text, const TarlexTextStyle& style, QWidget* parent);

} // namespace tarlex::ui
