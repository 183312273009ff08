/*
 * Derives what the overlay shows from the scanner's state by plain calculation, keeping nothing
 * between calls. The status is worked out first, and the torch and camera switch are offered only
 * while it is running.
 */
#include "platform/scanner/camera/camera_page_model.h"

#include <algorithm>

namespace tarlex::scanner {

DetectionChipData DetectionChipData::withPreview(const ScanPreview& next) const
{
    DetectionChipData copy = *this;
    copy.preview = next;
    // A message would hide the preview, so it goes.
    copy.message.reset();
    return copy;
}

CameraStatus cameraStatusOf(const std::optional<CameraScannerState>& state)
{
    if (!state)
        return CameraStatus::unsupported;
    // The order decides: an error counts only once the scanner is initialized, and it wins over
    // `running`.
    if (!state->initialized)
        return CameraStatus::starting;
    if (state->error)
        return *state->error == CameraErrorCode::permissionDenied ? CameraStatus::permissionDenied
                                                                  : CameraStatus::unavailable;
    return state->running ? CameraStatus::running : CameraStatus::starting;
}

ScannerControls scannerControlsOf(const std::optional<CameraScannerState>& state, double zoom)
{
    ScannerControls controls;
    if (!state)
        return controls;
    const bool running = cameraStatusOf(state) == CameraStatus::running;
    if (running && state->torch != TorchState::unavailable)
        controls.torch = state->torch == TorchState::on;
    // An unknown camera count offers no switch.
    controls.canSwitchCamera = running && state->cameraCount && *state->cameraCount > 1;
    controls.zoom = zoom;
    controls.canPickPhoto = true;
    return controls;
}

std::vector<QPointF> mapCornersToView(
    const std::vector<QPointF>& corners, QSizeF imageSize, bool landscape, QSizeF previewSize)
{
    if (corners.size() < 3 || imageSize.width() <= 0 || imageSize.height() <= 0 || previewSize.width() <= 0
        || previewSize.height() <= 0)
        return {};
    const QSizeF effective = landscape ? imageSize.transposed() : imageSize;
    // The larger ratio fills the preview and the overhang is cut equally on both sides. Landscape
    // 1920x1080 becomes 1080x1920; over 540x1200 the scale is max(0.5, 0.625) = 0.625, so dx =
    // (675 - 540) / 2 = 67.5, dy = 0, and corner (108, 192) lands on (0, 120).
    const double scale = std::max(previewSize.width() / effective.width(), previewSize.height() / effective.height());
    const double dx = (effective.width() * scale - previewSize.width()) / 2;
    const double dy = (effective.height() * scale - previewSize.height()) / 2;
    std::vector<QPointF> points;
    points.reserve(corners.size());
    for (const QPointF& corner : corners)
        points.emplace_back(corner.x() * scale - dx, corner.y() * scale - dy);
    return points;
}

} // namespace tarlex::scanner
