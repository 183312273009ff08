#pragma once

// The scanner settings screen's writes: a change of the options is stored whole. The options
// show the stored settings again with the next state, so a change the store refuses leaves
// them as they were.

#include "features/scanner_settings/flow/scan_test_flow.h"
#include "features/scanner_settings/state/scanner_settings_ports.h"

namespace tarlex::scanner_settings {

class ScannerSettingsFlow final {
public:
    explicit ScannerSettingsFlow(ScannerSettingsPorts ports);

    // Stores the settings; false when the store refused them.
    bool save(const scanner::ScannerSettings& next) const;
    // The scan test's lookup in the catalog.
    ScanLookupFn lookup() const;

private:
    ScannerSettingsPorts m_ports;
};

} // namespace tarlex::scanner_settings
