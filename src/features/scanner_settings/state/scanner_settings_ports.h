#pragma once

// What the scanner settings' flows need from the program: the catalog the scan test looks codes
// up in, and the device's store the settings are saved to. Each function reads its provider
// when it runs.

#include "platform/scanner/scanner_settings.h"

#include <functional>

namespace tarlex {
class CatalogRepository;
}

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::scanner_settings {

struct ScannerSettingsPorts {
    // The catalog of the member signed in now.
    std::function<CatalogRepository*()> catalog;
    // Writes the whole settings; a failure of the store propagates and leaves the old value.
    std::function<void(const scanner::ScannerSettings&)> saveSettings;
};

ScannerSettingsPorts scannerSettingsPorts(state::ProviderContainer& container);

} // namespace tarlex::scanner_settings
