/*
 * Checks the plain rules behind the printer settings page without building a widget. The tests
 * make small SavedPrinter, PrinterSettings and PrinterStoreInfo values with the helpers below,
 * hand them to planning functions such as planPrinterPage, stationRows, previewSampleInput and
 * testFollowUp, and compare the returned values. Most tests walk a table of named cases, and
 * SCOPED_TRACE puts the case name into a failure message. Expected texts mostly come from the same
 * English localization object that is passed to the code under test, so rewording a translation
 * does not break those checks.
 */
#include "features/printer_settings/flow/printer_settings_flow.h"
#include "features/printer_settings/state/print_options.h"
#include "features/printer_settings/state/printer_page.h"
#include "features/printer_settings/state/receipt_preview_model.h"
#include "features/printer_settings/state/station_targets.h"
#include "platform/printing/print_labels.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace printer_settings_state_test {

using namespace tarlex;
using namespace tarlex::printer_settings;
using namespace tarlex::printing;

namespace {

const AppLocalizations& en()
{
    // The returned reference points into this object, so it is static: a plain local would be
    // destroyed on return and leave callers with a dangling reference.
    static const PrintLabels labels(QStringLiteral("en"));
    return labels.l10n();
}

// The defaults describe an ESC/POS receipt printer on the network, so a call names just what
// differs. The label is the id in capitals: printer "k" is labelled "K", which lets the station
// test tell a label from an id.
SavedPrinter printer(const QString& id, PrinterKind kind = PrinterKind::escPos,
    PrinterConnection connection = PrinterConnection::network, PrinterType type = PrinterType::receipt)
{
    SavedPrinter p;
    p.id = id;
    p.kind = kind;
    p.connection = connection;
    p.type = type;
    p.label = id.toUpper();
    return p;
}

// Euro and Europe/Berlin are chosen apart from the IQD and Asia/Baghdad that the preview falls
// back to without a store, so a test can tell a value read from the store from a fallback.
PrinterStoreInfo store(const QString& businessType, int receiptWidth = 80, std::optional<QString> logo = std::nullopt)
{
    PrinterStoreInfo info;
    info.store.id = QStringLiteral("s1");
    info.store.name = QStringLiteral("Corner Shop");
    info.store.businessTypeKey = businessType;
    info.store.displayLocale = QStringLiteral("en");
    info.store.receiptWidthMm = receiptWidth;
    info.store.logoPath = std::move(logo);
    info.store.timezone = QStringLiteral("Europe/Berlin");
    info.store.primaryCurrencyCode = QStringLiteral("EUR");
    return info;
}

using Actions = std::vector<PrinterAction>;

TEST(PrinterPagePlan, SectionsAndMenusFollowPrintersRolesAndPermission)
{
    // upsert and assign hand back new settings and leave the object they are called on as it was.
    // The four constants are therefore separate stages: no printer, "a", "a" and "b", and then "b"
    // as kitchen printer.
    const PrinterSettings none;
    const PrinterSettings one = none.upsert(printer(QStringLiteral("a")));
    const PrinterSettings two = one.upsert(printer(QStringLiteral("b")));
    const PrinterSettings kitchen = two.assign(PrinterRole::kitchen, QStringLiteral("b"));
    struct Case {
        const char* name;
        PrinterSettings settings;
        QString business;
        bool stations;
        bool manage;
        // The id the page is asked to select. It may be empty or name a printer that is no longer
        // saved; both end up at the first printer.
        QString selected;
        // The id of the printer whose settings the page edits, or nullopt when nothing is saved.
        std::optional<QString> edited;
        // One menu per saved printer, in saved order. The outer size is also the number of entries
        // the plan must have, and an inner empty list means a printer without a menu.
        std::vector<Actions> actions;
        bool hint;
        bool heading;
    };
    // Short names keep the table readable. In "restaurant with one", { K, X } belongs to "a",
    // which can become the kitchen printer, and { R, S, X } to "b", which already is and can stop
    // being it.
    const auto R = PrinterAction::receipt;
    const auto K = PrinterAction::kitchen;
    const auto S = PrinterAction::stopKitchen;
    const auto X = PrinterAction::remove;
    // The first printer is the receipt printer here, so its menu lacks R. Kitchen actions need a
    // restaurant without stations: the same two printers give { K, X } and { R, K, X } there, but
    // { X } and { R, X } in a supermarket or once stations exist. Without permission to manage,
    // both menus are empty.
    const Case cases[] = {
        { "nothing saved", none, QStringLiteral("SUPERMARKET"), false, true, {}, std::nullopt, {}, false, false },
        { "one printer", one, QStringLiteral("SUPERMARKET"), false, true, {}, QStringLiteral("a"), { { X } }, false,
            false },
        { "two, second selected", two, QStringLiteral("SUPERMARKET"), false, true, QStringLiteral("b"),
            QStringLiteral("b"), { { X }, { R, X } }, false, true },
        { "a selection that is gone", two, QStringLiteral("SUPERMARKET"), false, true, QStringLiteral("gone"),
            QStringLiteral("a"), { { X }, { R, X } }, false, true },
        { "restaurant without a kitchen printer", two, QStringLiteral("RESTAURANT"), false, true, {},
            QStringLiteral("a"), { { K, X }, { R, K, X } }, true, true },
        { "restaurant with one", kitchen, QStringLiteral("RESTAURANT"), false, true, {}, QStringLiteral("a"),
            { { K, X }, { R, S, X } }, false, true },
        { "restaurant with stations", two, QStringLiteral("RESTAURANT"), true, true, {}, QStringLiteral("a"),
            { { X }, { R, X } }, false, true },
        { "read only", kitchen, QStringLiteral("RESTAURANT"), false, false, {}, QStringLiteral("a"), { {}, {} }, false,
            true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PrinterPagePlan plan = planPrinterPage(c.settings, store(c.business), c.stations, c.manage, c.selected);
        // Compares ids through an optional, so a plan without an edited printer can be checked
        // against nullopt without dereferencing it.
        EXPECT_EQ(plan.edited ? std::optional<QString>(plan.edited->id) : std::nullopt, c.edited);
        // This must be an ASSERT: the loop below indexes plan.entries with the expected count, and
        // a shorter plan would be read past its end.
        ASSERT_EQ(plan.entries.size(), c.actions.size());
        // Dereferencing c.edited in the loop is sound because the size test before it
        // short-circuits, and each case with two printers names an edited one. With nothing saved,
        // the loop does not run.
        for (std::size_t i = 0; i < c.actions.size(); ++i) {
            EXPECT_EQ(plan.entries[i].actions, c.actions[i]) << i;
            // Selection is drawn only when there is a choice.
            EXPECT_EQ(plan.entries[i].selected, c.actions.size() > 1 && plan.entries[i].printer.id == *c.edited);
        }
        // The hint appears in a single case: a restaurant without stations that has no kitchen
        // printer yet, seen by someone who may manage printers.
        EXPECT_EQ(plan.kitchenHint, c.hint);
        // The heading depends on having two printers rather than on permission, so the read-only
        // case still expects it.
        EXPECT_EQ(plan.settingsForHeading, c.heading);
        EXPECT_EQ(plan.stationsShown, c.stations);
    }
}

TEST(PrinterPagePlan, OnePrinterIsTheReceiptPrinterAndNothingSavedPreviewsTheDialog)
{
    // No role is assigned here. A lone printer counts as the receipt printer by itself, yet is not
    // drawn as selected because there is nothing to choose between.
    const PrinterPagePlan single = planPrinterPage(
        PrinterSettings {}.upsert(printer(QStringLiteral("a"))), store(QStringLiteral("SUPERMARKET")), false, true, {});
    ASSERT_EQ(single.entries.size(), 1u);
    EXPECT_TRUE(single.entries[0].isReceipt);
    EXPECT_FALSE(single.entries[0].selected);

    // The store's receipt width of 58 mm decides the paper when no saved printer does.
    const PrinterPagePlan empty = planPrinterPage({}, store(QStringLiteral("SUPERMARKET"), 58), false, true, {});
    EXPECT_TRUE(empty.empty());
    // With no entries the page still has something to show: the built-in default printer, which
    // also prints the logo.
    EXPECT_EQ(empty.shown, SavedPrinter::builtInDefault());
    EXPECT_EQ(empty.paper, PaperSize::roll58);
    EXPECT_TRUE(empty.shown.printLogo);

    // Without a store there is no display locale to follow, so both languages fall back to Arabic.
    const PrinterPagePlan noStore = planPrinterPage({}, std::nullopt, false, true, {});
    EXPECT_EQ(noStore.previewLanguage, QStringLiteral("ar"));
    EXPECT_EQ(noStore.storeLanguage, QStringLiteral("ar"));
    EXPECT_FALSE(noStore.hasLogo);
    // A logo path made of blanks counts as no logo, so hasLogo cannot be a plain check that the
    // optional holds a value.
    EXPECT_FALSE(
        planPrinterPage({}, store(QStringLiteral("SUPERMARKET"), 80, QStringLiteral("  ")), false, true, {}).hasLogo);
    EXPECT_TRUE(
        planPrinterPage({}, store(QStringLiteral("SUPERMARKET"), 80, QStringLiteral("logo.png")), false, true, {})
            .hasLogo);
    // The store's language is "en", so the "de" expected below can come only from the printer's
    // own locale, which takes precedence.
    SavedPrinter german = printer(QStringLiteral("a"));
    german.locale = QStringLiteral("de");
    EXPECT_EQ(planPrinterPage(PrinterSettings {}.upsert(german), store(QStringLiteral("SUPERMARKET")), false, true, {})
                  .previewLanguage,
        QStringLiteral("de"));
}

TEST(PrintOptions, PapersHintsAndLanguagesByPrinter)
{
    const AppLocalizations& l = en();
    struct Case {
        const char* name;
        bool escPos;
        bool a4;
        // Order matters as well as content: the vector is compared whole, and its first paper is
        // the one used for the hint below.
        std::vector<PaperSize> papers;
        // The sentence added when the choice of papers is restricted. Empty means no restriction,
        // and then the hint has no addition.
        QString note;
    };
    const Case cases[] = {
        { "escpos receipt", true, false, { PaperSize::roll80, PaperSize::roll58 }, l.printingPaperRollOnly() },
        { "dialog receipt", false, false, { PaperSize::roll80, PaperSize::roll58, PaperSize::a4, PaperSize::a5 }, {} },
        { "a4", false, true, { PaperSize::a4, PaperSize::a5 }, l.printingPaperA4Only() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(offeredPapers(c.escPos, c.a4), c.papers);
        const QString hint = paperHint(l, c.papers.front(), c.escPos, c.a4);
        // The expected hint is the text for the paper, then a space and the note if there is one.
        // For "escpos receipt" that is printingPaperHint80, a space and printingPaperRollOnly; for
        // "dialog receipt" it is printingPaperHint80 alone.
        EXPECT_EQ(hint,
            c.note.isEmpty() ? l.printingPaperHint80()
                             : (c.a4 ? l.printingPaperHintA4() : l.printingPaperHint80()) + u' ' + c.note);
    }
    // Cutting by command needs both an ESC/POS printer and receipt paper. Each of the two checks
    // that follow changes one of these and expects false.
    EXPECT_TRUE(cutsByCommand(printer(QStringLiteral("a"))));
    EXPECT_FALSE(cutsByCommand(printer(QStringLiteral("a"), PrinterKind::dialog)));
    EXPECT_FALSE(
        cutsByCommand(printer(QStringLiteral("a"), PrinterKind::escPos, PrinterConnection::network, PrinterType::a4)));

    // The second argument is the store's language, which the first entry names.
    const std::vector<LanguageEntry> entries = printLanguageEntries(l, QStringLiteral("ckb"));
    ASSERT_EQ(entries.size(), 6u);
    // The first entry has an empty code and stands for following the store; withPrintLanguage
    // turns that code back into "no locale" further down.
    EXPECT_EQ(entries[0].code, QString());
    // U+2068 and U+2069 isolate the language name, so a name written right to left does not
    // reorder the English words around it.
    EXPECT_TRUE(entries[0].text.contains(QChar(0x2068) + printLanguageName(QStringLiteral("ckb")) + QChar(0x2069)));
    EXPECT_EQ(entries[4].code, QStringLiteral("en"));
    EXPECT_EQ(entries[4].text, QStringLiteral("English"));

    SavedPrinter withLocale = printer(QStringLiteral("a"));
    withLocale.locale = QStringLiteral("ar");
    // An empty code and nullopt both clear a locale set earlier, so the printer follows the store
    // again instead of keeping "ar".
    EXPECT_EQ(withPrintLanguage(withLocale, QString()).locale, std::nullopt);
    EXPECT_EQ(withPrintLanguage(withLocale, std::nullopt).locale, std::nullopt);
    EXPECT_EQ(withPrintLanguage(withLocale, QStringLiteral("en")).locale, QStringLiteral("en"));
}

TEST(StationTargets, RowsLabelsNotesAndChoices)
{
    const AppLocalizations& l = en();
    // "cold" differs from the others in its last value, false, and still gets a row. That value
    // also decides whether the note about a missing printer can appear.
    const std::vector<PrintStation> stations { { QStringLiteral("grill"), QStringLiteral("Grill"), true },
        { QStringLiteral("bar"), QStringLiteral("Bar"), true },
        { QStringLiteral("cold"), QStringLiteral("Cold"), false },
        { QStringLiteral("pass"), QStringLiteral("Pass"), true } };
    // The order of the upserts is the order in which the choices list these printers further down.
    // "grill" gets no target of its own, to show what an unassigned station falls back to.
    PrinterSettings settings = PrinterSettings {}
                                   .upsert(printer(QStringLiteral("r")))
                                   .upsert(printer(QStringLiteral("k")))
                                   .upsert(printer(QStringLiteral("d"), PrinterKind::dialog, PrinterConnection::system))
                                   .assign(PrinterRole::kitchen, QStringLiteral("k"))
                                   .assignStation(QStringLiteral("pass"), QStringLiteral("off"))
                                   .assignStation(QStringLiteral("cold"), QStringLiteral("d"));
    // Written straight into the map, this leaves "bar" with a target that matches none of the
    // three printers, as when a printer is removed after a station was assigned to it.
    settings.stations[QStringLiteral("bar")] = QStringLiteral("removed-printer");
    const std::vector<StationRow> rows = stationRows(stations, settings);
    struct Expect {
        QString label;
        QString choice;
        bool note;
    };
    // One expectation per station, in the order of the stations list. Label and choice are
    // separate because they can differ: the dialog printer "d" is chosen by its id but labelled
    // with the system printing text, not "D".
    const Expect expected[] = {
        { QStringLiteral("K"), QStringLiteral("k"), false }, // the kitchen printer serves the first station
        { l.kitchenPrinterLikeReceipt(), QStringLiteral("receipt"), false }, // a removed target falls back
        { l.printingModeSystem(), QStringLiteral("d"), false }, // not automatic: no note for the dialog
        { l.kitchenPrinterOff(), QStringLiteral("off"), false },
    };
    // Guards the loop, which runs over rows and uses the same index on the four expectations.
    ASSERT_EQ(rows.size(), 4u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].station.id.toStdString());
        EXPECT_EQ(stationTargetLabel(l, rows[i].target), expected[i].label);
        EXPECT_EQ(rows[i].choice, expected[i].choice);
        EXPECT_EQ(rows[i].noPrinterNote, expected[i].note);
    }
    // An automatic station on the print dialog, or on no printer at all, gets the note.
    PrinterSettings dialogOnly
        = PrinterSettings {}
              .upsert(printer(QStringLiteral("d"), PrinterKind::dialog, PrinterConnection::system))
              .assignStation(QStringLiteral("grill"), QStringLiteral("d"));
    // "grill" prints to the same dialog printer as "cold" above, but it is automatic and "cold" is
    // not, so here the note is expected.
    EXPECT_TRUE(stationRows({ stations[0] }, dialogOnly).front().noPrinterNote);
    EXPECT_TRUE(stationRows({ stations[0] }, PrinterSettings {}).front().noPrinterNote);

    const std::vector<ui::ChoiceOption<QString>> choices = stationChoices(l, settings);
    // Five choices: following the receipt printer comes first, off comes last, and the three saved
    // printers stand between them.
    ASSERT_EQ(choices.size(), 5u);
    EXPECT_EQ(choices.front().value, QStringLiteral("receipt"));
    EXPECT_EQ(choices[1].label, QStringLiteral("R"));
    EXPECT_EQ(choices[3].label, l.printingModeSystem());
    EXPECT_EQ(choices.back().value, QStringLiteral("off"));
}

TEST(ReceiptPreviewModel, WidthsSampleDefaultsAndKeys)
{
    struct Width {
        PaperSize paper;
        double available;
        int width;
    };
    // Each paper has a widest preview: 300, 230 or 340. Less space shrinks it, with fractions
    // dropped, so 250.7 gives 250. It stops at 160: with 100 available the result is still 160,
    // wider than the space.
    for (const Width& w : { Width { PaperSize::roll80, 500, 300 }, Width { PaperSize::roll58, 500, 230 },
             Width { PaperSize::a4, 500, 340 }, Width { PaperSize::a5, 500, 340 },
             Width { PaperSize::roll80, 250.7, 250 }, Width { PaperSize::roll80, 100, 160 } }) {
        EXPECT_EQ(previewTargetWidth(w.paper, w.available), w.width);
    }
    // The seconds and milliseconds are there to be dropped: 09:41:37.250 must become 09:41:00 in
    // the sample, so the preview does not change within a minute.
    const QDateTime now = QDateTime(QDate(2026, 12, 17), QTime(9, 41, 37, 250), Qt::UTC);
    // No store and no cashier are given, so this input shows the fallbacks: the app name as store
    // name, the Baghdad time zone, IQD and no tax.
    const SampleReceiptInput bare = previewSampleInput(
        { std::nullopt, PaperSize::a4, QStringLiteral("en"), std::nullopt, now, QStringLiteral("Tarlex") });
    EXPECT_EQ(bare.store.name, QStringLiteral("Tarlex"));
    EXPECT_EQ(bare.store.timezone, QStringLiteral("Asia/Baghdad"));
    EXPECT_EQ(bare.currencyCode, QStringLiteral("IQD"));
    EXPECT_EQ(bare.taxBp, 0);
    EXPECT_TRUE(bare.taxInclusive);
    // The sample is a roll receipt even for A4, so the paper width becomes 80 mm rather than that
    // of a sheet.
    EXPECT_EQ(bare.store.paperMm, 80);
    EXPECT_EQ(bare.at, QDateTime(QDate(2026, 12, 17), QTime(9, 41), Qt::UTC));

    PrinterStoreInfo taxed = store(QStringLiteral("SUPERMARKET"));
    // The rate stays at 1500 while tax is switched off, so a taxBp of 0 below proves that the
    // switch is read and not just the rate.
    taxed.store.taxEnabled = false;
    taxed.store.defaultTaxBp = 1500;
    taxed.secondCurrency = QStringLiteral("USD");
    taxed.rateMicros = 1'310'000'000;
    const SampleReceiptInput withStore
        = previewSampleInput({ taxed, PaperSize::roll58, QStringLiteral("de"), QStringLiteral("Sara"), now, {} });
    // The store was built with 80 mm, so 58 shows that the chosen paper overrides the store's
    // receipt width.
    EXPECT_EQ(withStore.store.paperMm, 58);
    EXPECT_EQ(withStore.taxBp, 0);
    EXPECT_EQ(withStore.currencyCode, QStringLiteral("EUR"));
    EXPECT_EQ(withStore.secondaryCurrencyCode, QStringLiteral("USD"));
    EXPECT_EQ(withStore.cashierName, QStringLiteral("Sara"));
    // IQD amounts have no minor digits in the sample; a code such as XYZ gets two.
    EXPECT_EQ(withStore.minorDigitsOf(QStringLiteral("IQD")), 0);
    EXPECT_EQ(withStore.minorDigitsOf(QStringLiteral("XYZ")), 2);

    const PageSpec spec = previewSpec(PaperSize::roll80, 300);
    // The page spec must come out exactly as wide as the requested pixels, with no rounding on the
    // way through millimetres or dots.
    EXPECT_EQ(spec.widthPx(), 300);
}

TEST(PrinterSettingsFlowRules, WhatFollowsATestPage)
{
    const SavedPrinter network = printer(QStringLiteral("network:10.0.0.4:9100"));
    const SavedPrinter usb = printer(QStringLiteral("usb:1"), PrinterKind::escPos, PrinterConnection::usb);
    SavedPrinter ipp = printer(
        QStringLiteral("pdf:ipp:10.0.0.4:631"), PrinterKind::ipp, PrinterConnection::network, PrinterType::a4);
    // A failure that also carries the fallback flag. It shows that the flag is looked at before
    // the failure, which by itself would lead to no follow-up.
    PrintResult fallback = PrintResult::failedWith(PrinterFailureKind::unsupported);
    fallback.usedDialogFallback = true;
    struct Case {
        const char* name;
        PrintResult result;
        SavedPrinter receipt;
        TestFollowUp followUp;
    };
    // The question whether the page came out is asked after a successful print on a network
    // ESC/POS printer. USB does not lead to it, and neither does IPP, though that printer is on
    // the network too.
    const Case cases[] = {
        { "network receipt printed", PrintResult::of(PrintOutcome::printed), network, TestFollowUp::askCameOut },
        { "network receipt failed", PrintResult::failedWith(PrinterFailureKind::timeout), network, TestFollowUp::none },
        { "usb receipt printed", PrintResult::of(PrintOutcome::printed), usb, TestFollowUp::none },
        { "ipp fell back", fallback, ipp, TestFollowUp::dialogFallback },
        { "ipp printed", PrintResult::of(PrintOutcome::printed), ipp, TestFollowUp::none },
        { "dialog", PrintResult::of(PrintOutcome::printed), SavedPrinter::builtInDefault(), TestFollowUp::none },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(testFollowUp(c.result, c.receipt), c.followUp);
    }
    // The job is built from fixed texts and the epoch instead of the current time, so the result
    // is the same on each run. No time zone is given, and the job then uses Asia/Baghdad.
    const StationPrintJob job = stationTestJob({ QStringLiteral("grill"), QStringLiteral("Grill"), true },
        en().kitchenTicketTest(QStringLiteral("Grill")), en().kitchenTicketTestLine(), QStringLiteral("en"),
        QDateTime::fromMSecsSinceEpoch(0, Qt::UTC), QString());
    EXPECT_EQ(job.stationId, QStringLiteral("grill"));
    // Spelled out instead of taken from the localization, so this also checks that the station
    // name lands in the translated text.
    EXPECT_EQ(job.data.stationName, QStringLiteral("Test — Grill"));
    ASSERT_EQ(job.data.lines.size(), 1u);
    // Quantities are in thousandths, so 1000 is one piece.
    EXPECT_EQ(job.data.lines[0].quantityMilli, 1000);
    EXPECT_EQ(job.data.lines[0].packQty, 1);
    EXPECT_EQ(job.data.timeZone, QStringLiteral("Asia/Baghdad"));
}

} // namespace

} // namespace printer_settings_state_test
