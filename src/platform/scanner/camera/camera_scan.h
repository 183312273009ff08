#pragma once

// The two ways into camera scanning. Both open the camera scan page over the whole window of
// the caller (above its sheets and dialogs) and answer once it leaves: single scan with the
// first code read, typed or found in a picture; multi scan with the list of distinct codes
// and their counts, or one unknown code to make a product for. Closing answers none.

#include "core/state/provider.h"
#include "platform/scanner/camera/camera_scan_page.h"

#include <functional>
#include <optional>

class QWidget;

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::scanner {

// The device's camera scanner, clock, picture dialog and add feedback.
extern const state::Provider<CameraScanServices> cameraScanServicesProvider;

// Returns the page (it deletes itself when it leaves); none when `context` has no window.
CameraScanPage* scanWithCamera(QWidget* context, const CameraScanServices& services, CameraScanStrings strings,
    std::function<void(std::optional<QString>)> done);
CameraScanPage* scanManyWithCamera(QWidget* context, const CameraScanServices& services, bool allowCreate,
    ScanLookup lookup, CameraScanStrings strings, std::function<void(std::optional<MultiScanResult>)> done);

// The system's open dialog for one picture (jpg, jpeg, png, webp, heic, bmp, gif), opened
// without a nested event loop.
void pickImageWithDialog(QWidget* context, std::function<void(std::optional<QString>)> chosen);

} // namespace tarlex::scanner
