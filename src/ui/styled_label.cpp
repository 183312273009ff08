#include "ui/styled_label.h"

#include <QLabel>
#include <QPalette>

namespace tarlex::ui {

QLabel* plainTextLabel(const QString& text, const TarlexTextStyle& style, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(style.font());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, style.color);
    label->setPalette(palette);
    // A label inherits its parent's roles: inside a button it would draw with ButtonText and
    // ignore the colour above.
    label->setForegroundRole(QPalette::WindowText);
    return label;
}

} // namespace tarlex::ui
