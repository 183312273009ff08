#pragma once

// Hands the report's CSV file to the platform: its share sheet, or on this desktop a save
// dialog that writes the file itself.

#include "core/state/provider.h"

#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace tarlex {
class ShareSheet;
}

namespace tarlex::reports {

enum class ExportOutcome { saved, shared, cancelled, failed };

class ReportExporter {
public:
    using Done = std::function<void(ExportOutcome)>;

    virtual ~ReportExporter() = default;
    // Answers once, asynchronously or at once; any error becomes `failed`.
    virtual void exportCsv(QWidget* context, const QString& csv, const QString& fileName, std::optional<QRect> origin,
        const QString& subject, Done done)
        = 0;
};

// The CSV bytes offered as one "text/csv" file through the share sheet: a dismissed sheet
// is `cancelled`, a sheet that saved the file `saved`, any other completion `shared`.
class PlatformReportExporter final : public ReportExporter {
public:
    explicit PlatformReportExporter(std::shared_ptr<ShareSheet> sheet);
    void exportCsv(QWidget* context, const QString& csv, const QString& fileName, std::optional<QRect> origin,
        const QString& subject, Done done) override;

private:
    std::shared_ptr<ShareSheet> m_sheet;
};

extern const state::Provider<std::shared_ptr<ReportExporter>> reportExporterProvider;

} // namespace tarlex::reports
