#pragma once

// Small pieces the catalog's screens share.

#include "l10n/gen/app_localizations.h"
#include "platform/scanner/camera/camera_scan_types.h"

#include <QString>

class QToolButton;
class QWidget;

namespace tarlex::catalog {

// The camera scanner's texts for every catalog screen that scans with the camera (the product
// list, the offer form, the quick list and the label printing screen).
scanner::CameraScanStrings catalogCameraStrings(const AppLocalizations& texts);

// The square icon button beside a catalog search field (camera, filter reset, more): 48 by 48,
// the icon's name as its tooltip and accessible name, `key` as its element key.
QToolButton* catalogSquareButton(const QString& key, char32_t icon, const QString& label, QWidget* parent);

} // namespace tarlex::catalog
