/*
 * Keeps the record of the latest scan and moves it from searching to found or none. Each scan
 * takes a new generation number and its answer carries that number along, so an answer to an older
 * scan is dropped. The change callback, when set, runs after each replacement of the record: first
 * before the lookup starts, then once its answer is in.
 */
#include "features/scanner_settings/flow/scan_test_flow.h"

#include <exception>
#include <utility>

namespace tarlex::scanner_settings {

ScanTestFlow::ScanTestFlow(ScanLookupFn lookup, std::function<void()> changed)
    : m_lookup(std::move(lookup))
    , m_changed(std::move(changed))
{
}

ScanTestFlow::~ScanTestFlow()
{
    *m_alive = false;
}

void ScanTestFlow::record(const QString& code, scanner::ScanSource source)
{
    const int generation = ++m_generation;
    m_record = ScanRecord::of(code, source);
    if (m_changed)
        m_changed();
    if (!m_lookup) {
        m_record = m_record->withMatch(std::nullopt);
        if (m_changed)
            m_changed();
        return;
    }
    // The answer may arrive when `this` is gone, so the weak pointer is tested before any member
    // is read.
    std::weak_ptr<bool> alive = m_alive;
    const auto answer = [this, alive, generation](std::optional<ScanMatch> match) {
        if (alive.expired() || generation != m_generation || !m_record)
            return;
        m_record = m_record->withMatch(std::move(match));
        if (m_changed)
            m_changed();
    };
    try {
        m_lookup(code, answer);
    } catch (const std::exception&) {
        // A lookup that throws ends as no match, so the record does not stay on searching.
        answer(std::nullopt);
    }
}

ScanLookupFn catalogScanLookup(std::function<CatalogRepository*()> catalog)
{
    return [catalog = std::move(catalog)](const QString& code, std::function<void(std::optional<ScanMatch>)> answer) {
        std::optional<ScanMatch> match;
        try {
            if (CatalogRepository* repository = catalog ? catalog() : nullptr)
                match = lookupScannedCode(*repository, code);
        } catch (const std::exception&) {
            match.reset();
        }
        answer(std::move(match));
    };
}

} // namespace tarlex::scanner_settings
