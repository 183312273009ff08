#pragma once

// Exporting a report: the shown figures as a CSV file in the user's language, named after
// the range, handed to the exporter. One export at a time; its outcome comes back once.

#include "features/reports/state/report_exporter.h"
#include "features/reports/state/report_ports.h"
#include "features/reports/state/report_snapshot.h"

#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace tarlex {
class AppLocalizations;
}

namespace tarlex::reports {

// "tarlex-<first day>_<last day>.csv".
QString reportFileName(const ReportRange& range);

class ReportExportFlow final {
public:
    explicit ReportExportFlow(ReportPorts ports);
    ~ReportExportFlow();
    ReportExportFlow(const ReportExportFlow&) = delete;
    ReportExportFlow& operator=(const ReportExportFlow&) = delete;

    // From the start of an export until its outcome.
    bool busy() const { return m_busy; }

    // Builds the file and hands it on; false, with nothing started, while an export runs.
    // `context` is where the platform opens its sheet, `origin` the export button's rectangle
    // on screen. `done` gets the outcome (after which busy() is false) unless the flow is gone.
    bool start(QWidget* context, const ReportSnapshot& snapshot, const AppLocalizations& texts,
        const QString& localeTag, std::optional<QRect> origin, std::function<void(ExportOutcome)> done);

private:
    ReportPorts m_ports;
    bool m_busy = false;
    // Shared with the exporter's answer, which may come after the flow is gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tarlex::reports
