#include "print_service_fixture.h"

#include "data/repositories/currency_repository.h"
#include "data/repositories/employee_repository.h"
#include "data/repositories/expense_repository.h"
#include "data/repositories/payroll_repository.h"
#include "data/repositories/setup_authority.h"
#include "data/repositories/shift_repository.h"
#include "platform/printing/escpos.h"
#include "platform/printing/print_layout.h"
#include "support/roll_job.h"
#include "support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace print_report_service_test {

using namespace tarlex;
using namespace tarlex::printing;
using namespace tarlex::testing;

namespace {

const QString kIqd = QStringLiteral("IQD");

// The dinar store of the print service tests with a shift repository and the payroll, so that
// shift reports, statements and payslips load as the program loads them.
class PrintReportTest : public PrintServiceTest {
protected:
    void SetUp() override
    {
        PrintServiceTest::SetUp();
        StoreCurrenciesCompanion link = StoreCurrenciesCompanion::insert(QStringLiteral("s1"), kIqd);
        link.isPrimary = true;
        insert(db(), app().storeCurrencies(), link);
        shifts = std::make_shared<ShiftRepository>(app(), &clock, &session);
        customers = std::make_shared<CustomerRepository>(app(), &clock, &session);
        payroll = std::make_shared<PayrollRepository>(app(), &clock, &session);
        employees = std::make_shared<EmployeeRepository>(app(), &clock, &session);
        expenses = std::make_unique<ExpenseRepository>(app(), &clock, &session);
        loader = std::make_shared<PrintDataLoader>(std::shared_ptr<AppDatabase>(m_app.get(), [](AppDatabase*) {}),
            std::make_shared<StoreRepository>(app(), &clock, &session),
            std::make_shared<CurrencyRepository>(app(), &clock, &session), orders, customers,
            std::shared_ptr<TableBillRepository>(repo.get(), [](TableBillRepository*) {}), shifts, payroll, employees);
        TarlexPrintService::Parts parts;
        parts.loadSettings = [this] { return settings; };
        parts.loader = loader;
        parts.loadLogo = [](const QString&) { return std::nullopt; };
        parts.backend = backend;
        parts.registry = registry;
        parts.now = [] { return at(); };
        service = std::make_unique<TarlexPrintService>(std::move(parts));
    }

    // A shift of the owner with 50,000 dinars in the drawer, a cash sale of 7,250 (10,000
    // tendered, 2,750 change), an expense of 1,500 from the drawer and 2,000 handed to a
    // customer.
    QString shiftWithMovements()
    {
        const QString shiftId = shifts->openShift({ { kIqd, 50000 } }, QStringLiteral("term1"), QStringLiteral("m1"));
        const QString orderId = bookSale();
        db().execute(QStringLiteral("UPDATE orders SET shift_id = ?, terminal_id = 'term1' WHERE id = ?"),
            { SqlValue(shiftId), SqlValue(orderId) });
        ExpenseDraft expense;
        expense.categoryKey = QStringLiteral("hospitality");
        expense.currencyCode = kIqd;
        expense.amountMinor = 1500;
        expense.spentOn = QStringLiteral("2024-03-01");
        expense.fromDrawer = true;
        expense.shiftId = shiftId;
        expenses->createExpense(expense);
        CustomerDraft rawaDraft;
        rawaDraft.name = QStringLiteral("Rawa");
        const QString rawa = customers->saveCustomer(rawaDraft);
        customers->giveToCustomer(
            2000, kIqd, rawa, QStringLiteral("CASH_OUT"), std::nullopt, std::nullopt, shiftId, QStringLiteral("m1"));
        return shiftId;
    }

    std::optional<PrintResult> print(const std::function<void(PrintResultDone)>& job)
    {
        std::optional<PrintResult> result;
        job([&](PrintResult r) { result = r; });
        EXPECT_FALSE(result) << "reported inside the call";
        return await(result);
    }

    std::shared_ptr<ShiftRepository> shifts;
    std::shared_ptr<CustomerRepository> customers;
    std::shared_ptr<PayrollRepository> payroll;
    std::shared_ptr<EmployeeRepository> employees;
    std::unique_ptr<ExpenseRepository> expenses;
};

// The pairs of a document as "label = value".
QStringList pairs(const PrintBlocks& blocks)
{
    QStringList out;
    for (const auto& b : blocks) {
        if (const auto* p = dynamic_cast<const PPair*>(b.get()))
            out << p->label + QStringLiteral(" = ") + p->value;
    }
    return out;
}

QByteArray rasterJob(const PrintBlocks& blocks, const SavedPrinter& printer, bool rtl)
{
    return rollJobOf(blocks, printer, rtl);
}

// A poppler tool's standard output for a PDF.
QString poppler(const QString& tool, QStringList arguments, const QByteArray& pdf)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/doc.pdf");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pdf);
    file.close();
    arguments << path;
    if (tool.endsWith(QLatin1String("pdftotext")))
        arguments << QStringLiteral("-"); // the text to standard output
    QProcess process;
    process.start(tool, arguments);
    EXPECT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

TEST_F(PrintReportTest, AnOpenShiftShowsItsExpenseAndCashOutAndTheyExplainTheExpectedCash)
{
    const QString shiftId = shiftWithMovements();
    // With the expenses screens switched off the drawer still paid the expense.
    for (const bool expensesOn : { true, false }) {
        SCOPED_TRACE(expensesOn ? "expenses on" : "expenses off");
        db().execute(QStringLiteral("UPDATE stores SET expenses_enabled = ?"), { SqlValue(int64_t(expensesOn)) });
        const std::optional<ShiftReportData> data = loader->shiftReport(shiftId);
        ASSERT_TRUE(data);
        EXPECT_FALSE(data->closedAt);

        // The drawer's expectation from the repositories' own reads.
        std::vector<ShiftPayment> payments;
        for (const ShiftPaymentRow& row : shifts->paymentsForShift(shiftId))
            payments.push_back({ row.payment.methodKey, row.payment.currencyCode, row.payment.amountMinor,
                row.payment.changeMinor, row.payment.changeCurrencyCode });
        const std::vector<CashExpectation> expected = expectedCash(payments, { { kIqd, 50000 } },
            DrawerMovements { .customerCashOuts = shifts->cashOutsForShift(shiftId),
                .debtPayments = {},
                .expenses = shifts->expensesForShift(shiftId, std::nullopt),
                .refunds = {} });
        ASSERT_EQ(expected.size(), 1u);
        EXPECT_EQ(expected[0].expensesMinor, 1500);
        EXPECT_EQ(expected[0].cashOutMinor, 2000);
        ASSERT_EQ(data->counts.size(), 1u);
        EXPECT_EQ(data->counts[0],
            (ShiftCountLine { kIqd, 50000, expected[0].expectedMinor, std::nullopt, std::nullopt, 1500, 2000 }));

        const PrintLabels en(QStringLiteral("en"));
        const QStringList lines = pairs(shiftReportBlocks(*data, en));
        const auto tillCount
            = lines.mid(lines.indexOf(QStringLiteral("Opening float (IQD) = ") + en.money(50000, kIqd)));
        ASSERT_GE(tillCount.size(), 4);
        EXPECT_EQ(tillCount.mid(0, 4),
            (QStringList { QStringLiteral("Opening float (IQD) = ") + en.money(50000, kIqd),
                QStringLiteral("Expenses from drawer = ") + en.money(-1500, kIqd),
                QStringLiteral("Cash to customers = ") + en.money(-2000, kIqd),
                QStringLiteral("Expected = ") + en.money(expected[0].expectedMinor, kIqd) }));
        // Opening, takings and what left the drawer add up to the expected amount.
        EXPECT_EQ(
            expected[0].expectedMinor, 50000 + expected[0].cashInMinor - expected[0].changeGivenMinor - 1500 - 2000);
        EXPECT_TRUE(lines.contains(QStringLiteral("Closed = Still open")));
        EXPECT_TRUE(lines.filter(QStringLiteral("Counted")).isEmpty());
    }
}

TEST_F(PrintReportTest, AClosedShiftsReportReachesTheLoopbackPrinter)
{
    const QString shiftId = shiftWithMovements();
    const std::optional<ShiftReportData> open = loader->shiftReport(shiftId);
    ASSERT_TRUE(open);
    const int64_t expected = open->counts.at(0).expectedMinor;
    shifts->closeShift(
        shiftId, { ShiftCloseCount { kIqd, expected, expected - 2000, -2000 } }, QStringLiteral("Short by a note"));

    LoopbackPrinter printer;
    const SavedPrinter saved = rasterPrinter(printer.id());
    useReceiptPrinter(saved);
    EXPECT_EQ(print([&](PrintResultDone done) { service->printShiftReport(shiftId, done); }),
        PrintResult::of(PrintOutcome::printed));
    ASSERT_TRUE(test::processEventsUntil([&] { return printer.closed == 1; }));
    ASSERT_EQ(printer.jobs.size(), 1u);

    const std::optional<ShiftReportData> data = loader->shiftReport(shiftId);
    ASSERT_TRUE(data);
    ASSERT_TRUE(data->closedAt);
    EXPECT_EQ(data->cashierName, QStringLiteral("Ali"));
    EXPECT_EQ(data->summary.orderCount, 1);
    EXPECT_EQ(data->summary.totalMinor, 7250);
    ASSERT_EQ(data->counts.size(), 1u);
    EXPECT_EQ(data->counts[0], (ShiftCountLine { kIqd, 50000, expected, expected - 2000, -2000, 1500, 2000 }));
    const PrintLabels ar(QStringLiteral("ar"));
    EXPECT_TRUE(pairs(shiftReportBlocks(*data, ar))
                    .contains(ar.l10n().printingShiftShortfall() + QStringLiteral(" = ") + ar.money(2000, kIqd)));
    const QByteArray job = rasterJob(shiftReportBlocks(*data, ar), saved, true);
    EXPECT_TRUE(printer.jobs[0] == job) << "the printer got other bytes than the encoder made";

    // A shift that is not there fails before anything is sent.
    EXPECT_EQ(print([&](PrintResultDone done) { service->printShiftReport(QStringLiteral("nope"), done); }),
        PrintResult::failedWith(PrinterFailureKind::unknown));
    test::drainEvents();
    EXPECT_EQ(printer.jobs.size(), 1u);
}

TEST_F(PrintReportTest, ATwoPageStatementCarriesItsTableHeaderOnBothA4Pages)
{
    signIn(QStringLiteral("m1"));
    CustomerDraft draft;
    draft.name = QStringLiteral("Ahmad Karim");
    draft.phone = QStringLiteral("+9647501234567");
    const QString ahmad = customers->saveCustomer(draft);
    for (int i = 0; i < 45; ++i) {
        wall.advance(std::chrono::hours(5));
        LedgerEntryDraft entry;
        entry.amountMinor = i % 4 == 3 ? -6000 : 2500 + 250 * i;
        entry.currencyCode = kIqd;
        entry.customerId = ahmad;
        entry.typeKey = i % 4 == 3 ? QStringLiteral("PAYMENT") : QStringLiteral("CHARGE");
        entry.methodKey = QStringLiteral("cash");
        customers->addLedgerEntry(entry, SetupAuthority::actor());
    }
    const std::optional<StatementData> data = loader->statement(ahmad, at());
    ASSERT_TRUE(data);
    EXPECT_EQ(data->entries.size(), 45u);
    EXPECT_EQ(data->customerPhone, QStringLiteral("+9647501234567"));
    EXPECT_TRUE(data->entries.front().createdAt.endsWith(QLatin1Char('Z')));

    SavedPrinter office = pdfPrinter(QStringLiteral("pdf:dialog"), PrinterKind::dialog);
    office.locale = QStringLiteral("en");
    useReceiptPrinter(office);
    EXPECT_EQ(print([&](PrintResultDone done) { service->printCustomerStatement(ahmad, done); }),
        PrintResult::of(PrintOutcome::printed));
    ASSERT_EQ(backend->calls.size(), 1u);
    const ScriptedBackend::Call& call = backend->calls[0];
    EXPECT_EQ(call.title, QStringLiteral("Ahmad Karim"));
    EXPECT_NEAR(call.format.heightPt, 297 * 72 / 25.4, 0.5) << "a full A4 sheet";
    QFile saved(QDir(testOutputDir()).filePath(QStringLiteral("print/statement_en_a4_two_pages.pdf")));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(saved).path()));
    ASSERT_TRUE(saved.open(QIODevice::WriteOnly));
    saved.write(call.pdf);
    saved.close();

    const QString info = poppler(QStringLiteral("/usr/bin/pdfinfo"), {}, call.pdf);
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Ahmad Karim")))) << info.toStdString();
    for (const int page : { 1, 2 }) {
        SCOPED_TRACE(page);
        const QString text = poppler(QStringLiteral("/usr/bin/pdftotext"),
            { QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
                QStringLiteral("-layout") },
            call.pdf);
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Date\\s+Detail\\s+Amount\\s+Balance"))))
            << text.toStdString();
    }
    // The text lies beneath the page images, which are still what prints: one lossless image a page.
    const QStringList images = poppler(QStringLiteral("/usr/bin/pdfimages"), { QStringLiteral("-list") }, call.pdf)
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                   .mid(2);
    ASSERT_EQ(images.size(), 2);
    for (const QString& row : images) {
        const QStringList fields = row.simplified().split(QLatin1Char(' '));
        EXPECT_EQ(fields[3], QStringLiteral("1654"));
        EXPECT_EQ(fields[4], QStringLiteral("2339"));
        EXPECT_NE(fields[8], QStringLiteral("jpeg"));
    }
    const QString first = poppler(QStringLiteral("/usr/bin/pdftotext"),
        { QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1") }, call.pdf);
    EXPECT_TRUE(first.contains(QStringLiteral("Statement — Ahmad Karim"))) << first.toStdString();
    const QString last = poppler(QStringLiteral("/usr/bin/pdftotext"),
        { QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"), QStringLiteral("2") }, call.pdf);
    EXPECT_TRUE(last.contains(QStringLiteral("Balance due"))) << last.toStdString();

    EXPECT_EQ(print([&](PrintResultDone done) { service->printCustomerStatement(QStringLiteral("nobody"), done); }),
        PrintResult::failedWith(PrinterFailureKind::unknown));
}

TEST_F(PrintReportTest, APayoutsSlipGoesToTheReceiptPrinterInTheFormOfItsPaper)
{
    EmployeeDraft sara;
    sara.name = QStringLiteral("Sara");
    sara.salaryCurrency = kIqd;
    sara.baseSalaryMinor = 750000;
    sara.jobTitle = QStringLiteral("manager");
    const QString employeeId = employees->saveEmployee(sara);
    payroll->addEntry(100000, employeeId, QStringLiteral("Rent"), QStringLiteral("advance"));
    wall.advance(std::chrono::minutes(5));
    payroll->addEntry(50000, employeeId, QString(), QStringLiteral("bonus"));
    payroll->payout(employeeId, QStringLiteral("2024-02"));
    const QString payoutId = payroll->payouts(employeeId).at(0).id;

    const std::optional<PayslipData> data = loader->payslip(payoutId);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->employeeName, QStringLiteral("Sara"));
    EXPECT_EQ(data->jobTitle, QStringLiteral("manager"));
    EXPECT_EQ(data->monthYear, QStringLiteral("2024-02"));
    EXPECT_EQ(data->paidByName, QStringLiteral("Ali"));
    EXPECT_EQ(data->currencyCode, kIqd);
    EXPECT_EQ(data->netMinor, 750000 - 100000 + 50000);
    ASSERT_EQ(data->entries.size(), 2u);
    EXPECT_EQ(data->entries[0].typeKey, QStringLiteral("advance")) << "oldest first";
    EXPECT_EQ(data->entries[0].reason, QStringLiteral("Rent"));

    LoopbackPrinter printer;
    useReceiptPrinter(rasterPrinter(printer.id()));
    EXPECT_EQ(print([&](PrintResultDone done) { service->printPayslip(payoutId, done); }),
        PrintResult::of(PrintOutcome::printed));
    ASSERT_TRUE(test::processEventsUntil([&] { return printer.closed == 1; }));
    const PrintLabels ar(QStringLiteral("ar"));
    EXPECT_TRUE(printer.jobs[0] == rasterJob(payslipBlocks(*data, ar, true), rasterPrinter(printer.id()), true))
        << "a roll prints the roll form";

    useReceiptPrinter(pdfPrinter(QStringLiteral("pdf:share"), PrinterKind::share));
    EXPECT_EQ(print([&](PrintResultDone done) { service->printPayslip(payoutId, done); }),
        PrintResult::of(PrintOutcome::shared));
    ASSERT_EQ(backend->calls.size(), 1u);
    EXPECT_EQ(backend->calls[0].target, QStringLiteral("tarlex-payslip.pdf"));

    EXPECT_EQ(print([&](PrintResultDone done) { service->printPayslip(QStringLiteral("nope"), done); }),
        PrintResult::failedWith(PrinterFailureKind::unknown));
}

TEST_F(PrintReportTest, WithoutAPayrollOrShiftRepositoryNothingIsFound)
{
    const PrintDataLoader bare(std::shared_ptr<AppDatabase>(m_app.get(), [](AppDatabase*) {}),
        std::make_shared<StoreRepository>(app(), &clock, &session),
        std::make_shared<CurrencyRepository>(app(), &clock, &session), orders, customers, nullptr);
    const QString shiftId = shiftWithMovements();
    EXPECT_EQ(bare.shiftReport(shiftId), std::nullopt);
    EXPECT_TRUE(loader->shiftReport(shiftId));
    EXPECT_EQ(bare.payslip(QStringLiteral("any")), std::nullopt);
    // A member gone from the store prints as a dash.
    db().execute(QStringLiteral("DELETE FROM members WHERE user_id = 'm1'"));
    EXPECT_EQ(loader->shiftReport(shiftId)->cashierName, QStringLiteral("—"));
}

} // namespace

} // namespace print_report_service_test
