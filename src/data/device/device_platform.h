#pragma once

#include <QString>

namespace tarlex {

// In this order; the wire form is the name.
enum class DevicePlatform { android, windows, macos, ios, linux, web };

QString devicePlatformName(DevicePlatform platform);
// The platform this program runs on.
DevicePlatform currentDevicePlatform();

} // namespace tarlex
