/*
 * Stores settings through the port and turns a standard exception from it into false, and builds
 * the scan test's lookup from the same ports, so callers of `save` need no handler of their own.
 */
#include "features/scanner_settings/flow/scanner_settings_flow.h"

#include <exception>
#include <utility>

namespace tarlex::scanner_settings {

ScannerSettingsFlow::ScannerSettingsFlow(ScannerSettingsPorts ports)
    : m_ports(std::move(ports))
{
}

bool ScannerSettingsFlow::save(const scanner::ScannerSettings& next) const
{
    try {
        m_ports.saveSettings(next);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

ScanLookupFn ScannerSettingsFlow::lookup() const
{
    return catalogScanLookup(m_ports.catalog);
}

} // namespace tarlex::scanner_settings
