#include "ui/styled_label.h"

#include "ui/fonts.h"
#include "ui/measured_label.h"

#include <QLabel>
#include <QPalette>

namespace tarlex::ui {

QLabel* plainTextLabel(const QString& text, const TarlexTextStyle& style, QWidget* parent)
{
    auto* label = new MeasuredLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    // Measured with the face it is drawn with: an Arabic name on a Latin screen is shaped by the
    // Arabic face, which is wider, and a label that wraps by the Latin one's measure breaks it
    // into a word a line and cuts it.
    label->setFont(fontForText(style.font(), text));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, style.color);
    label->setPalette(palette);
    // A label inherits its parent's roles: inside a button it would draw with ButtonText and
    // ignore the colour above.
    label->setForegroundRole(QPalette::WindowText);
    return label;
}

} // namespace tarlex::ui
