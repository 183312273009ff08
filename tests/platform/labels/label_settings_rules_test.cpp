/*
 * Checks the rules that keep label settings consistent when the size, sheet, language or printer
 * changes. A rule function takes settings and returns a changed copy, so a test can start several
 * changes from the same base. Two constraints tie the parts together: a sheet requires the PDF
 * language, and a stored printer has to fit the language. The first tests take the rules one by
 * one; the last chains them, with the result of one change as the input of the next.
 */
#include "platform/printing/labels/label_settings_rules.h"

#include <gtest/gtest.h>

namespace tarlex::labels {
namespace label_settings_rules_test {
namespace {

using printing::PrinterConnection;
using printing::PrinterKind;
using printing::SavedPrinter;

// Gives the same field values on repeated calls for a kind, so a test can compare a result with a
// fresh printerOf(kind) instead of keeping the original. Only escPos sets the connection here; the
// other kinds keep the default of SavedPrinter.
SavedPrinter printerOf(PrinterKind kind)
{
    SavedPrinter p;
    p.kind = kind;
    switch (kind) {
    case PrinterKind::escPos:
        p.id = QStringLiteral("network:10.0.0.9:9100");
        p.connection = PrinterConnection::network;
        break;
    case PrinterKind::dialog:
        p.id = QStringLiteral("pdf:dialog");
        break;
    case PrinterKind::systemPrinter:
        p.id = QStringLiteral("pdf:printer:Zebra");
        break;
    case PrinterKind::share:
        p.id = QStringLiteral("pdf:share");
        break;
    case PrinterKind::ipp:
        p.id = QStringLiteral("pdf:ipp:10.0.0.7:631");
        break;
    }
    return p;
}

// The kinds that fit PDF and no other language. escPos, the one kind of printerOf left out here,
// is the reverse: it fits tspl and escpos but not PDF.
const PrinterKind kPdfKinds[]
    = { PrinterKind::dialog, PrinterKind::systemPrinter, PrinterKind::share, PrinterKind::ipp };

TEST(LabelSettingsRules, SizesAreRoundedAndKeptWithinTheirLimits)
{
    const LabelSettings base = LabelSettings().copyWith({ .sheet = LabelSheet::a4_3x8 });
    struct Case {
        const char* name;
        LabelSizeChange change;
        double width;
        double height;
        double gap;
    };
    // Width is held to 15 to 120 mm, height to 10 to 200 and the gap to 0 to 10; a size left out
    // of the change keeps the base's 40 x 30 mm with a 2 mm gap. Values in range round to a tenth:
    // 50.06 becomes 50.1, and the half in 20.05 goes up to 20.1.
    const Case cases[] = {
        { "width 12", { .widthMm = 12 }, 15, 30, 2 },
        { "width 130", { .widthMm = 130 }, 120, 30, 2 },
        { "height 5", { .heightMm = 5 }, 40, 10, 2 },
        { "height 250", { .heightMm = 250 }, 40, 200, 2 },
        { "gap 11", { .gapMm = 11 }, 40, 30, 10 },
        { "gap -1", { .gapMm = -1 }, 40, 30, 0 },
        { "width 50.06", { .widthMm = 50.06 }, 50.1, 30, 2 },
        { "all three", { 60.04, 20.05, 3.33 }, 60, 20.1, 3.3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LabelSettings s = labelWithSize(base, c.change);
        EXPECT_DOUBLE_EQ(s.widthMm, c.width);
        EXPECT_DOUBLE_EQ(s.heightMm, c.height);
        EXPECT_DOUBLE_EQ(s.gapMm, c.gap);
        EXPECT_EQ(s.sheet, LabelSheet::a4_3x8) << "a chosen sheet stays";
    }
}

TEST(LabelSettingsRules, ASheetMeansPdfOneColumnAndNoRawPrinter)
{
    // Three columns and a raw printer both conflict with a sheet, so the change below has
    // something to reset in each.
    const LabelSettings raw = LabelSettings().copyWith({ .printer = printerOf(PrinterKind::escPos), .columns = 3 });
    const LabelSettings onSheet = labelWithSheet(raw, LabelSheet::a4_3x8);
    EXPECT_EQ(onSheet.sheet, LabelSheet::a4_3x8);
    EXPECT_EQ(onSheet.language, LabelLanguage::pdf);
    EXPECT_EQ(onSheet.columns, 1);
    EXPECT_FALSE(onSheet.printer);

    // The dialog printer fits PDF, so it survives the same change that drops the raw one.
    const LabelSettings dialog = raw.copyWith({ .printer = printerOf(PrinterKind::dialog) });
    const LabelSettings dialogSheet = labelWithSheet(dialog, LabelSheet::a4_3x8);
    EXPECT_EQ(dialogSheet.printer, printerOf(PrinterKind::dialog));

    // Removing the sheet restores nothing: PDF stays, and so does the printer that depends on it.
    const LabelSettings roll = labelWithSheet(dialogSheet, std::nullopt);
    EXPECT_FALSE(roll.sheet);
    EXPECT_EQ(roll.language, LabelLanguage::pdf);
    EXPECT_EQ(roll.printer, printerOf(PrinterKind::dialog));
}

TEST(LabelSettingsRules, ALanguageChangeDropsAPrinterThatDoesNotFit)
{
    const LabelSettings sheet
        = LabelSettings().copyWith({ .language = LabelLanguage::pdf, .sheet = LabelSheet::a4_3x8 });
    // The sheet wins over the requested language: the result equals the input, because tspl with a
    // sheet would break the first constraint.
    EXPECT_EQ(labelWithLanguage(sheet, LabelLanguage::tspl), sheet);

    const LabelSettings raw = LabelSettings().copyWith({ .printer = printerOf(PrinterKind::escPos) });
    EXPECT_FALSE(labelWithLanguage(raw, LabelLanguage::pdf).printer);
    EXPECT_EQ(labelWithLanguage(raw, LabelLanguage::pdf).language, LabelLanguage::pdf);
    EXPECT_EQ(labelWithLanguage(raw, LabelLanguage::escpos).printer, printerOf(PrinterKind::escPos));
    EXPECT_EQ(labelWithLanguage(raw, LabelLanguage::escpos).language, LabelLanguage::escpos);

    const LabelSettings system = LabelSettings().copyWith(
        { .language = LabelLanguage::pdf, .printer = printerOf(PrinterKind::systemPrinter) });
    EXPECT_FALSE(labelWithLanguage(system, LabelLanguage::tspl).printer);
    // With no printer to check, nothing but the language changes.
    EXPECT_EQ(labelWithLanguage(LabelSettings(), LabelLanguage::escpos),
        LabelSettings().copyWith({ .language = LabelLanguage::escpos }));
}

TEST(LabelSettingsRules, PrintersFitByKind)
{
    for (const LabelLanguage language : { LabelLanguage::tspl, LabelLanguage::escpos }) {
        EXPECT_TRUE(printerFitsLanguage(printerOf(PrinterKind::escPos), language));
        for (const PrinterKind kind : kPdfKinds) {
            EXPECT_FALSE(printerFitsLanguage(printerOf(kind), language));
        }
    }
    EXPECT_FALSE(printerFitsLanguage(printerOf(PrinterKind::escPos), LabelLanguage::pdf));
    for (const PrinterKind kind : kPdfKinds) {
        EXPECT_TRUE(printerFitsLanguage(printerOf(kind), LabelLanguage::pdf));
    }
}

TEST(LabelSettingsRules, TheLanguageFollowsANewPrinter)
{
    const SavedPrinter raw = printerOf(PrinterKind::escPos);
    const LabelSettings pdf = LabelSettings().copyWith({ .language = LabelLanguage::pdf });
    // The language moves only if the printer cannot use the current one: PDF falls back to tspl,
    // while escpos already fits the raw printer and stays.
    EXPECT_EQ(labelWithPrinter(pdf, raw).language, LabelLanguage::tspl);
    EXPECT_EQ(labelWithPrinter(pdf, raw).printer, raw);
    EXPECT_EQ(labelWithPrinter(LabelSettings().copyWith({ .language = LabelLanguage::escpos }), raw).language,
        LabelLanguage::escpos);

    const LabelSettings sheet = pdf.copyWith({ .widthMm = 58, .columns = 1, .sheet = LabelSheet::a4_4x10 });
    // Here the printer wins and the sheet goes, the opposite of a language change, where the sheet
    // wins. A raw printer cannot take PDF, and a sheet cannot do without it.
    const LabelSettings rawOnSheet = labelWithPrinter(sheet, raw);
    EXPECT_FALSE(rawOnSheet.sheet);
    EXPECT_EQ(rawOnSheet.language, LabelLanguage::tspl);
    EXPECT_EQ(rawOnSheet.widthMm, 58) << "size and columns stay";

    for (const PrinterKind kind : kPdfKinds) {
        SCOPED_TRACE(static_cast<int>(kind));
        EXPECT_EQ(languageForPrinter(printerOf(kind), LabelLanguage::tspl), LabelLanguage::pdf);
        const LabelSettings chosen
            = labelWithPrinter(sheet.copyWith({ .language = LabelLanguage::pdf }), printerOf(kind));
        EXPECT_EQ(chosen.language, LabelLanguage::pdf);
        EXPECT_EQ(chosen.sheet, LabelSheet::a4_4x10);
        EXPECT_EQ(labelWithPrinter(LabelSettings(), printerOf(kind)).language, LabelLanguage::pdf);
    }
}

TEST(LabelSettingsRules, EveryChangeKeepsSheetAndPrinterConsistent)
{
    // Any sequence of rule changes leaves a set sheet with PDF and a set printer fitting.
    const SavedPrinter printers[]
        = { printerOf(PrinterKind::escPos), printerOf(PrinterKind::dialog), printerOf(PrinterKind::share) };
    const LabelLanguage languages[] = { LabelLanguage::tspl, LabelLanguage::escpos, LabelLanguage::pdf };
    const std::optional<LabelSheet> sheets[] = { std::nullopt, LabelSheet::a4_3x8 };
    // Carried from step to step, so a rule meets whatever the earlier ones left. For example, step
    // 3 brings the dialog printer and PDF, step 5 sets the sheet, step 7 asks for tspl and is
    // ignored because of that sheet, and step 9 picks the raw printer, which removes the sheet and
    // returns to tspl.
    LabelSettings s;
    for (int step = 0; step < 60; ++step) {
        switch (step % 3) {
        case 0:
            s = labelWithPrinter(s, printers[(step / 3) % 3]);
            break;
        case 1:
            s = labelWithLanguage(s, languages[(step / 2) % 3]);
            break;
        case 2:
            s = labelWithSheet(s, sheets[(step / 5) % 2]);
            break;
        }
        SCOPED_TRACE(step);
        if (s.sheet) {
            EXPECT_EQ(s.language, LabelLanguage::pdf);
        }
        if (s.printer) {
            EXPECT_TRUE(printerFitsLanguage(*s.printer, s.language));
        }
    }
}

} // namespace
} // namespace label_settings_rules_test
} // namespace tarlex::labels
