#pragma once

// The program's camera barcode scanner on Qt Multimedia: the preferred (back) camera near
// 1280 × 720, frames decoded with zxing-cpp on a worker thread of its own. A frame that
// arrives while the worker still decodes the one before is dropped, and a new decode starts
// at most every 250 ms, so a slow decode never builds a queue and the UI thread never decodes.

#include "platform/scanner/camera/camera_scanner.h"

namespace tarlex::scanner {

// The factory of the program: none on a device without a camera.
CameraScannerFactory qtCameraScannerFactory();
bool qtCameraAvailable();

} // namespace tarlex::scanner
