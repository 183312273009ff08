/*
 * Runs LabelPrintService from label entries to the bytes or PDF that leave it, and reads these
 * back from a loopback printer, scripted printers or a scripted backend. The fixture's loader
 * returns its settings member, so a test changes the settings by assigning that member before it
 * prints. Its print method waits for the asynchronous answer and gathers the progress on the way.
 * Raw jobs sent to scripted printers show up in scripted->writes and PDF jobs in backend->calls,
 * and both keep growing within a test until they are cleared. Further tests cover the provider
 * that builds the service on stored settings, and the coupon labels that use the same entries.
 */
#include "platform/labels/label_decode.h"
#include "services/label_print/coupon_labels.h"
#include "services/label_print/label_print_providers.h"
#include "services/label_print/label_print_service.h"
#include "services/print_service/print_service_fixture.h"

#include "core/state/provider_container.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "platform/printing/labels/label_renderer.h"
#include "platform/printing/labels/label_settings_store.h"
#include "platform/printing/printer_failure.h"
#include "support/event_loop.h"
#include "support/fake_print_dialog.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QThreadPool>

namespace tarlex::labels {
namespace label_print_service_test {
namespace {

using printing::PrinterConnection;
using printing::PrinterFailureKind;
using printing::PrinterKind;
using printing::SavedPrinter;
using tarlex::testing::LoopbackPrinter;
using tarlex::testing::ScriptedBackend;
using tarlex::testing::ScriptedPrinters;

// Rendering, a PDF and a loopback connection take their time on a machine that runs many
// tests at once; each wait ends as soon as its answer is there.
constexpr int kBusyMachineMs = 60000;

// The connection is set to network for each id, yet an id such as "scripted:labels" still reaches
// ScriptedPrinters, so the tests choose the printer by its id.
SavedPrinter rawPrinter(const QString& id)
{
    SavedPrinter p;
    p.id = id;
    p.kind = PrinterKind::escPos;
    p.label = QStringLiteral("Label printer");
    p.connection = PrinterConnection::network;
    return p;
}

// Sets no connection: a PDF leaves through the backend, which is chosen by the kind, and for a
// system printer the id carries the printer's name.
SavedPrinter pdfPrinter(PrinterKind kind, const QString& id, const QString& label = QString())
{
    SavedPrinter p;
    p.id = id;
    p.kind = kind;
    p.label = label;
    return p;
}

// The id goes into the label's name too, so entries with different ids give different labels even
// for one code, while the same id and code give equal labels that can be folded together.
LabelPrintEntry entry(const QString& id, const QString& code, int copies = 1)
{
    return { copies,
        LabelData {
            QStringLiteral("Item ") + id, QStringLiteral("1,000 IQD"), code, QString(), std::nullopt, std::nullopt },
        id };
}

class LabelPrintServiceTest : public ::testing::Test {
protected:
    // The service reads settings through the loader at print time, so it does not matter that they
    // are assigned after the service is built.
    void SetUp() override
    {
        backend = std::make_shared<ScriptedBackend>();
        scripted = std::make_shared<ScriptedPrinters>();
        // The platform is fixed, so the registry does not depend on the machine that runs the
        // tests. The scripted printers take the USB source's place, while the network source is
        // the real one and opens real connections to the loopback printer.
        registry = std::make_shared<printing::PrinterRegistry>(printing::PrinterPlatform::linux,
            std::vector<printing::PrinterSource> { { printing::PrinterSourceKind::androidUsb, scripted },
                { printing::PrinterSourceKind::network, std::make_shared<printing::NetworkPrinterDiscovery>() } });
        LabelPrintService::Parts parts;
        parts.loadSettings = [this] {
            ++loads;
            return settings;
        };
        parts.backend = backend;
        parts.registry = registry;
        service = std::make_unique<LabelPrintService>(std::move(parts));
        settings = LabelSettings().copyWith({ .printer = rawPrinter(QStringLiteral("scripted:labels")) });
    }

    // Turns the callback into a return value by running the event loop until it is called. It
    // replaces any onProgress in the given options. After a timeout the check fails and a default
    // result is returned, so the test goes on instead of reading an empty optional.
    LabelPrintResult print(std::vector<LabelPrintEntry> entries, LabelPrintOptions options = {})
    {
        options.onProgress = [this](const LabelProgress& p) { progress.push_back(p); };
        std::optional<LabelPrintResult> result;
        service->printData(std::move(entries), std::move(options), [&](LabelPrintResult r) { result = std::move(r); });
        // Checked before the event loop runs: a caller of printData may rely on the callback not
        // running before the call returns.
        EXPECT_FALSE(result) << "never answered inside the call";
        EXPECT_TRUE(test::processEventsUntil([&] { return result.has_value(); }, kBusyMachineMs));
        return result.value_or(LabelPrintResult {});
    }

    // Leaves out the rendering steps, so a test can compare the exact list of sending steps
    // without knowing how many rendering steps were reported.
    std::vector<LabelProgress> sending() const
    {
        std::vector<LabelProgress> steps;
        std::copy_if(progress.begin(), progress.end(), std::back_inserter(steps),
            [](const LabelProgress& p) { return p.phase == LabelPrintPhase::sending; });
        return steps;
    }

    std::shared_ptr<ScriptedBackend> backend;
    std::shared_ptr<ScriptedPrinters> scripted;
    std::shared_ptr<printing::PrinterRegistry> registry;
    std::unique_ptr<LabelPrintService> service;
    LabelSettings settings;
    // Grows over all prints of a test. Clear it between two prints before comparing sending()
    // again.
    std::vector<LabelProgress> progress;
    // Counts the calls of the settings loader, to tell a print that read the settings from one
    // that was given them.
    int loads = 0;
};

TEST_F(LabelPrintServiceTest, TsplReachesALoopbackPrinterAndScansBack)
{
    LoopbackPrinter printer;
    settings = settings.copyWith({ .printer = rawPrinter(printer.id()) });
    const LabelPrintResult result = print({ entry(QStringLiteral("p1"), QStringLiteral("5901234123457"), 2),
        entry(QStringLiteral("p2"), QStringLiteral("TARLEX-7")) });
    EXPECT_EQ(result, (LabelPrintResult { PrintOutcome::printed, std::nullopt, {}, {} }));
    // The service can report success before the other end has taken in all the bytes, so the job
    // is read only once the connection is closed.
    ASSERT_TRUE(test::processEventsUntil([&] { return printer.closed == 1; }, kBusyMachineMs));
    const testing::TsplRead read = testing::readTspl(printer.jobs.at(0));
    ASSERT_TRUE(read.wellFormed);
    EXPECT_EQ(read.header,
        (QStringList { QStringLiteral("SIZE 40 mm,30 mm"), QStringLiteral("GAP 2 mm,0 mm"), QStringLiteral("DENSITY 8"),
            QStringLiteral("DIRECTION 0") }));
    ASSERT_EQ(read.rows.size(), 2u);
    // Two copies of one label are one row with a count, not two rows with the same bitmap.
    EXPECT_EQ(read.rows[0].copies, 2);
    EXPECT_EQ(read.rows[1].copies, 1);
    // Decoding the bitmap taken from the job shows that the code is still readable after rendering
    // and encoding.
    const std::optional<testing::Decoded> first = testing::zxingDecode(read.rows[0].bitmap);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text, QStringLiteral("5901234123457"));
    const std::optional<testing::Decoded> second = testing::zxingDecode(read.rows[1].bitmap);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->text, QStringLiteral("TARLEX-7"));
    // Progress counts labels, not rows: 2 + 1 copies make 3, though the job holds two rows.
    EXPECT_EQ(sending(), (std::vector<LabelProgress> { { LabelPrintPhase::sending, 3, 3 } }));
}

TEST_F(LabelPrintServiceTest, ProductTextsNeverBecomeTsplCommands)
{
    // A line break ends a TSPL command, so any of these texts copied into the job as it is would
    // start commands of its own.
    LabelPrintEntry hostile = entry(QStringLiteral("p1"), QStringLiteral("A1\r\nPRINT 500,1"));
    hostile.data.name = QStringLiteral("Tea\r\nCLS\r\nPRINT 777,1\r\n");
    hostile.data.price = QStringLiteral("\r\nSIZE 1 mm,1 mm\r\n");
    EXPECT_EQ(print({ hostile }).outcome, PrintOutcome::printed);
    ASSERT_EQ(scripted->writes.size(), 1u);
    const QByteArray& job = scripted->writes[0].second;
    EXPECT_FALSE(job.contains("PRINT 777"));
    EXPECT_FALSE(job.contains("PRINT 500"));
    EXPECT_FALSE(job.contains("SIZE 1 mm"));
    const testing::TsplRead read = testing::readTspl(job);
    ASSERT_TRUE(read.wellFormed);
    // The counts also catch what the searches above do not look for, such as the extra CLS in the
    // name: four header lines and one row are all that may be there.
    EXPECT_EQ(read.header.size(), 4u);
    ASSERT_EQ(read.rows.size(), 1u);
    EXPECT_EQ(read.rows[0].printLine, QStringLiteral("PRINT 1,1"));
}

TEST_F(LabelPrintServiceTest, LargePrintsGoOutInJobsOfTenRowsWithProgress)
{
    std::vector<LabelPrintEntry> entries;
    // The labels all differ, so none are folded together and 25 entries make 25 rows.
    for (int i = 0; i < 25; ++i) {
        entries.push_back(entry(QString::number(i), QStringLiteral("CODE-") + QString::number(i)));
    }
    EXPECT_EQ(print(entries).outcome, PrintOutcome::printed);
    ASSERT_EQ(scripted->writes.size(), 3u);
    const int rowsPerJob[] = { 10, 10, 5 };
    for (size_t i = 0; i < 3; ++i) {
        const testing::TsplRead read = testing::readTspl(scripted->writes[i].second);
        EXPECT_EQ(read.header.size(), 4u) << "each job has its own header";
        EXPECT_EQ(read.rows.size(), static_cast<size_t>(rowsPerJob[i]));
    }
    // The counts add up over the jobs: 10, then 20, then 25 of 25.
    EXPECT_EQ(sending(),
        (std::vector<LabelProgress> { { LabelPrintPhase::sending, 10, 25 }, { LabelPrintPhase::sending, 20, 25 },
            { LabelPrintPhase::sending, 25, 25 } }));
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front().phase, LabelPrintPhase::rendering);
    // Searches from the end, since the last rendering step has to report the full total.
    const auto lastRendering = std::find_if(progress.rbegin(), progress.rend(),
        [](const LabelProgress& p) { return p.phase == LabelPrintPhase::rendering; });
    EXPECT_EQ(*lastRendering, (LabelProgress { LabelPrintPhase::rendering, 25, 25 }));
}

TEST_F(LabelPrintServiceTest, ProgressNeverPassesTheTotalAndEqualLabelsRenderOnce)
{
    // Three copies in two columns need two rows with room for four labels. The progress must still
    // end at 3 of 3 and not at 4.
    settings = settings.copyWith({ .columns = 2 });
    EXPECT_EQ(print({ entry(QStringLiteral("p1"), QStringLiteral("A1"), 3) }).outcome, PrintOutcome::printed);
    EXPECT_EQ(sending(), (std::vector<LabelProgress> { { LabelPrintPhase::sending, 3, 3 } }));

    // Two entries with the same texts share one bitmap.
    progress.clear();
    // Removes the job of the first print, so that index 0 below is the new one.
    scripted->writes.clear();
    settings = settings.copyWith({ .columns = 1 });
    EXPECT_EQ(
        print({ entry(QStringLiteral("p1"), QStringLiteral("A1")), entry(QStringLiteral("p1"), QStringLiteral("A1")) })
            .outcome,
        PrintOutcome::printed);
    const testing::TsplRead read = testing::readTspl(scripted->writes.at(0).second);
    ASSERT_EQ(read.rows.size(), 1u) << "equal labels fold into one row";
    // The copies of the folded entries are added up: 1 + 1 = 2.
    EXPECT_EQ(read.rows[0].copies, 2);
}

TEST_F(LabelPrintServiceTest, NothingToPrintIsPrintedOnARollAndCancelledAsPdf)
{
    EXPECT_EQ(print({ entry(QStringLiteral("p1"), QStringLiteral("A1"), 0) }).outcome, PrintOutcome::printed);
    EXPECT_TRUE(scripted->writes.empty());
    // A printer left out of copyWith means that the present one is kept, so taking it away needs a
    // flag of its own.
    settings = settings.copyWith({ .language = LabelLanguage::pdf, .clearPrinter = true });
    // Zero copies end differently here than on a roll, but in both cases nothing is handed on: no
    // write there and no backend call here.
    EXPECT_EQ(print({ entry(QStringLiteral("p1"), QStringLiteral("A1"), 0) }).outcome, PrintOutcome::cancelled);
    EXPECT_TRUE(backend->calls.empty());
}

TEST_F(LabelPrintServiceTest, RawPrintsWithoutAReachablePrinterFailAsNotFound)
{
    settings = settings.copyWith({ .clearPrinter = true });
    EXPECT_EQ(print({ entry(QStringLiteral("p1"), QStringLiteral("A1")) }),
        (LabelPrintResult { PrintOutcome::failed, PrinterFailureKind::notFound, {}, {} }));
    // No source in the registry reaches a printer under this id. The result is the same kind of
    // failure as with no printer saved at all.
    settings = settings.copyWith({ .printer = rawPrinter(QStringLiteral("nowhere:1")) });
    EXPECT_EQ(print({ entry(QStringLiteral("p1"), QStringLiteral("A1")) }).failure, PrinterFailureKind::notFound);

    // A given transport needs no saved printer.
    settings = settings.copyWith({ .clearPrinter = true });
    LabelPrintOptions options;
    // A transport given in via is used in place of the saved printer, so a candidate can be tried
    // before it is saved. The write recorded below carries the candidate's id.
    options.via = scripted->restore(QStringLiteral("scripted:candidate"), QString());
    EXPECT_EQ(print({ entry(QStringLiteral("p1"), QStringLiteral("A1")) }, options).outcome, PrintOutcome::printed);
    ASSERT_EQ(scripted->writes.size(), 1u);
    EXPECT_EQ(scripted->writes[0].first, QStringLiteral("scripted:candidate"));
}

TEST_F(LabelPrintServiceTest, AFailedWriteFailsThePrintWithItsKindAfterTheBatchesSent)
{
    std::vector<LabelPrintEntry> entries;
    for (int i = 0; i < 15; ++i) {
        entries.push_back(entry(QString::number(i), QStringLiteral("C") + QString::number(i)));
    }
    // This text has no barcode symbol, but the label still counts towards the total, which makes
    // 16 labels in jobs of 10 and 6.
    entries.push_back(entry(QStringLiteral("arabic"), QStringLiteral("\u0634\u0627\u064A")));
    // Each write takes the next item of this list: null lets the first job through and the second
    // one fails with a timeout. The first print uses up both, so the repeated print below
    // succeeds.
    scripted->failures = { nullptr, std::make_exception_ptr(printing::PrinterException(PrinterFailureKind::timeout)) };
    // The failed result does not list the label without a symbol; only the successful print below
    // does.
    EXPECT_EQ(print(entries), (LabelPrintResult { PrintOutcome::failed, PrinterFailureKind::timeout, {}, {} }));
    EXPECT_EQ(scripted->writes.size(), 2u) << "the first job stays printed";
    // The failed job adds no step, so the progress stops at the 10 labels that went out.
    EXPECT_EQ(sending(), (std::vector<LabelProgress> { { LabelPrintPhase::sending, 10, 16 } }));

    // The same print through: the label without a symbol is reported.
    progress.clear();
    const LabelPrintResult done = print(entries);
    EXPECT_EQ(done.outcome, PrintOutcome::printed);
    EXPECT_EQ(done.unprintableIds, std::vector<QString> { QStringLiteral("arabic") });
}

TEST_F(LabelPrintServiceTest, EscPosJobsAreTheLabelRasterJob)
{
    settings = settings.copyWith({ .language = LabelLanguage::escpos, .rotate180 = true });
    const LabelPrintEntry one = entry(QStringLiteral("p1"), QStringLiteral("5901234123457"), 2);
    EXPECT_EQ(print({ one }).outcome, PrintOutcome::printed);
    // The expected job is built with the same renderLabel and buildEscposLabelJob, so this checks
    // that the service passes on the settings, bitmap and copies unchanged. It does not check the
    // ESC/POS format itself.
    const auto bitmap = std::make_shared<const printing::MonoBitmap>(renderLabel(settings, one.data).bitmap);
    ASSERT_EQ(scripted->writes.size(), 1u);
    EXPECT_EQ(scripted->writes[0].second, buildEscposLabelJob(settings, { { bitmap, 2 } }));
}

TEST_F(LabelPrintServiceTest, PdfGoesToTheSavedPrintersWayOut)
{
    const std::vector<LabelPrintEntry> entries { entry(QStringLiteral("p1"), QStringLiteral("A1"), 3) };
    // Starts from fresh settings, so nothing of the fixture's raw printer is left.
    settings = LabelSettings().copyWith({ .language = LabelLanguage::pdf,
        .printer
        = pdfPrinter(PrinterKind::systemPrinter, QStringLiteral("pdf:printer:Zebra_ZD"), QStringLiteral("Zebra")),
        .sheet = LabelSheet::a4_3x8 });
    EXPECT_EQ(print(entries).outcome, PrintOutcome::printed);
    ASSERT_EQ(backend->calls.size(), 1u);
    EXPECT_EQ(backend->calls[0].kind, QStringLiteral("direct"));
    // The target holds the part of the id after "pdf:printer:" and then the label.
    EXPECT_EQ(backend->calls[0].target, QStringLiteral("Zebra_ZD|Zebra"));
    EXPECT_EQ(backend->calls[0].title, QStringLiteral("TARLEX"));
    // A4 is 210 mm wide, which is 210 × 72 / 25.4 = 595.28 points.
    EXPECT_NEAR(backend->calls[0].format.widthPt, 595.28, 0.01);
    EXPECT_TRUE(backend->calls[0].pdf.startsWith("%PDF"));
    EXPECT_EQ(sending(), (std::vector<LabelProgress> { { LabelPrintPhase::sending, 3, 3 } }));

    // An undelivered job means different things by route: a named system printer counts as not
    // found, while an undelivered share or dialog, as below, counts as cancelled by the user.
    backend->direct.delivered = false;
    EXPECT_EQ(print(entries).failure, PrinterFailureKind::notFound);

    // Nothing follows the prefix, so there is no printer to name. This gives an outcome of its
    // own, apart from a named printer that does not take the job.
    settings = settings.copyWith({ .printer = pdfPrinter(PrinterKind::systemPrinter, QStringLiteral("pdf:printer:")) });
    EXPECT_EQ(print(entries).outcome, PrintOutcome::noPrinter);

    settings = settings.copyWith({ .printer = pdfPrinter(PrinterKind::share, QStringLiteral("pdf:share")) });
    EXPECT_EQ(print(entries).outcome, PrintOutcome::shared);
    EXPECT_EQ(backend->calls.back().target, QStringLiteral("tarlex-labels.pdf"));
    backend->share.delivered = false;
    EXPECT_EQ(print(entries).outcome, PrintOutcome::cancelled);

    // Without a sheet the page is the label itself: 40 × 30 mm is 113.39 × 85.04 points.
    settings = settings.copyWith({ .clearPrinter = true, .clearSheet = true });
    backend->dialog.delivered = false;
    EXPECT_EQ(print(entries).outcome, PrintOutcome::cancelled);
    EXPECT_EQ(backend->calls.back().kind, QStringLiteral("dialog"));
    EXPECT_NEAR(backend->calls.back().format.widthPt, 113.39, 0.01);
    EXPECT_NEAR(backend->calls.back().format.heightPt, 85.04, 0.01);

    // The dialog is still set to undelivered, but an exception counts first: the print fails with
    // the exception's kind instead of being cancelled.
    backend->dialog.error = std::make_exception_ptr(printing::PrinterException(PrinterFailureKind::rejected));
    EXPECT_EQ(print(entries).failure, PrinterFailureKind::rejected);
}

TEST_F(LabelPrintServiceTest, SettingsAreReadForEachPrintUnlessGiven)
{
    print({ entry(QStringLiteral("p1"), QStringLiteral("A1")) });
    settings = settings.copyWith({ .density = 12 });
    print({ entry(QStringLiteral("p1"), QStringLiteral("A1")) });
    EXPECT_EQ(loads, 2);
    // The line ending belongs to the search, so that a longer number beginning with the same
    // digits cannot match.
    EXPECT_TRUE(scripted->writes.at(1).second.contains("DENSITY 12\r\n"));

    LabelPrintOptions options;
    // Settings given with the print win over the loaded ones, and the loader is not even called:
    // loads stays at 2 and the density is 3, not 12.
    options.override = settings.copyWith({ .density = 3 });
    print({ entry(QStringLiteral("p1"), QStringLiteral("A1")) }, options);
    EXPECT_EQ(loads, 2);
    EXPECT_TRUE(scripted->writes.at(2).second.contains("DENSITY 3\r\n"));
}

TEST_F(LabelPrintServiceTest, ARenderingFailureFailsThePrintWithoutIds)
{
    settings = settings.copyWith({ .symbology = LabelSymbology::qr });
    // 4000 characters are more than the largest QR code can hold. Unlike the label without a
    // symbol in an otherwise good print, this fails the whole print, and nothing is sent.
    const LabelPrintResult result = print({ entry(QStringLiteral("p1"), QString(4000, QLatin1Char('x'))) });
    EXPECT_EQ(result.outcome, PrintOutcome::failed);
    EXPECT_TRUE(result.unprintableIds.empty());
    EXPECT_TRUE(scripted->writes.empty());
}

TEST_F(LabelPrintServiceTest, ACancelledPrintSendsNothingMore)
{
    std::vector<LabelPrintEntry> entries;
    for (int i = 0; i < 40; ++i) {
        entries.push_back(entry(QString::number(i), QStringLiteral("C") + QString::number(i)));
    }
    std::optional<LabelPrintResult> result;
    std::shared_ptr<LabelPrintJob> job = service->printData(entries, {}, [&](LabelPrintResult r) { result = r; });
    // The event loop has not run since printData returned, so no answer can have arrived yet. The
    // callback still comes after a cancel, with the outcome cancelled.
    job->cancel();
    ASSERT_TRUE(test::processEventsUntil([&] { return result.has_value(); }, kBusyMachineMs));
    EXPECT_EQ(result->outcome, PrintOutcome::cancelled);
    EXPECT_TRUE(scripted->writes.empty());
}

TEST_F(LabelPrintServiceTest, ADestroyedServiceReportsNothing)
{
    bool reported = false;
    service->printData(
        { entry(QStringLiteral("p1"), QStringLiteral("A1")) }, {}, [&](LabelPrintResult) { reported = true; });
    service.reset();
    // The render under way on the pool ends and posts its answer, which finds no service.
    ASSERT_TRUE(test::processEventsUntil(
        [] { return QThreadPool::globalInstance()->activeThreadCount() == 0; }, kBusyMachineMs))
        << "the render never ended";
    // An answer posted by the pool waits in the event queue until the loop runs. Without this step
    // the test would pass even if that answer did reach the callback.
    test::drainEvents();
    EXPECT_FALSE(reported);
}

TEST(LabelPrintProvider, ReadsTheStoredSettingsAtEachPrint)
{
    QTemporaryDir dir;
    auto dialog = std::make_shared<test::FakePrintDialog>();
    // The database lives in the temporary folder, the print dialog is a fake, and the scheduler
    // drops the work it is handed instead of running it later.
    state::ProviderContainer container(
        std::vector<state::Override> { databasePathProvider.overrideWithValue(dir.filePath(QStringLiteral("t.sqlite"))),
            printing::printDialogProvider.overrideWithValue(std::shared_ptr<printing::PrintDialog>(dialog)) },
        state::ContainerOptions { .scheduler = [](std::function<void()>) {} });
    const std::shared_ptr<LabelPrintService> service = container.read(labelPrintServiceProvider);
    ASSERT_TRUE(service);
    EXPECT_EQ(container.read(labelPrintServiceProvider), service) << "one service for the root";
    // Raw output without a printer fails as not found; stored PDF settings without a printer go
    // to the system's print dialog.
    std::optional<LabelPrintResult> result;
    // Nothing has been stored yet, so the default settings apply: raw output and no printer.
    service->printData(
        { entry(QStringLiteral("p1"), QStringLiteral("A1")) }, {}, [&](LabelPrintResult r) { result = r; });
    ASSERT_TRUE(test::processEventsUntil([&] { return result.has_value(); }, kBusyMachineMs));
    EXPECT_EQ(result->failure, PrinterFailureKind::notFound);

    // The settings change after the service was built and used. The different result below shows
    // that the service keeps no copy from its first print.
    saveLabelSettings(
        *container.read(kvRepositoryProvider), LabelSettings().copyWith({ .language = LabelLanguage::pdf }));
    result.reset();
    service->printData(
        { entry(QStringLiteral("p1"), QStringLiteral("A1")) }, {}, [&](LabelPrintResult r) { result = r; });
    ASSERT_TRUE(test::processEventsUntil([&] { return result.has_value(); }, kBusyMachineMs));
    EXPECT_EQ(result->outcome, PrintOutcome::cancelled) << "the stored language was read";
    EXPECT_EQ(dialog->titles.size(), 1u) << "the print dialog was opened for the sheet";
}

TEST(CouponLabels, EntriesCarryTheCouponsTextsUnderTheirCodes)
{
    const CouponLabelTexts texts { QStringLiteral("Corner shop"), QStringLiteral("10 % off"),
        QStringLiteral("Valid until 31.12."), std::nullopt };
    const std::vector<LabelPrintEntry> entries
        = couponEntries({ QStringLiteral("9812345678902"), QStringLiteral("SUMMER-10") }, texts);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].copies, 1);
    // The coupon's code also serves as the entry's id, so a code that cannot be printed would be
    // reported by itself.
    EXPECT_EQ(entries[0].productId, QStringLiteral("9812345678902"));
    // The value of the coupon stands where a product label has its price, and the name stays
    // empty.
    EXPECT_EQ(entries[1].data,
        (LabelData { QString(), QStringLiteral("10 % off"), QStringLiteral("SUMMER-10"), QStringLiteral("Corner shop"),
            QStringLiteral("Valid until 31.12."), std::nullopt }));

    // The plan lists the text boxes without rendering, so a box that should be absent can be
    // looked for directly.
    const LabelPlan plan = planLabel(couponLabelSettings(LabelSettings(), false), entries[1].data);
    const bool hasName
        = std::any_of(plan.texts.begin(), plan.texts.end(), [](const TextBox& b) { return b.id == TextId::name; });
    EXPECT_FALSE(hasName) << "no name box for a coupon without a name";
}

TEST(CouponLabels, SettingsUseTheClassicDesignAndOnA4TheDialog)
{
    // The design, content and digits are set to values that coupons do not use, so the checks
    // below show which settings are replaced and which are kept.
    const LabelSettings saved = LabelSettings().copyWith({ .printer = rawPrinter(QStringLiteral("scripted:x")),
        .widthMm = 58,
        .columns = 2,
        .content = LabelContent { false, false, true, false, false, true },
        .design = LabelDesign::shelf,
        .showDigits = false });
    const LabelSettings roll = couponLabelSettings(saved, false);
    EXPECT_EQ(roll.design, LabelDesign::classic);
    EXPECT_TRUE(roll.showDigits);
    EXPECT_EQ(roll.content, (LabelContent { true, true, true, true, true, false }));
    EXPECT_EQ(roll.printer, saved.printer);
    EXPECT_EQ(roll.widthMm, 58);
    EXPECT_EQ(roll.language, LabelLanguage::tspl);
    EXPECT_EQ(roll.columns, 2);

    const LabelSettings a4 = couponLabelSettings(saved, true);
    EXPECT_EQ(a4.sheet, LabelSheet::a4_3x8);
    EXPECT_EQ(a4.language, LabelLanguage::pdf);
    EXPECT_EQ(a4.columns, 1);
    // Dropping the printer is what leads the A4 print to the dialog, since PDF output without a
    // printer goes there. Columns go back to 1 because the sheet sets the arrangement.
    EXPECT_FALSE(a4.printer);
}

// The fixture's settings name a scripted raw printer, so an empty list of writes shows that the A4
// route passed it by. The second half prints the same coupon on the roll, where that printer is
// used.
TEST_F(LabelPrintServiceTest, CouponsOnA4OpenThePrintDialogWhateverPrinterIsSaved)
{
    const CouponLabelTexts texts { QStringLiteral("Shop"), QStringLiteral("5,000 IQD"), std::nullopt,
        QStringLiteral("Eid") };
    std::optional<LabelPrintResult> result;
    printCoupons(
        *service, { QStringLiteral("9812345678902") }, settings, texts, true, [&](LabelPrintResult r) { result = r; });
    ASSERT_TRUE(test::processEventsUntil([&] { return result.has_value(); }, kBusyMachineMs));
    EXPECT_EQ(result->outcome, PrintOutcome::printed);
    ASSERT_EQ(backend->calls.size(), 1u);
    EXPECT_EQ(backend->calls[0].kind, QStringLiteral("dialog"));
    // The height of A4: 297 × 72 / 25.4 = 841.89 points.
    EXPECT_NEAR(backend->calls[0].format.heightPt, 841.89, 0.01);
    EXPECT_TRUE(scripted->writes.empty());
    EXPECT_EQ(loads, 0) << "coupon labels print with the settings they are given";

    result.reset();
    printCoupons(
        *service, { QStringLiteral("9812345678902") }, settings, texts, false, [&](LabelPrintResult r) { result = r; });
    ASSERT_TRUE(test::processEventsUntil([&] { return result.has_value(); }, kBusyMachineMs));
    EXPECT_EQ(result->outcome, PrintOutcome::printed);
    ASSERT_EQ(scripted->writes.size(), 1u);
    const testing::TsplRead read = testing::readTspl(scripted->writes[0].second);
    ASSERT_EQ(read.rows.size(), 1u);
    const std::optional<testing::Decoded> code = testing::zxingDecode(read.rows[0].bitmap);
    ASSERT_TRUE(code);
    // Thirteen digits with a valid check digit become EAN-13: the first twelve give 34 + 3 × 28 =
    // 118, and 2 more are needed to reach 120, which is the last digit.
    EXPECT_EQ(code->format, QStringLiteral("EAN-13"));
    EXPECT_EQ(code->text, QStringLiteral("9812345678902"));
}

} // namespace
} // namespace label_print_service_test
} // namespace tarlex::labels
