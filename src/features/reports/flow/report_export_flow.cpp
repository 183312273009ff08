/*
 * Builds the CSV text, file name and subject from a snapshot, then hands them to the exporter and
 * stays busy until its callback runs.
 */
#include "features/reports/flow/report_export_flow.h"

#include "features/reports/flow/report_csv.h"
#include "features/reports/state/report_range_text.h"
#include "l10n/gen/app_localizations.h"

namespace tarlex::reports {

QString reportFileName(const ReportRange& range)
{
    return QStringLiteral("tarlex-") + range.fromDay + QLatin1Char('_') + range.toDay + QStringLiteral(".csv");
}

ReportExportFlow::ReportExportFlow(ReportPorts ports)
    : m_ports(std::move(ports))
{
}

ReportExportFlow::~ReportExportFlow()
{
    *m_alive = false;
}

bool ReportExportFlow::start(QWidget* context, const ReportSnapshot& snapshot, const AppLocalizations& texts,
    const QString& localeTag, std::optional<QRect> origin, std::function<void(ExportOutcome)> done)
{
    if (m_busy)
        return false;
    const QString storeName = m_ports.storeName ? m_ports.storeName() : QString();
    const ReportFigures figures = m_ports.figures ? m_ports.figures() : reportFigures();
    const QString csv = buildReportCsv(snapshot, reportCsvLabels(texts), localeTag, storeName, *figures);
    const QString subject
        = texts.reportsTitle() + QStringLiteral(" · ") + describeReportRange(texts, snapshot.range, localeTag);
    // Set before the call, because an exporter that answers at once would otherwise clear the flag
    // first and leave the flow busy for good.
    m_busy = true;
    std::shared_ptr<bool> alive = m_alive;
    m_ports.exporter()->exportCsv(context, csv, reportFileName(snapshot.range), origin, subject,
        [this, alive, done = std::move(done)](ExportOutcome outcome) {
            // The shared flag is read before any member, since `this` may already be destroyed.
            if (!*alive)
                return;
            // Cleared before `done` runs, so that the callback can start the next export.
            m_busy = false;
            if (done)
                done(outcome);
        });
    return true;
}

} // namespace tarlex::reports
