#pragma once

// What the report screens' flows work with: the program's parts come from reportPorts, tests
// hand in their own.

#include <QString>

#include <functional>
#include <memory>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::reports {

class ReportExporter;

struct ReportPorts {
    // The store's name for the head of an exported file; empty while it is not known.
    std::function<QString()> storeName {};
    // Where an exported file goes: the platform's share sheet or save dialog.
    std::function<std::shared_ptr<ReportExporter>()> exporter {};
};

ReportPorts reportPorts(state::ProviderContainer& container);

} // namespace tarlex::reports
