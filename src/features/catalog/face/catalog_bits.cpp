/*
 * Gathers the localized texts for a camera scan and builds the catalog's icon button; the two
 * functions share no state, and each call returns a new object.
 */
#include "features/catalog/face/catalog_bits.h"

#include "ui/fonts.h"
#include "ui/kit_icons.h"

#include <QToolButton>

namespace tarlex::catalog {

scanner::CameraScanStrings catalogCameraStrings(const AppLocalizations& texts)
{
    scanner::CameraScanStrings strings;
    strings.title = texts.catalogCameraTitle();
    strings.hint = texts.catalogCameraHint();
    strings.torchOn = texts.catalogCameraTorchOn();
    strings.torchOff = texts.catalogCameraTorchOff();
    strings.denied = texts.catalogCameraDenied();
    strings.unavailable = texts.catalogCameraUnavailable();
    return strings;
}

QToolButton* catalogSquareButton(const QString& key, char32_t icon, const QString& label, QWidget* parent)
{
    constexpr int kSquareButton = 48;
    auto* button = new QToolButton(parent);
    button->setObjectName(key);
    // The icon is drawn as text, so the button needs the icon font: in an ordinary font the code
    // point would not show as the icon.
    button->setFont(ui::iconFont(20));
    button->setText(ui::iconText(icon));
    button->setToolTip(label);
    button->setAccessibleName(label);
    // A fixed size keeps the layout from stretching the button.
    button->setFixedSize(kSquareButton, kSquareButton);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace tarlex::catalog
