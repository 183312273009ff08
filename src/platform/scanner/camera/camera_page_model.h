#pragma once

// What the camera scan page hands to the overlay that draws it: the camera's status, the
// state of each control, the outlines over the preview and the chip at the top of the
// viewfinder; and the rules that derive them from the scanner's state.

#include "platform/scanner/camera/camera_scan_types.h"
#include "platform/scanner/camera/camera_scanner.h"

#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

namespace tarlex::scanner {

enum class CameraStatus { starting, running, permissionDenied, unavailable, unsupported };
enum class ScanTone { ok, unknown };

struct ScanOutline {
    std::vector<QPointF> points;
    ScanTone tone = ScanTone::ok;
    // This detection counted.
    bool fresh = false;
    friend bool operator==(const ScanOutline&, const ScanOutline&) = default;
};

struct DetectionChipData {
    // When set the chip shows only the message.
    std::optional<QString> message {};
    QString code {};
    std::optional<ScanPreview> preview {};
    int count = 0;
    bool canCreate = false;
    DetectionChipData withPreview(const ScanPreview& next) const;
    friend bool operator==(const DetectionChipData&, const DetectionChipData&) = default;
};

struct ScannerControls {
    // true: light on, false: off, none: no torch control.
    std::optional<bool> torch {};
    bool canSwitchCamera = false;
    // none: no zoom control.
    std::optional<double> zoom {};
    bool canPickPhoto = false;
    friend bool operator==(const ScannerControls&, const ScannerControls&) = default;
};

// None state: no controller.
CameraStatus cameraStatusOf(const std::optional<CameraScannerState>& state);
ScannerControls scannerControlsOf(const std::optional<CameraScannerState>& state, double zoom);

// The corners of a symbol in image pixels placed over a preview that covers its area,
// centred; in landscape the image's sides are exchanged. No points for fewer than three
// corners or an empty image or preview.
std::vector<QPointF> mapCornersToView(
    const std::vector<QPointF>& corners, QSizeF imageSize, bool landscape, QSizeF previewSize);

} // namespace tarlex::scanner
