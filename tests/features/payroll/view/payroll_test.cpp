/*
 * Drives the payroll screens with simulated clicks and key presses, and checks the result both on
 * the widgets and in the store's repositories. Two data tests first cover the overview's sums and
 * the month and currency helpers. The screen tests put a screen into a window, act on it, then
 * pump the event loop until the expected widget or data appears, because screens refresh through
 * events after a write. Screens and repositories share one provider container, so a write made
 * directly in a repository also reaches an open screen. Print jobs end in a loopback printer or a
 * recording spooler.
 */
#include "../../expenses/back_office_fixture.h"

#include "data/providers/employee_repository_provider.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/payroll_repository_provider.h"
#include "data/repositories/employee_repository.h"
#include "data/repositories/kv_repository.h"
#include "data/repositories/payroll_repository.h"
#include "features/payroll/flow/payroll_flow.h"
#include "features/payroll/state/payroll_bits.h"
#include "features/payroll/state/payroll_ports.h"
#include "features/payroll/state/payroll_providers.h"
#include "features/payroll/view/employee_form_sheet.h"
#include "features/payroll/view/entry_sheet.h"
#include "features/payroll/view/pay_sheet.h"
#include "features/payroll/view/payout_history_list.h"
#include "features/payroll/view/payroll_detail_screen.h"
#include "features/payroll/view/payroll_screen.h"
#include "features/payroll/view/payslip_screen.h"
#include "features/shell/state/shell_sources.h"
#include "l10n/app_locale.h"
#include "l10n/gen/app_localizations.h"
#include "platform/printing/command_runner.h"
#include "platform/printing/network_printer.h"
#include "platform/printing/print_backend.h"
#include "platform/printing/print_labels.h"
#include "platform/printing/printer_settings.h"
#include "platform/printing/printing_providers.h"
#include "ui/controls/confirm_challenge.h"
#include "ui/controls/money_text.h"
#include "ui/controls/notices.h"
#include "ui/controls/segmented_choice.h"
#include "ui/controls/text_field.h"

#include "support/event_loop.h"
#include "support/loopback_printer.h"
#include "support/screen_grab.h"
#include "support/spooler_runner.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace payroll_test {

namespace {

using namespace tarlex;
using namespace tarlex::payroll;
using tarlex::back_office_test::BackOfficeStore;
using tarlex::shifts_test::ShiftWindow;
using tarlex::test::drainEvents;

// Finds the first descendant of the given type, and name if one is given, that would be visible
// whenever the root is. Widgets that exist but are hidden are skipped, so a null result stands for
// "not on the screen", which many checks here rely on. The root itself is not searched.
template <class W = QWidget> W* shown(QWidget& root, const QString& name = {})
{
    for (W* found : root.findChildren<W*>(name)) {
        if (found->isVisibleTo(&root))
            return found;
    }
    return nullptr;
}

void click(QWidget* widget)
{
    // A fatal assertion in a helper leaves the helper and not the test, so the test carries on
    // after a missing widget; the null is stopped here before the mouse click uses it.
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton);
    drainEvents();
}

void typeInto(QWidget& root, const QString& field, const QString& text)
{
    auto* input = shown<ui::KTextField>(root, field);
    ASSERT_NE(input, nullptr) << field.toStdString();
    // Key clicks add to what the field already holds, so prefilled text has to go first. Typing
    // real keys also sends the text through the field's own input handling, which setting it
    // directly would bypass.
    input->lineEdit()->clear();
    QTest::keyClicks(input->lineEdit(), text);
    drainEvents();
}

// Text of the notice now showing in the window, or an empty string when there is none. Pending
// events run first, so a notice raised by the last click has had its turn to appear.
QString noticeText(const QWidget& window)
{
    drainEvents();
    QWidget* pill = ui::notice_detail::shownPill(window);
    auto* label = pill ? pill->findChild<QLabel*>(QStringLiteral("notice-message")) : nullptr;
    return label ? label->text() : QString();
}

// The id doubles as the name, which is enough for the calculation tests; the row isn't saved
// anywhere.
EmployeeRow employeeRow(const char* id, const char* currency, int64_t salary, bool active = true)
{
    EmployeeRow row;
    row.id = QString::fromLatin1(id);
    row.name = QString::fromLatin1(id);
    row.salaryCurrency = QString::fromLatin1(currency);
    row.baseSalaryMinor = salary;
    row.isActive = active;
    return row;
}

EmployeeAdvanceRow entryRow(
    const char* id, const char* employee, const char* type, const char* currency, int64_t amount)
{
    EmployeeAdvanceRow row;
    row.id = QString::fromLatin1(id);
    row.employeeId = QString::fromLatin1(employee);
    row.typeKey = QString::fromLatin1(type);
    row.currencyCode = QString::fromLatin1(currency);
    row.amountMinor = amount;
    return row;
}

SalaryPayoutRow payoutRow(const char* id, const char* employee, const char* month)
{
    SalaryPayoutRow row;
    row.id = QString::fromLatin1(id);
    row.employeeId = QString::fromLatin1(employee);
    row.monthYear = QString::fromLatin1(month);
    return row;
}

// Feeds hand-made rows straight into the calculation, with no store or window. One employee stands
// for each situation: unpaid, paid and working towards the next month, settled, owing more than
// the wage, and inactive.
TEST(PayrollData, TheOverviewCountsWhatIsDueAndWhoIsPaid)
{
    const std::vector<EmployeeRow> employees { employeeRow("a", "IQD", 500000), employeeRow("b", "IQD", 300000),
        employeeRow("c", "USD", 40000), employeeRow("d", "USD", 9000), employeeRow("e", "IQD", 100, false) };
    // The entries hit three different paths: 50000 off a wage in the same currency, a penalty in
    // EUR against a USD wage, and an advance of 12000 that is larger than the wage of 9000.
    const std::vector<EmployeeAdvanceRow> open { entryRow("x1", "b", "advance", "IQD", 50000),
        entryRow("x2", "c", "penalty", "EUR", 10), entryRow("x3", "d", "advance", "USD", 12000) };
    const std::vector<SalaryPayoutRow> payouts { payoutRow("p1", "b", "2026-03"), payoutRow("p2", "c", "2026-03") };
    const PayrollOverview overview = buildPayrollOverview(QStringLiteral("2026-03"), employees, open, payouts);
    ASSERT_EQ(overview.lines.size(), 5u);
    // Employee a has no payout, so the line aims at the asked month with the full wage.
    const PayrollLine& unpaid = overview.lines[0];
    EXPECT_EQ(unpaid.target.month, QStringLiteral("2026-03"));
    EXPECT_FALSE(unpaid.target.isOtherMonth || unpaid.target.isSettled);
    EXPECT_EQ(unpaid.result.netPayableMinor, 500000);
    // Employee b is already paid for March but has an open advance, so the line moves on to the
    // next month: 300000 - 50000 = 250000. The March payout stays reachable through its id.
    const PayrollLine& ahead = overview.lines[1];
    EXPECT_TRUE(ahead.target.isOtherMonth && ahead.target.isNextMonth && !ahead.target.isSettled);
    EXPECT_EQ(ahead.currentPayoutId, QStringLiteral("p1"));
    EXPECT_EQ(ahead.result.netPayableMinor, 250000);
    EXPECT_TRUE(overview.lines[2].target.isSettled) << "an entry in another currency is not offset";
    // Employee d: 9000 - 12000 leaves 3000 still owed, reported as a deficit and not as a negative
    // wage.
    EXPECT_EQ(overview.lines[3].result.deficitMinor, 3000);
    // The inactive employee e keeps a line, which makes five, but is left out of the active ones.
    EXPECT_EQ(overview.activeLines().size(), 4u);
    // Both b and c have a March payout, yet the count is 1: b's line has moved on to the next
    // month and is open again, while c's is settled.
    EXPECT_EQ(overview.paidCount(), 1);
    // IQD adds up to 500000 + 250000 = 750000. USD stays in the list with 0, because c is settled
    // and d's deficit doesn't reduce the total; the inactive employee's 100 isn't in it either.
    EXPECT_EQ(overview.toPay(),
        (std::vector<std::pair<QString, int64_t>> { { QStringLiteral("IQD"), 750000 }, { QStringLiteral("USD"), 0 } }));
}

TEST(PayrollData, CurrenciesMonthTextsAndAvailability)
{
    StoreCurrencyInfo usd;
    usd.storeCurrency.currencyCode = QStringLiteral("USD");
    usd.storeCurrency.isActive = true;
    // The active flag is left at its default here, and the currency is expected to be missing from
    // the offered codes.
    StoreCurrencyInfo off;
    off.storeCurrency.currencyCode = QStringLiteral("EUR");
    // The default code is IQD even though the given currencies don't contain it, so a caller can't
    // assume that the default is one of the offered codes.
    EXPECT_EQ(payrollCurrenciesOf({ usd, off }).defaultCode, QStringLiteral("IQD"));
    EXPECT_EQ(payrollCurrenciesOf({ usd, off }).codes, (std::vector<QString> { QStringLiteral("USD") }));
    const AppLocalizations en = lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en")));
    EXPECT_EQ(payrollMonthText(en, QStringLiteral("2025-03")), QStringLiteral("March 2025"));
    // Text that isn't a valid month comes back unchanged instead of failing: month 13 is out of
    // range, and a month with one digit doesn't fit the format.
    EXPECT_EQ(payrollMonthText(en, QStringLiteral("2025-13")), QStringLiteral("2025-13"));
    EXPECT_EQ(payrollMonthText(en, QStringLiteral("2025-3")), QStringLiteral("2025-3"));
    EXPECT_EQ(payrollMessageFor(en, std::make_exception_ptr(PayrollException(QStringLiteral("payoutExists"))),
                  QStringLiteral("March 2025")),
        QStringLiteral("March 2025 has already been paid out."));

    BackOfficeStore office;
    // Read before and after the device profile changes, on the same container: the provider has to
    // follow the stored profile and not keep its first answer.
    EXPECT_TRUE(office.store.container.read(shell::payrollAvailableProvider));
    office.store.container.read(kvRepositoryProvider)->identity().deviceProfile().set(QStringLiteral("terminal"));
    drainEvents();
    EXPECT_FALSE(office.store.container.read(shell::payrollAvailableProvider)) << "a till is not the owner's device";
}

using tarlex::test::pdfText;
using tarlex::test::SpoolerRunner;

// Starts from empty settings on each call and stores the whole result, so the given printer
// replaces one saved earlier. The slip test uses this to move from the receipt printer to the A4
// one.
void usePrinter(BackOfficeStore& office, const printing::SavedPrinter& printer)
{
    office.store.container.read(kvRepositoryProvider)
        ->preferences()
        .printerSettings()
        .set(printing::PrinterSettings {}.upsert(printer, true).toJson());
}

// Puts the screen into the window and hands it back for further calls. Adding it to the layout
// makes the window its parent, so the window deletes it and callers must not.
template <class Screen> Screen* place(ShiftWindow& w, Screen* screen)
{
    auto* layout = new QVBoxLayout(&w.window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen);
    w.window.show();
    // Two passes, so that work queued by the first one, such as a rebuild after data arrives, gets
    // its turn too.
    drainEvents();
    drainEvents();
    return screen;
}

// The whole way of one month's wage: the employee is added, entries recorded, the month paid
// (once only) and its slip printed.
TEST(PayrollScreens, AnEmployeesMonthFromEntriesToThePrintedSlip)
{
    // The test keeps its own pointer to the spooler, so it can look at the jobs that the print
    // backend hands over. The override has to be in place when the store is built.
    auto spooler = std::make_shared<SpoolerRunner>();
    BackOfficeStore office({ printing::printBackendProvider.overrideWithValue(
        std::make_shared<printing::PlatformPrintBackend>(spooler)) });
    state::ProviderContainer& container = office.store.container;

    ShiftWindow overviewWindow("en", QSize(1100, 900));
    auto* overview = place(overviewWindow, new PayrollScreen(container, nullptr, &overviewWindow.window));
    createEmployee(overview, container);
    drainEvents();
    ASSERT_NE(shown<EmployeeForm>(overviewWindow.window), nullptr);
    // Saving with an empty name comes first: the form must stay open, and the typing below then
    // continues in that same form.
    click(shown(overviewWindow.window, QStringLiteral("form-save")));
    EXPECT_NE(shown<EmployeeForm>(overviewWindow.window), nullptr) << "no name: the form stays";
    typeInto(overviewWindow.window, QStringLiteral("employee-name"), QStringLiteral("Karwan Aziz"));
    typeInto(overviewWindow.window, QStringLiteral("amount-IQD"), QStringLiteral("750000"));
    click(shown(overviewWindow.window, QStringLiteral("form-save")));
    // The wait needs both the new line and the closed form, since the two may come in different
    // turns of the event loop. Its result isn't used; the assertions after it catch a timeout.
    tarlex::test::processEventsUntil(
        [&] {
            return overview->shown() && !overview->shown()->lines.empty()
                && !shown<EmployeeForm>(overviewWindow.window);
        },
        5000);
    ASSERT_TRUE(overview->shown());
    ASSERT_EQ(overview->shown()->lines.size(), 1u);
    // A copy, because the overview swaps its data when it refreshes, while this row is used until
    // the end of the test.
    const EmployeeRow karwan = overview->shown()->lines[0].employee;
    EXPECT_EQ(karwan.baseSalaryMinor, 750000);
    EXPECT_EQ(karwan.salaryCurrency, QStringLiteral("IQD"));
    // A second employee on a salary in dollars.
    EmployeeDraft dollars;
    dollars.name = QStringLiteral("Lana Omer");
    dollars.salaryCurrency = QStringLiteral("USD");
    dollars.baseSalaryMinor = 45000;
    // Saved through the repository and not the form; the open overview has to pick the employee up
    // by itself.
    const QString lana = office.employees().saveEmployee(dollars);

    // From the overview, the employee is chosen first; the notice names the entry and the employee.
    const auto record = [&](const EmployeeRow& employee, const char* type, const char* shownAs, const QString& amount,
                            const char* reason) {
        // The list of choices holds just this employee, but the sheet still asks for a pick, and
        // the entry form appears after it.
        recordEntryForAnyone(overview, container, { employee });
        drainEvents();
        click(shown(overviewWindow.window, QStringLiteral("pick-") + employee.id));
        auto* form = shown<EntryForm>(overviewWindow.window);
        ASSERT_NE(form, nullptr);
        form->setType(QString::fromLatin1(type));
        // The amount field carries the employee's currency in its name, so finding it also proves
        // that the form took over the right currency.
        typeInto(overviewWindow.window, QStringLiteral("amount-") + employee.salaryCurrency, amount);
        typeInto(overviewWindow.window, QStringLiteral("entry-reason"), QString::fromLatin1(reason));
        click(shown(overviewWindow.window, QStringLiteral("form-save")));
        // The notice is read after the sheet has closed; a form still open here would be in the
        // way of the next call of this lambda.
        EXPECT_TRUE(
            tarlex::test::processEventsUntil([&] { return shown<EntryForm>(overviewWindow.window) == nullptr; }, 5000))
            << "a saved entry closes the sheet";
        EXPECT_EQ(noticeText(overviewWindow.window),
            QString::fromLatin1(shownAs) + QStringLiteral(" recorded for ") + employee.name + QLatin1Char('.'));
    };
    record(karwan, "advance", "Advance", QStringLiteral("100000"), "Rent help");
    record(karwan, "bonus", "Bonus", QStringLiteral("50000"), "Eid");
    // Just the id of this employee is at hand, so the row is read back from the repository. The
    // amount has two decimals: 25.50 is booked as 2550.
    record(*office.employees().employee(lana), "penalty", "Deduction", QStringLiteral("25.50"), "Late");
    tarlex::test::processEventsUntil(
        [&] { return overview->shown()->lines.size() == 2 && overview->shown()->toPay().size() == 2; }, 5000);
    ASSERT_EQ(overview->shown()->lines.size(), 2u);
    // IQD: 750000 - 100000 + 50000 = 700000. USD: 45000 - 2550 = 42450. Currencies are listed side
    // by side and never added together.
    EXPECT_EQ(overview->shown()->toPay(),
        (std::vector<std::pair<QString, int64_t>> {
            { QStringLiteral("IQD"), 700000 }, { QStringLiteral("USD"), 45000 - 2550 } }));
    tarlex::testing::saveScreenGrab(overviewWindow.window, QStringLiteral("payroll-overview-en"));

    // A second window on the same container, so the detail screen shows the entries just recorded
    // through the overview.
    ShiftWindow detailWindow("en", QSize(1100, 1000));
    auto* detail = place(detailWindow, new PayrollDetailScreen(container, nullptr, karwan.id, &detailWindow.window));
    // The month card appears once the employee's data has loaded; paying or grabbing the screen
    // earlier would meet a page without it.
    tarlex::test::processEventsUntil(
        [&] { return shown(detailWindow.window, QStringLiteral("payroll-month-card")) != nullptr; }, 5000);
    tarlex::testing::saveScreenGrab(detailWindow.window, QStringLiteral("payroll-employee-en"));
    detail->pay();
    drainEvents();
    ASSERT_NE(shown<PayBody>(detailWindow.window), nullptr);
    tarlex::testing::saveScreenGrab(detailWindow.window, QStringLiteral("payroll-pay-sheet-en"));
    click(shown(detailWindow.window, QStringLiteral("form-save")));
    EXPECT_EQ(noticeText(detailWindow.window), QStringLiteral("Wage for Karwan Aziz (March 2026) paid out."));
    const std::vector<SalaryPayoutRow> paid = office.payroll().payouts(karwan.id);
    ASSERT_EQ(paid.size(), 1u);
    EXPECT_EQ(paid[0].monthYear, QStringLiteral("2026-03"));
    EXPECT_EQ(paid[0].netMinor, 700000);
    // The advance and the bonus now belong to this payout, which keeps them from being counted
    // again in a later month.
    EXPECT_EQ(office.payroll().entriesOfPayout(paid[0].id).size(), 2u);
    // The notice can show before the sheet is gone. Waiting for it to close matters, because the
    // next step opens another pay sheet and looks it up by type in the same window.
    tarlex::test::processEventsUntil([&] { return shown<PayBody>(detailWindow.window) == nullptr; }, 5000);
    // A second payout of the month (a pay sheet still open from before the first one, say) is
    // refused on the sheet, which stays open; nothing more is booked.
    const std::shared_ptr<const PayrollDetail> before = container.read(payrollDetailProvider(karwan.id)).value();
    ASSERT_TRUE(before);
    PayrollLine again = before->line;
    // The month is passed in by hand, so the sheet aims at March although that month is already
    // booked.
    showPaySheet(detail, again, QStringLiteral("2026-03"), std::make_shared<PayrollFlow>(payrollPorts(container)));
    drainEvents();
    ASSERT_NE(shown<PayBody>(detailWindow.window), nullptr);
    click(shown(detailWindow.window, QStringLiteral("form-save")));
    EXPECT_EQ(noticeText(detailWindow.window), QStringLiteral("March 2026 has already been paid out."));
    EXPECT_NE(shown<PayBody>(detailWindow.window), nullptr);
    EXPECT_EQ(office.payroll().payouts(karwan.id).size(), 1u);
    // The refused sheet stays open until it is cancelled, and the page behind it can then be
    // checked for its paid state.
    click(shown(detailWindow.window, QStringLiteral("form-cancel")));
    tarlex::test::processEventsUntil([&] { return shown<PayBody>(detailWindow.window) == nullptr; }, 5000);
    tarlex::test::processEventsUntil(
        [&] { return shown(detailWindow.window, QStringLiteral("month-already-paid")) != nullptr; }, 5000);
    EXPECT_NE(shown(detailWindow.window, QStringLiteral("month-already-paid")), nullptr);
    EXPECT_EQ(shown(detailWindow.window, QStringLiteral("kpage-primary")), nullptr) << "nothing left to pay";
    tarlex::testing::saveScreenGrab(detailWindow.window, QStringLiteral("payroll-employee-paid-en"));
    // The payout stands in the history, its month, day and net amount.
    auto* payouts = shown<ui::AdaptiveListView>(detailWindow.window, QStringLiteral("payroll-payouts"));
    ASSERT_NE(payouts, nullptr);
    ASSERT_EQ(payoutHistoryModelOf(*payouts)->rows().size(), 1u);
    // A reference into the model's rows, valid as long as the model isn't refreshed, so no events
    // are run while it is in use.
    const PayoutHistoryItem& listed = payoutHistoryModelOf(*payouts)->rows().front();
    EXPECT_EQ(listed.id, paid[0].id);
    EXPECT_EQ(listed.month, QStringLiteral("March 2026"));
    EXPECT_TRUE(listed.amount.contains(QStringLiteral("700,000"))) << listed.amount.toStdString();

    ShiftWindow slipWindow("en", QSize(900, 1100));
    auto* slip = place(slipWindow, new PayslipScreen(container, nullptr, paid[0].id, &slipWindow.window));
    EXPECT_NE(shown(slipWindow.window, QStringLiteral("slip-paid-by")), nullptr);
    tarlex::testing::saveScreenGrab(slipWindow.window, QStringLiteral("payslip-en"));

    // Receives the receipt job over a local network connection, so the printing code runs in full
    // without a real device.
    tarlex::testing::LoopbackPrinter receipt;
    printing::SavedPrinter roll;
    roll.id = receipt.id();
    roll.kind = printing::PrinterKind::escPos;
    roll.type = printing::PrinterType::receipt;
    roll.label = QStringLiteral("Counter");
    roll.connection = printing::PrinterConnection::network;
    roll.printLogo = false;
    usePrinter(office, roll);
    slip->print();
    slip->print(); // a second press while the first runs starts nothing
    // Both ends have to finish: the printer sees its connection closed and the screen leaves its
    // printing state. Checking the job count earlier could miss a second job from the extra press.
    ASSERT_TRUE(test::processEventsUntil([&] { return receipt.closed == 1 && !slip->printing(); }, 15000));
    ASSERT_EQ(receipt.jobs.size(), 1u);
    // The bytes aren't decoded here; the size just shows that more than an empty job was sent. The
    // content is checked on the A4 print below.
    EXPECT_GT(receipt.jobs[0].size(), 200);

    printing::SavedPrinter office4;
    office4.id = QStringLiteral("pdf:printer:Office_A4");
    office4.kind = printing::PrinterKind::systemPrinter;
    office4.type = printing::PrinterType::a4;
    office4.label = QStringLiteral("Office");
    office4.locale = QStringLiteral("en");
    // From here on the slip goes to the system printer, whose jobs land in the spooler passed in
    // at the start.
    usePrinter(office, office4);
    slip->print();
    ASSERT_TRUE(test::processEventsUntil([&] { return !spooler->jobs.empty() && !slip->printing(); }, 15000));
    // The second part of the recorded job is the PDF. Its text must hold the name, the month and
    // the reason of both entries, which shows that the entries reached the paper and not just the
    // sum.
    const QString text = pdfText(spooler->jobs[0].second);
    EXPECT_TRUE(text.contains(QStringLiteral("Karwan Aziz"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Rent help"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Eid"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("March 2026"))) << text.toStdString();
}

// The salary follows the currency it is written in: switching to a currency with fewer
// decimals cuts the surplus ones, and an employee's currency that the store switched off since
// stays offered, last, for that employee.
TEST(PayrollScreens, TheEmployeeFormFitsTheSalaryToItsCurrency)
{
    BackOfficeStore office;
    ShiftWindow w("en", QSize(900, 1000));
    auto* screen = place(w, new PayrollScreen(office.store.container, nullptr, &w.window));
    createEmployee(screen, office.store.container);
    drainEvents();
    auto* form = shown<EmployeeForm>(w.window);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->currency(), QStringLiteral("IQD"));
    form->setCurrency(QStringLiteral("USD"));
    drainEvents();
    typeInto(w.window, QStringLiteral("amount-USD"), QStringLiteral("1234.56"));
    form->setCurrency(QStringLiteral("IQD"));
    drainEvents();
    // The field has to be looked up again, as its name follows the currency. 1234.56 becomes 1234:
    // the decimals are cut, without rounding up and without converting between the currencies.
    auto* salary = shown<ui::KTextField>(w.window, QStringLiteral("amount-IQD"));
    ASSERT_NE(salary, nullptr);
    EXPECT_EQ(salary->lineEdit()->text(), QStringLiteral("1234"));
    typeInto(w.window, QStringLiteral("employee-name"), QStringLiteral("Dara"));
    click(shown(w.window, QStringLiteral("form-save")));
    tarlex::test::processEventsUntil(
        [&] {
            return shown<EmployeeForm>(w.window) == nullptr && screen->shown() && screen->shown()->lines.size() == 1;
        },
        5000);
    ASSERT_TRUE(screen->shown());
    ASSERT_EQ(screen->shown()->lines.size(), 1u);
    const EmployeeRow dara = screen->shown()->lines.front().employee;
    // IQD is kept without decimals, so the typed 1234 is also the stored amount; in USD the same
    // digits would have been stored as 123400.
    EXPECT_EQ(dara.baseSalaryMinor, 1234);
    EXPECT_EQ(dara.salaryCurrency, QStringLiteral("IQD"));
    // The form was saved with its preset role, and the fields left blank are stored as no value at
    // all.
    EXPECT_EQ(dara.jobTitle, QStringLiteral("cashier"));
    EXPECT_FALSE(dara.phone);
    EXPECT_FALSE(dara.hireDate);

    EmployeeDraft euros;
    euros.name = QStringLiteral("Hemin");
    euros.salaryCurrency = QStringLiteral("EUR");
    euros.baseSalaryMinor = 0;
    const QString hemin = office.employees().saveEmployee(euros);
    // Switched off after the employee was saved, which gives an employee whose currency the store
    // no longer offers.
    office.store.currencies().setStoreCurrencyActive(QStringLiteral("EUR"), false, std::nullopt, false);
    drainEvents();
    EmployeeFormInputs inputs;
    const PayrollCurrencies currencies = office.store.container.read(payrollCurrenciesProvider);
    // These codes are read after the switch and so come without EUR; the form itself has to add it
    // for the employee being edited.
    inputs.currencies = currencies.codes;
    inputs.defaultCurrency = currencies.defaultCode;
    inputs.currencyLabel = [](const QString& code) { return code; };
    inputs.flow = std::make_shared<PayrollFlow>(payrollPorts(office.store.container));
    // An existing row turns the sheet into an edit of that employee instead of a new one.
    inputs.existing = office.employees().employee(hemin);
    showEmployeeFormSheet(screen, std::move(inputs));
    drainEvents();
    auto* editing = shown<EmployeeForm>(w.window);
    ASSERT_NE(editing, nullptr);
    EXPECT_EQ(editing->currencies().back(), QStringLiteral("EUR"));
    // The employee's own currency is selected, not the default one; otherwise opening and saving
    // the form would quietly change the currency of the wage.
    EXPECT_EQ(editing->currency(), QStringLiteral("EUR"));
    auto* empty = shown<ui::KTextField>(w.window, QStringLiteral("amount-EUR"));
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->lineEdit()->text().isEmpty()) << "a salary of 0 shows an empty field";
    click(shown(w.window, QStringLiteral("form-save")));
    EXPECT_TRUE(tarlex::test::processEventsUntil([&] { return shown<EmployeeForm>(w.window) == nullptr; }, 5000))
        << "an unchanged switched-off currency is saved";
}

// Deleting an employee asks for the sum first; the page then shows that the employee is gone,
// while the slips of past payouts stay readable. An inactive employee keeps Edit and Delete
// but offers neither an entry nor a payout.
TEST(PayrollScreens, ADeletedEmployeeIsGoneButItsSlipsStay)
{
    BackOfficeStore office;
    EmployeeDraft draft;
    draft.name = QStringLiteral("Shvan Ali");
    draft.salaryCurrency = QStringLiteral("IQD");
    draft.baseSalaryMinor = 400000;
    const QString id = office.employees().saveEmployee(draft);
    // Paid before the page opens, so the page starts with a paid month and there is a slip that
    // has to outlive the employee.
    office.payroll().payout(id, QStringLiteral("2026-03"));
    const QString payoutId = office.payroll().payouts(id).front().id;
    ShiftWindow w("en", QSize(1000, 900));
    auto* detail = place(w, new PayrollDetailScreen(office.store.container, nullptr, id, &w.window));
    tarlex::test::processEventsUntil(
        [&] { return shown(w.window, QStringLiteral("payroll-month-card")) != nullptr; }, 5000);
    EXPECT_NE(shown(w.window, QStringLiteral("payroll-slip")), nullptr) << "the paid month offers its slip";

    // With the id set, saving updates the same employee; without it the draft would be a new one
    // and the open page would not change.
    draft.id = id;
    draft.isActive = false;
    office.employees().saveEmployee(draft);
    // The page is already open, so it has to drop the entry button by itself after the write. The
    // wait ends as soon as the button is gone, and the checks below then name what is missing or
    // kept.
    tarlex::test::processEventsUntil(
        [&] { return shown(w.window, QStringLiteral("payroll-add-entry")) == nullptr; }, 5000);
    EXPECT_EQ(shown(w.window, QStringLiteral("payroll-add-entry")), nullptr);
    EXPECT_EQ(shown(w.window, QStringLiteral("kpage-primary")), nullptr);
    EXPECT_NE(shown(w.window, QStringLiteral("payroll-edit")), nullptr);

    click(shown(w.window, QStringLiteral("payroll-delete")));
    auto* challenge = shown<ui::ConfirmChallenge>(w.window);
    ASSERT_NE(challenge, nullptr) << "deleting asks for the sum";
    challenge->input()->clear();
    // The sum is worked out from the task on the dialog, so the test doesn't depend on which
    // numbers are asked.
    QTest::keyClicks(challenge->input(), QString::number(challenge->task().first + challenge->task().second));
    drainEvents();
    click(shown(w.window, QStringLiteral("confirm-ok")));
    EXPECT_EQ(noticeText(w.window), QStringLiteral("Employee deleted."));
    // The row is still there and carries a deletion mark; this is what lets the slip further down
    // name the employee.
    EXPECT_TRUE(office.employees().employee(id)->deletedAt);
    // The page stays open for the deleted id and switches to its "not found" state by itself.
    EXPECT_TRUE(tarlex::test::processEventsUntil(
        [&] { return shown(w.window, QStringLiteral("payroll-not-found")) != nullptr; }, 5000));
    (void)detail;

    ShiftWindow slipWindow("en", QSize(900, 1000));
    place(slipWindow, new PayslipScreen(office.store.container, nullptr, payoutId, &slipWindow.window));
    auto* name = shown(slipWindow.window, QStringLiteral("slip-employee"));
    ASSERT_NE(name, nullptr);
    // The slip's name row may hold several labels, such as a caption, so one exact match among
    // them is enough.
    bool named = false;
    for (QLabel* label : name->findChildren<QLabel*>())
        named = named || label->text() == QStringLiteral("Shvan Ali");
    EXPECT_TRUE(named) << "a deleted employee's slip keeps the name";
    EXPECT_NE(shown(slipWindow.window, QStringLiteral("slip-job")), nullptr);
}

// Goes through the overview, the month page and the slip in Arabic for screen grabs, with Arabic
// names and one Arabic reason. Apart from the net amount and the presence of the slip it checks
// little; the grabs are meant to be looked at.
TEST(PayrollScreens, GrabsInArabic)
{
    BackOfficeStore office;
    state::ProviderContainer& container = office.store.container;
    EmployeeDraft draft;
    draft.name = QStringLiteral("كاروان عزيز");
    draft.salaryCurrency = QStringLiteral("IQD");
    draft.baseSalaryMinor = 750000;
    draft.jobTitle = QStringLiteral("manager");
    const QString id = office.employees().saveEmployee(draft);
    // One entry has a reason and the other has none, so the grabs cover both kinds of row.
    office.payroll().addEntry(100000, id, QStringLiteral("سلفة"), QStringLiteral("advance"));
    office.payroll().addEntry(50000, id, QString(), QStringLiteral("bonus"));
    EmployeeDraft other;
    other.name = QStringLiteral("لانا عمر");
    other.salaryCurrency = QStringLiteral("USD");
    other.baseSalaryMinor = 45000;
    office.employees().saveEmployee(other);
    drainEvents();
    ShiftWindow overviewWindow("ar", QSize(1100, 800));
    auto* overview = place(overviewWindow, new PayrollScreen(container, nullptr, &overviewWindow.window));
    tarlex::test::processEventsUntil([&] { return overview->shown() != nullptr; }, 5000);
    tarlex::testing::saveScreenGrab(overviewWindow.window, QStringLiteral("payroll-overview-ar"));
    ShiftWindow detailWindow("ar", QSize(1100, 1000));
    place(detailWindow, new PayrollDetailScreen(container, nullptr, id, &detailWindow.window));
    tarlex::test::processEventsUntil(
        [&] { return shown(detailWindow.window, QStringLiteral("payroll-month-card")) != nullptr; }, 5000);
    tarlex::testing::saveScreenGrab(detailWindow.window, QStringLiteral("payroll-employee-ar"));
    // Paid after the detail page was grabbed, so that picture shows the month while it is still
    // open. Net: 750000 - 100000 + 50000 = 700000.
    const PayoutOutcome paid = office.payroll().payout(id, QStringLiteral("2026-03"));
    EXPECT_EQ(paid.result.netPayableMinor, 700000);
    const QString payoutId = office.payroll().payouts(id).front().id;
    ShiftWindow slipWindow("ar", QSize(900, 1100));
    place(slipWindow, new PayslipScreen(container, nullptr, payoutId, &slipWindow.window));
    tarlex::testing::saveScreenGrab(slipWindow.window, QStringLiteral("payslip-ar"));
    EXPECT_NE(shown(slipWindow.window, QStringLiteral("payslip-sheet")), nullptr);
}

// The device profile is set before the screen is built, so the screen starts out as a till and
// never gets to show payroll with its main button.
TEST(PayrollScreens, ATillShowsOnlyTheOwnerDeviceNotice)
{
    BackOfficeStore office;
    office.store.container.read(kvRepositoryProvider)->identity().deviceProfile().set(QStringLiteral("terminal"));
    drainEvents();
    ShiftWindow w("en");
    place(w, new PayrollScreen(office.store.container, nullptr, &w.window));
    EXPECT_NE(shown(w.window, QStringLiteral("payroll-owner-only")), nullptr);
    EXPECT_EQ(shown(w.window, QStringLiteral("kpage-primary")), nullptr);
}

// The card of a month that is paid out tells what was paid: the wage less the advance taken off
// it, as the payout booked it; not the next month's full wage under the paid month's name.
TEST(PayrollScreens, APaidMonthsCardShowsThePayoutWithItsAdvance)
{
    BackOfficeStore office;
    EmployeeDraft draft;
    draft.name = QStringLiteral("Karwan Aziz");
    draft.salaryCurrency = QStringLiteral("IQD");
    draft.baseSalaryMinor = 600000;
    const QString id = office.employees().saveEmployee(draft);
    office.payroll().addEntry(100000, id, QStringLiteral("Rent help"), QStringLiteral("advance"));
    // Uses the store's own current month instead of a fixed one, because the card shows the
    // current month and the test needs that month to be the paid one.
    office.payroll().payout(id, office.payroll().currentMonth());
    ASSERT_EQ(office.payroll().payouts(id).size(), 1u);
    // 600000 - 100000 = 500000. This is the figure the card has to repeat; the next month's wage
    // would read 600000, as the advance is already settled.
    ASSERT_EQ(office.payroll().payouts(id).front().netMinor, 500000);

    ShiftWindow w("en", QSize(1100, 1000));
    place(w, new PayrollDetailScreen(office.store.container, nullptr, id, &w.window));
    ASSERT_TRUE(
        tarlex::test::processEventsUntil([&] { return shown(w.window, QStringLiteral("month-already-paid")); }, 5000));
    QWidget* card = shown(w.window, QStringLiteral("payroll-month-card"));
    ASSERT_NE(card, nullptr);
    // Joins the texts below a widget into one string to search in. A null widget gives an empty
    // string, so a missing part fails the check for its amount instead of crashing the test.
    const auto textsOf = [](const QWidget* widget) {
        QStringList texts;
        for (const QLabel* label : widget ? widget->findChildren<QLabel*>() : QList<QLabel*> {}) {
            if (!label->isHidden())
                texts << label->text();
        }
        // Amounts are drawn by a widget type of their own and would be missed by a search for
        // labels alone.
        for (const ui::MoneyText* money : widget ? widget->findChildren<ui::MoneyText*>() : QList<ui::MoneyText*> {})
            texts << money->firstText();
        return texts.join(QLatin1Char(' '));
    };
    const QString net = textsOf(shown(*card, QStringLiteral("payroll-net")));
    EXPECT_TRUE(net.contains(QStringLiteral("500,000"))) << net.toStdString();
    // An empty text would pass this check as well; the check for the amount just above rules that
    // out.
    EXPECT_FALSE(net.contains(QStringLiteral("Payable"))) << "nothing is left to pay for the paid month";
    const QString advance = textsOf(shown(*card, QStringLiteral("breakdown-advance")));
    EXPECT_TRUE(advance.contains(QStringLiteral("100,000"))) << "the advance taken off stands in the card";
}

} // namespace

} // namespace payroll_test
