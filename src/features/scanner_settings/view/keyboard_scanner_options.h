#pragma once

// The options card of keyboard scanners: which key ends a code, the pause that ends a code
// without one, the recognition speed and the add sound. Each choice hands a copy of the
// shown settings with that one field changed to the save callback, and only when it differs;
// without a callback every control is disabled.

#include "platform/scanner/scanner_settings.h"

#include <QWidget>

#include <functional>

namespace tarlex::scanner_settings {

class KeyboardScannerOptions final : public QWidget {
public:
    KeyboardScannerOptions(scanner::ScannerSettings settings, std::function<void(const scanner::ScannerSettings&)> save,
        QWidget* parent = nullptr);

private:
    void choose(const scanner::ScannerSettings& next);

    scanner::ScannerSettings m_settings;
    std::function<void(const scanner::ScannerSettings&)> m_save;
};

} // namespace tarlex::scanner_settings
