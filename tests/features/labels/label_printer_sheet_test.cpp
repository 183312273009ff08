/*
 * Checks the callbacks through which a picked printer reaches the label settings: what a save
 * stores and what a test print sends. A test builds its own window, takes the hooks made from that
 * window's container and reads the settings back from the container's key-value store. Saving and
 * printing answer through callbacks, so the event loop runs until the answer is there before
 * results are compared.
 */
#include "label_window.h"

#include "data/repositories/device_preferences.h"
#include "features/labels/view/label_printer_sheet.h"
#include "platform/labels/label_decode.h"
#include "platform/printing/labels/label_settings_rules.h"
#include "support/loopback_printer.h"

namespace tarlex::labels::label_printer_sheet_test {
namespace {

using label_window::LabelWindow;
using label_window::PrintParts;
using label_window::rawPrinter;

// Bases are built in the order they are named, so PrintParts is complete when LabelWindow's
// constructor runs, and it outlives LabelWindow on the way out.
class SheetWindow : public PrintParts, public LabelWindow {
public:
    SheetWindow()
        : LabelWindow("OWNER", "en", {}, { serviceOverride() })
    {
        kv = container->read(kvRepositoryProvider);
        hooks = labelPrinterHooks(*container, &window);
    }
    void save(const printing::SavedPrinter& printer)
    {
        // An empty optional means no answer yet, while a null exception_ptr inside it means saved
        // without error. A plain exception_ptr could not tell the two apart.
        std::optional<std::exception_ptr> answer;
        hooks.onSave(printer, [&](std::exception_ptr error) { answer = error; });
        ASSERT_TRUE(test::processEventsUntil([&] { return answer.has_value(); }));
        EXPECT_EQ(*answer, nullptr);
    }
    std::shared_ptr<KvRepository> kv;
    printer_settings::PrinterPickHooks hooks;
};

printing::SavedPrinter dialogPrinter()
{
    printing::SavedPrinter p;
    p.id = QStringLiteral("pdf:dialog");
    p.kind = printing::PrinterKind::dialog;
    return p;
}

TEST(LabelPrinterSheet, TheHooksSpeakOfLabelsAndSaveOnlyTheLabelPrinter)
{
    SheetWindow w;
    EXPECT_EQ(w.hooks.saveLabel, QStringLiteral("Use as label printer"));
    EXPECT_EQ(w.hooks.testLabel, QStringLiteral("Print test label"));
    EXPECT_EQ(w.hooks.sentText, QStringLiteral("Test label sent"));
    EXPECT_EQ(w.hooks.testHint, QStringLiteral("Print a test label first, then save."));
    // Taken as raw JSON before the first save, so the comparison at the end also notices an absent
    // value that became present.
    const std::optional<nlohmann::ordered_json> receipts = w.kv->preferences().printerSettings().get();

    // A raw printer on PDF settings with a sheet: stored, the sheet goes, TSPL.
    saveLabelSettings(*w.kv, LabelSettings().copyWith({ .language = LabelLanguage::pdf, .sheet = LabelSheet::a4_3x8 }));
    const printing::SavedPrinter raw = rawPrinter(QStringLiteral("network:192.0.2.7:9100"));
    w.save(raw);
    LabelSettings stored = loadLabelSettings(*w.kv);
    EXPECT_EQ(stored.printer, raw);
    EXPECT_EQ(stored.sheet, std::nullopt);
    EXPECT_EQ(stored.language, LabelLanguage::tspl);

    // The print dialog: PDF, and a sheet stays.
    saveLabelSettings(
        *w.kv, stored.copyWith({ .language = LabelLanguage::pdf, .sheet = LabelSheet::a4_4x10, .clearPrinter = true }));
    // The store now holds no printer, PDF and a 4 × 10 sheet, so this save has a sheet to keep.
    w.save(dialogPrinter());
    stored = loadLabelSettings(*w.kv);
    EXPECT_EQ(stored.printer, dialogPrinter());
    EXPECT_EQ(stored.language, LabelLanguage::pdf);
    EXPECT_EQ(stored.sheet, LabelSheet::a4_4x10);

    // The receipt and kitchen printers are not touched.
    EXPECT_EQ(w.kv->preferences().printerSettings().get(), receipts);
}

TEST(LabelPrinterSheet, TheTestPrintsTheSampleThroughTheCandidateWithoutStoringIt)
{
    tarlex::testing::LoopbackPrinter printer;
    SheetWindow w;
    // PDF is stored on purpose: a TSPL job can then come only from fitting the language to the
    // candidate.
    const LabelSettings before = LabelSettings().copyWith({ .language = LabelLanguage::pdf, .widthMm = 50.0 });
    saveLabelSettings(*w.kv, before);
    const printing::SavedPrinter candidate = rawPrinter(printer.id());
    printing::TransportPtr transport
        = w.registry->resolve(candidate.id, candidate.label, printing::PrinterConnection::network);
    ASSERT_TRUE(transport);
    std::optional<printer_settings::PickTestResult> result;
    w.hooks.onTest(candidate, transport, [&](printer_settings::PickTestResult r, std::exception_ptr) { result = r; });
    // The result comes from the hook and the closed count from the printer's side. Both are
    // needed, since the job's bytes are read next.
    ASSERT_TRUE(test::processEventsUntil([&] { return result.has_value() && printer.closed == 1; }));
    EXPECT_EQ(result->outcome, PrintOutcome::printed);
    const testing::TsplRead read = testing::readTspl(printer.jobs.at(0));
    ASSERT_TRUE(read.wellFormed);
    // The stored width with the language the raw printer would get.
    EXPECT_EQ(read.header.value(0), QStringLiteral("SIZE 50 mm,30 mm"));
    ASSERT_EQ(read.rows.size(), 1u);
    // The code is read back from the drawn bitmap, which proves the picture and not just the
    // command text.
    const std::optional<testing::Decoded> code = testing::zxingDecode(read.rows[0].bitmap);
    ASSERT_TRUE(code);
    EXPECT_EQ(code->text, sampleLabelBarcode());
    EXPECT_EQ(loadLabelSettings(*w.kv), before);
}

} // namespace
} // namespace tarlex::labels::label_printer_sheet_test
