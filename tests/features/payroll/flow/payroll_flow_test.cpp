/*
 * Runs the payroll flow without a window against a store built by the back office fixture. Writes
 * go through a flow made from the store container's ports, and the tests then read the store's
 * repositories to see what was really booked. A refused write comes back as an exception pointer
 * inside the result rather than as a throw, so the tests compare refusal codes. Order matters in
 * the longer tests: entries need a saved employee, and a payout takes in the entries recorded
 * before it.
 */
#include "../../expenses/back_office_fixture.h"

#include "data/repositories/employee_repository.h"
#include "data/repositories/payroll_repository.h"
#include "features/payroll/flow/payroll_flow.h"
#include "features/payroll/state/payroll_bits.h"
#include "features/payroll/state/payroll_ports.h"
#include "l10n/app_locale.h"
#include "l10n/gen/app_localizations.h"

#include <gtest/gtest.h>

namespace payroll_flow_test {

namespace {

using namespace tarlex;
using namespace tarlex::payroll;
using tarlex::back_office_test::BackOfficeStore;

// The refusal's code, "" for a write that went through, "?" for another error.
QString codeOf(const std::exception_ptr& error)
{
    // Rethrowing a null exception pointer is undefined behaviour, so success has to leave here,
    // before the try block.
    if (!error)
        return {};
    // An exception pointer can't be inspected directly; rethrowing it lets the catch clauses sort
    // a payroll refusal from other errors.
    try {
        std::rethrow_exception(error);
    } catch (const PayrollException& e) {
        return e.code();
    } catch (...) {
    }
    return QStringLiteral("?");
}

// A draft that saves as it stands. Role and wage type keep the draft's own defaults, which the
// first case below relies on, so a test can spoil one field and know which one caused the refusal.
EmployeeDraft karwan()
{
    EmployeeDraft draft;
    draft.name = QStringLiteral("Karwan Aziz");
    draft.salaryCurrency = QStringLiteral("IQD");
    draft.baseSalaryMinor = 750000;
    return draft;
}

// The flow shares the office's container, which is why its writes can be checked through the
// office's repositories.
PayrollFlow flowOf(BackOfficeStore& office)
{
    return PayrollFlow(payrollPorts(office.store.container));
}

} // namespace

TEST(PayrollFlow, SavesAnEmployeeOrGivesTheRefusal)
{
    // Each case changes one thing in a valid draft; an empty code means that the save must
    // succeed.
    struct Case {
        const char* name;
        std::function<void(EmployeeDraft&)> change;
        const char* code;
    };
    const std::vector<Case> cases {
        { "a monthly cashier", [](EmployeeDraft&) {}, "" },
        { "a blank name", [](EmployeeDraft& d) { d.name = QStringLiteral("  "); }, "employeeNameRequired" },
        { "an unknown role", [](EmployeeDraft& d) { d.jobTitle = QStringLiteral("boss"); }, "jobTitleUnknown" },
        { "an unknown wage type", [](EmployeeDraft& d) { d.salaryTypeKey = QStringLiteral("yearly"); },
            "salaryTypeUnknown" },
        { "a negative salary", [](EmployeeDraft& d) { d.baseSalaryMinor = -1; }, "amountInvalid" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new store for each case keeps an employee saved by one case out of the next.
        BackOfficeStore office;
        PayrollFlow flow = flowOf(office);
        EmployeeDraft draft = karwan();
        c.change(draft);
        const PayrollWrite<QString> saved = flow.saveEmployee(draft);
        EXPECT_EQ(codeOf(saved.error), QString::fromLatin1(c.code));
        // A result holds a value exactly when it holds no refusal, so callers may dereference the
        // value after checking ok().
        EXPECT_EQ(saved.value.has_value(), saved.ok());
        if (saved.ok())
            EXPECT_EQ(office.employees().employee(*saved.value)->name, QStringLiteral("Karwan Aziz"));
    }
}

TEST(PayrollFlow, RecordsEntriesAndPaysAMonthOnce)
{
    BackOfficeStore office;
    PayrollFlow flow = flowOf(office);
    const QString id = *flow.saveEmployee(karwan()).value;
    // The three refused calls break one argument each: an amount of 0, a type that isn't known,
    // and an employee id that doesn't exist.
    EXPECT_EQ(
        codeOf(flow.addEntry(0, id, QString(), QStringLiteral("advance")).error), QStringLiteral("amountPositive"));
    EXPECT_EQ(
        codeOf(flow.addEntry(100, id, QString(), QStringLiteral("loan")).error), QStringLiteral("advanceTypeUnknown"));
    EXPECT_EQ(codeOf(flow.addEntry(100, QStringLiteral("nobody"), QString(), QStringLiteral("advance")).error),
        QStringLiteral("employeeMissing"));
    EXPECT_TRUE(office.payroll().entries(id).empty()) << "refused entries write nothing";
    EXPECT_EQ(
        flow.addEntry(100000, id, QStringLiteral("rent"), QStringLiteral("advance")).value, QStringLiteral("advance"));
    EXPECT_EQ(flow.addEntry(50000, id, QString(), QStringLiteral("bonus")).value, QStringLiteral("bonus"));
    ASSERT_EQ(office.payroll().entries(id).size(), 2u);

    const PayrollWrite<PayoutOutcome> paid = flow.payout(id, QStringLiteral("2026-03"));
    ASSERT_TRUE(paid.ok());
    // 750000 wage - 100000 advance + 50000 bonus = 700000.
    EXPECT_EQ(paid.value->result.netPayableMinor, 750000 - 100000 + 50000);
    ASSERT_EQ(office.payroll().payouts(id).size(), 1u);
    EXPECT_EQ(office.payroll().entriesOfPayout(office.payroll().payouts(id).front().id).size(), 2u)
        << "the payout settles the entries it counted";

    // Same employee and month as before: the second call must be refused and leave the single
    // payout as it was.
    const PayrollWrite<PayoutOutcome> again = flow.payout(id, QStringLiteral("2026-03"));
    EXPECT_EQ(codeOf(again.error), QStringLiteral("payoutExists"));
    const AppLocalizations en = lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en")));
    EXPECT_TRUE(payrollMessageFor(en, again.error, payrollMonthText(en, QStringLiteral("2026-03")))
                    .contains(QStringLiteral("March 2026")))
        << "the sheet names the month already paid";
    EXPECT_EQ(office.payroll().payouts(id).size(), 1u);
    // Month 13 has the right shape but isn't a calendar month, so it gets a code of its own.
    EXPECT_EQ(codeOf(flow.payout(id, QStringLiteral("2026-13")).error), QStringLiteral("monthInvalid"));
}

TEST(PayrollFlow, DeletesOnlyForAMemberWhoManagesThePayroll)
{
    BackOfficeStore office;
    PayrollFlow flow = flowOf(office);
    const QString id = *flow.saveEmployee(karwan()).value;
    // The flow was built while another member was signed in and is kept on purpose, so that a
    // member remembered at construction would show up here.
    office.store.signIn(QStringLiteral("cashier"));
    EXPECT_EQ(codeOf(flow.deleteEmployee(id).error), QStringLiteral("forbidden"))
        << "the flow writes as the member signed in now";
    EXPECT_EQ(codeOf(flow.saveEmployee(karwan()).error), QStringLiteral("forbidden"));
    EXPECT_FALSE(office.employees().employee(id)->deletedAt);
    office.store.signIn(QStringLiteral("owner"));
    EXPECT_TRUE(flow.deleteEmployee(id).ok());
    // Deletion marks the row instead of removing it, so the employee can still be read by id
    // afterwards.
    EXPECT_TRUE(office.employees().employee(id)->deletedAt);
}

} // namespace payroll_flow_test
