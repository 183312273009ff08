#pragma once

// What the report screens' flows work with: the program's parts come from reportPorts, tests
// hand in their own.

#include "features/reports/state/report_figures.h"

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
    // The figures an exported file holds; none for the program's own.
    std::function<ReportFigures()> figures {};
};

ReportPorts reportPorts(state::ProviderContainer& container);

} // namespace tarlex::reports
