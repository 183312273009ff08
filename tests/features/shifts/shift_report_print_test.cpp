/*
 * Prints one closed shift's report twice from the shift detail screen: first to a loopback receipt
 * printer, then as a PDF to a spooler that records its jobs. The test builds the shift through the
 * store fixture, closes it, saves a printer in the preferences and presses the screen's print
 * button; each press must use the printer saved just before it. The receipt bytes get a rough
 * check, while the figures are read from the PDF's text.
 */
#include "data/providers/kv_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "data/repositories/shift_repository.h"
#include "features/shifts/view/shift_detail_screen.h"
#include "platform/printing/command_runner.h"
#include "platform/printing/network_printer.h"
#include "platform/printing/print_backend.h"
#include "platform/printing/print_labels.h"
#include "platform/printing/printer_settings.h"
#include "platform/printing/printing_providers.h"
#include "shifts_fixture.h"

#include "support/event_loop.h"
#include "support/loopback_printer.h"
#include "support/loopback_server.h"
#include "support/spooler_runner.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace shift_report_print_test {

namespace {

using namespace tarlex;
using tarlex::shifts_test::ShiftStore;
using tarlex::shifts_test::ShiftWindow;
using tarlex::test::drainEvents;

using tarlex::test::pdfText;
using tarlex::test::SpoolerRunner;

// Starts from empty PrinterSettings and writes the whole JSON value, so a second call leaves just
// the new printer saved. The test relies on this when it replaces the receipt printer with the A4
// one.
void useReceiptPrinter(ShiftStore& store, const printing::SavedPrinter& printer)
{
    store.container.read(kvRepositoryProvider)
        ->preferences()
        .printerSettings()
        .set(printing::PrinterSettings {}.upsert(printer, true).toJson());
}

// Returns once the click's events are drained, not when the job is done, so callers must wait for
// the printing themselves. A missing button ends this helper alone; the test goes on after it.
void pressPrint(tarlex::shifts::ShiftDetailScreen& screen)
{
    QWidget* button = screen.findChild<QWidget*>(QStringLiteral("kpage-primary"));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    drainEvents();
}

TEST(ShiftReportPrint, AClosedShiftsReportReachesTheReceiptPrinterAndReadsRightAsPdf)
{
    // Shared with the print backend, so the jobs the backend hands over can be read here
    // afterwards.
    auto spooler = std::make_shared<SpoolerRunner>();
    ShiftStore store(true,
        { printing::printBackendProvider.overrideWithValue(
            std::make_shared<printing::PlatformPrintBackend>(spooler)) });
    const QString iqd = QStringLiteral("IQD");
    const QString usd = QStringLiteral("USD");
    // A receipt of an earlier shift, refunded from this one.
    const QString earlier = store.openShift({ { iqd, 0 } });
    const QString older = store.sell(earlier, 4000, { ShiftStore::cash(4000) });
    store.shifts().closeShift(earlier, { { iqd, 4000, 4000, 0 }, { usd, 0, 0, 0 } }, QString());
    const QString shift = store.openShift({ { iqd, 25000 }, { usd, 1000 } });
    store.sell(shift, 60000, { ShiftStore::cash(60000, 10000) });
    store.sell(shift, 9000, { ShiftStore::other(QStringLiteral("card"), 9000) });
    // Only the 3,000 in cash reaches the drawer; the 5,000 left as debt is no part of the expected
    // amount.
    store.sell(shift, 8000, { ShiftStore::cash(3000), ShiftStore::other(QStringLiteral("debt"), 5000) },
        QStringLiteral("partial"));
    // The void is made as manager while the cashier's shift is open, so the refund of 4,000 falls
    // in this shift and not in the closed one that took the money.
    store.signIn(QStringLiteral("manager"));
    store.voidOrder(older);
    store.signIn(QStringLiteral("cashier"));
    store.drawerExpense(shift, iqd, 2000);
    // 25,000 float + 60,000 + 3,000 cash taken - 2,000 expense - 4,000 refunded.
    store.shifts().closeShift(
        shift, { { iqd, 82000, 81000, -1000 }, { usd, 1000, 1000, 0 } }, QStringLiteral("One note short"));
    const std::optional<ShiftDetail> stored = store.shifts().shiftDetail(shift);
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->counts.size(), 2u);
    EXPECT_EQ(stored->counts[0].countedMinor, 81000);

    ShiftWindow w("en", QSize(1200, 900));
    auto* layout = new QVBoxLayout(&w.window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* screen = new tarlex::shifts::ShiftDetailScreen(store.container, nullptr, shift, &w.window);
    layout->addWidget(screen);
    w.window.show();
    drainEvents();
    drainEvents();

    tarlex::testing::LoopbackPrinter receipt;
    printing::SavedPrinter roll;
    roll.id = receipt.id();
    roll.kind = printing::PrinterKind::escPos;
    roll.type = printing::PrinterType::receipt;
    roll.label = QStringLiteral("Counter");
    roll.connection = printing::PrinterConnection::network;
    roll.printLogo = false;
    useReceiptPrinter(store, roll);
    pressPrint(*screen);
    // Both conditions matter: the connection must have closed for the job to be complete, and the
    // screen must have finished printing before the button is pressed again.
    ASSERT_TRUE(test::processEventsUntil([&] { return receipt.closed == 1 && !screen->printing(); }, 15000));
    ASSERT_EQ(receipt.jobs.size(), 1u);
    EXPECT_TRUE(receipt.jobs[0].startsWith("\x1b\x40")) << "the job starts by resetting the printer";
    // The size is a lower bound that a bare reset could not reach; the wording and amounts are
    // checked on the PDF below.
    EXPECT_GT(receipt.jobs[0].size(), 1000) << "the report's lines were sent";

    printing::SavedPrinter office;
    office.id = QStringLiteral("pdf:printer:Office_A4");
    office.kind = printing::PrinterKind::systemPrinter;
    office.type = printing::PrinterType::a4;
    office.label = QStringLiteral("Office");
    // Fixes the language of the printed report, so its text can be matched against the English
    // labels built below.
    office.locale = QStringLiteral("en");
    useReceiptPrinter(store, office);
    pressPrint(*screen);
    ASSERT_TRUE(test::processEventsUntil([&] { return !spooler->jobs.empty() && !screen->printing(); }, 15000));
    ASSERT_EQ(spooler->jobs.size(), 1u);
    EXPECT_TRUE(spooler->jobs[0].first.contains(QStringLiteral("Office_A4")));
    const QString text = pdfText(spooler->jobs[0].second);

    const printing::PrintLabels en(QStringLiteral("en"));
    const AppLocalizations& l = en.l10n();
    // pdftotext writes the amounts' narrow and no-break spaces as plain ones.
    auto loose = [](const QString& part) {
        // Turns a text into a pattern that accepts any run of whitespace between its words. "A
        // (B)" becomes A\s+\(B\), whichever kind of space stood between the two; the escaping
        // keeps brackets and dots literal.
        QStringList words;
        for (const QString& word :
            part.split(QRegularExpression(QStringLiteral("\\s"), QRegularExpression::UseUnicodePropertiesOption),
                Qt::SkipEmptyParts))
            words << QRegularExpression::escape(word);
        return words.join(QStringLiteral("\\s+"));
    };
    // Allows nothing but whitespace between label and value, so an amount printed beside another
    // label does not count as a match.
    auto line = [&](const QString& label, const QString& value) {
        return QRegularExpression(loose(label) + QStringLiteral("\\s+") + loose(value));
    };
    EXPECT_TRUE(text.contains(l.printingShiftTitle())) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Dana"))) << text.toStdString();
    EXPECT_TRUE(text.contains(line(l.printingShiftOpening(iqd), en.money(25000, iqd)))) << text.toStdString();
    EXPECT_TRUE(text.contains(line(l.printingShiftExpenses(), en.money(-2000, iqd)))) << text.toStdString();
    EXPECT_TRUE(text.contains(line(l.printingShiftExpected(), en.money(82000, iqd)))) << text.toStdString();
    EXPECT_TRUE(text.contains(line(l.printingShiftCounted(), en.money(81000, iqd)))) << text.toStdString();
    // The stored variance is -1000, but the report prints a positive 1,000 because the label
    // already says it is missing.
    EXPECT_TRUE(text.contains(line(l.printingShiftShortfall(), en.money(1000, iqd)))) << text.toStdString();
    EXPECT_TRUE(text.contains(line(l.printingShiftOpening(usd), en.money(1000, usd)))) << text.toStdString();
    // By payment method, cash is what stayed: 70,000 handed over less 10,000 change, and 3,000.
    EXPECT_TRUE(text.contains(line(en.method(QStringLiteral("cash")), en.money(63000, iqd)))) << text.toStdString();
}

} // namespace

} // namespace shift_report_print_test
