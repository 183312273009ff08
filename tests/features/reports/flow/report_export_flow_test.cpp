/*
 * Drives the export flow with an exporter that keeps the callback instead of answering, so a test
 * can look at the state while a file is still out. Rig supplies the store's name and the exporter
 * through ports, and its start() collects the outcomes in the caller's list. The tests then answer
 * through the stored callback, either while the flow is alive or after it has been destroyed.
 */
#include "core/format/datetime.h"
#include "features/reports/flow/report_export_flow.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace report_export_flow_test {

namespace {

using namespace tarlex;
using namespace tarlex::reports;

// Holds each file it is given and answers only when the test says so.
class HeldExporter final : public ReportExporter {
public:
    struct Call {
        QString csv;
        QString fileName;
        std::optional<QRect> origin;
        QString subject;
        Done done;
    };
    void exportCsv(QWidget*, const QString& csv, const QString& fileName, std::optional<QRect> origin,
        const QString& subject, Done done) override
    {
        // Nothing is answered here. The flow stays busy until a test calls the stored done.
        calls.push_back({ csv, fileName, origin, subject, std::move(done) });
    }
    std::vector<Call> calls;
};

struct Rig {
    Rig()
    {
        // The ports capture this and read the members when called, so a Rig has to stay at the
        // address where it was built.
        ReportPorts ports;
        ports.storeName = [this] { return storeName; };
        ports.exporter = [this] { return exporter; };
        flow = std::make_unique<ReportExportFlow>(std::move(ports));
        // Seen from 2 April, last month runs from 2025-03-01 to 2025-03-31, the two days that the
        // file name and the subject must show.
        const QDateTime now = QDateTime::fromString(QStringLiteral("2025-04-02T10:00:00Z"), Qt::ISODate);
        snapshot.range = resolveReportRange({ QStringLiteral("lastMonth") }, now, QStringLiteral("Asia/Baghdad"));
        snapshot.currencyCode = QStringLiteral("IQD");
    }
    // The list is captured by reference, so it has to outlive any answer given to this export.
    bool start(std::vector<ExportOutcome>& outcomes)
    {
        return flow->start(nullptr, snapshot, texts, QStringLiteral("en"), QRect(1, 2, 3, 4),
            [&outcomes](ExportOutcome outcome) { outcomes.push_back(outcome); });
    }

    QString storeName = QStringLiteral("Corner Shop");
    std::shared_ptr<HeldExporter> exporter = std::make_shared<HeldExporter>();
    const AppLocalizations texts = lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en")));
    ReportSnapshot snapshot;
    // Declared last and so destroyed first, while the name and the exporter that its ports reach
    // are still there.
    std::unique_ptr<ReportExportFlow> flow;
};

// The file is named after the range, titled with the range as the screen describes it, and
// opens with the store's name; a press while it is out starts nothing, each outcome ends it.
TEST(ReportExportFlow, OneFileAtATimeUntilItsOutcome)
{
    for (const ExportOutcome outcome :
        { ExportOutcome::saved, ExportOutcome::shared, ExportOutcome::cancelled, ExportOutcome::failed }) {
        Rig rig;
        std::vector<ExportOutcome> outcomes;
        ASSERT_TRUE(rig.start(outcomes));
        EXPECT_TRUE(rig.flow->busy());
        EXPECT_FALSE(rig.start(outcomes)) << "a second press while the first is out";
        ASSERT_EQ(rig.exporter->calls.size(), 1u);
        const HeldExporter::Call& call = rig.exporter->calls.front();
        EXPECT_EQ(call.fileName, QStringLiteral("tarlex-2025-03-01_2025-03-31.csv"));
        // The days go through the same formatter as the flow's text is expected to, so this pins
        // how the title is put together and not how a date looks.
        EXPECT_EQ(call.subject,
            QStringLiteral("Reports · ") + formatDayKey(QStringLiteral("2025-03-01"), QStringLiteral("en"))
                + QStringLiteral(" to ") + formatDayKey(QStringLiteral("2025-03-31"), QStringLiteral("en")));
        EXPECT_TRUE(call.csv.startsWith(QStringLiteral("Reports,Corner Shop\r\n"))) << call.csv.left(40).toStdString();
        EXPECT_EQ(call.origin, QRect(1, 2, 3, 4));
        call.done(outcome);
        // Exactly one entry also shows that the refused second press reported no outcome of its
        // own.
        EXPECT_EQ(outcomes, std::vector<ExportOutcome> { outcome });
        EXPECT_FALSE(rig.flow->busy());
        // This adds a second call to the exporter's vector, which may move its storage, so the
        // reference taken above must not be used from here on.
        EXPECT_TRUE(rig.start(outcomes)) << "the next export after the outcome";
    }
}

// An answer that comes after the screen (and its flow) is gone reaches nobody.
TEST(ReportExportFlow, AnAnswerAfterTheFlowIsGoneIsDropped)
{
    Rig rig;
    std::vector<ExportOutcome> outcomes;
    ASSERT_TRUE(rig.start(outcomes));
    // The exporter still holds the callback, which must now cope with its flow being gone.
    rig.flow.reset();
    rig.exporter->calls.front().done(ExportOutcome::saved);
    EXPECT_TRUE(outcomes.empty());
}

} // namespace

} // namespace report_export_flow_test
