/*
 * Turns CSV text into a single request to the share sheet and folds whatever comes back, a result
 * or a thrown exception, into one outcome for the caller. The provider at the end builds the
 * exporter around the share sheet it watches.
 */
#include "features/reports/state/report_exporter.h"

#include "features/reports/flow/report_csv.h"
#include "platform/files/share_sheet.h"

namespace tarlex::reports {

PlatformReportExporter::PlatformReportExporter(std::shared_ptr<ShareSheet> sheet)
    : m_sheet(std::move(sheet))
{
}

void PlatformReportExporter::exportCsv(QWidget* context, const QString& csv, const QString& fileName,
    std::optional<QRect> origin, const QString& subject, Done done)
{
    // The sheet may answer more than once by mistake, or throw before it answers: the
    // outcome is reported exactly once either way.
    auto answered = std::make_shared<bool>(false);
    // `finish` is copied into the sheet's callback, so the flag is shared for both copies to see
    // the same state. Nothing captures `this`, so a late answer does not need the exporter to be
    // alive.
    auto finish = [answered, done](ExportOutcome outcome) {
        if (*answered)
            return;
        *answered = true;
        // Called after the flag is set: if `done` throws while the sheet answers at once, the
        // catch below finds the flag set and does not report a second outcome.
        done(outcome);
    };
    try {
        m_sheet->shareFile(context, { csvBytes(csv), fileName, QStringLiteral("text/csv"), subject }, origin,
            [finish](ShareResult result) {
                switch (result) {
                case ShareResult::dismissed:
                    finish(ExportOutcome::cancelled);
                    return;
                case ShareResult::saved:
                    finish(ExportOutcome::saved);
                    return;
                case ShareResult::shared:
                    finish(ExportOutcome::shared);
                    return;
                case ShareResult::failed:
                    break;
                }
                finish(ExportOutcome::failed);
            });
    } catch (const std::exception&) {
        finish(ExportOutcome::failed);
    }
}

const state::Provider<std::shared_ptr<ReportExporter>> reportExporterProvider(
    [](state::Ref& ref) -> std::shared_ptr<ReportExporter> {
        return std::make_shared<PlatformReportExporter>(ref.watch(shareSheetProvider));
    },
    { .name = "reportExporterProvider" });

} // namespace tarlex::reports
