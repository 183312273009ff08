/*
 * Reserves layout room by a measured minimum height or by the size policy.
 */
#include "ui/kept_place.h"

#include <QLabel>
#include <QSizePolicy>
#include <QWidget>

namespace tarlex::ui {

void keepLinePlace(QLabel& label)
{
    const QString text = label.text();
    // A sample digit makes the size hint one line high even if the label is empty; the font must
    // be set beforehand.
    label.setText(QStringLiteral("0"));
    label.setMinimumHeight(label.sizeHint().height());
    label.setText(text);
}

void keepPlaceWhileHidden(QWidget& widget)
{
    QSizePolicy policy = widget.sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget.setSizePolicy(policy);
}

} // namespace tarlex::ui
