#pragma once

// The scanner test of the settings screen: every scan replaces the shown record at once
// (still searching), then the catalog lookup fills in the product. A lookup that answers
// after a newer scan, or after the screen has gone, changes nothing.

#include "features/scanner_settings/state/scan_record.h"

#include <functional>
#include <memory>
#include <optional>

namespace tarlex::scanner_settings {

// Looks a code up and answers once (with none for no product or a failed lookup).
using ScanLookupFn = std::function<void(const QString& code, std::function<void(std::optional<ScanMatch>)> answer)>;

class ScanTestFlow final {
public:
    ScanTestFlow(ScanLookupFn lookup, std::function<void()> changed);
    ~ScanTestFlow();
    ScanTestFlow(const ScanTestFlow&) = delete;
    ScanTestFlow& operator=(const ScanTestFlow&) = delete;

    void record(const QString& code, scanner::ScanSource source);
    const std::optional<ScanRecord>& current() const { return m_record; }
    int generation() const { return m_generation; }

private:
    ScanLookupFn m_lookup;
    std::function<void()> m_changed;
    std::optional<ScanRecord> m_record;
    int m_generation = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The lookup of the program: the catalog repository's, synchronously; a failure is no match.
ScanLookupFn catalogScanLookup(std::function<CatalogRepository*()> catalog);

} // namespace tarlex::scanner_settings
