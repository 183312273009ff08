/*
 * Exercises the employee and payroll repositories on a seeded store: which drafts are refused and
 * with what code, how salary entries add up to a month's payout, who may write, and how the month
 * and the list order are worked out. The owner is signed in before a test body runs, so a test
 * about another member has to switch the session itself. Refusals are compared as codes, which
 * lets one table hold accepted and refused cases. Both repositories work on the fixture's
 * database, clock and session, so an employee saved through one can be paid through the other.
 */
#include "people_fixture.h"

#include "core/errors.h"
#include "data/repositories/employee_repository.h"
#include "data/repositories/payroll_repository.h"
#include "support/event_loop.h"

namespace payroll_repository_test {

using namespace tarlex;
using namespace tarlex::testing;
using tarlex::test::drainEvents;

namespace {

class Payroll : public PeopleRepoTest {
protected:
    // The base fixture goes first, as the database, clock and session used here come from it, and
    // the store is seeded before currencies are linked to it. IQD is primary and active, USD is
    // active and EUR is linked but switched off, which gives the draft cases a currency of each
    // kind.
    void SetUp() override
    {
        PeopleRepoTest::SetUp();
        seedStore();
        link(QStringLiteral("IQD"), true, true);
        link(QStringLiteral("USD"), false, true);
        link(QStringLiteral("EUR"), false, false);
        signIn(kOwner);
        repo = std::make_unique<PayrollRepository>(app(), &clock, &session);
        employees = std::make_unique<EmployeeRepository>(app(), &clock, &session);
    }
    void link(const QString& code, bool primary, bool active)
    {
        StoreCurrenciesCompanion row = StoreCurrenciesCompanion::insert(kStore, code);
        row.isPrimary = primary;
        row.isActive = active;
        insert(db(), app().storeCurrencies(), row);
    }
    static QString codeOf(const std::function<void()>& write)
    {
        try {
            write();
        } catch (const PayrollException& e) {
            return e.code();
        }
        return QStringLiteral("<none>");
    }
    // The name is padded with spaces while the list test expects "Sara", so a save that stopped
    // trimming would show there. Amounts are in minor units, and the payout figures further down
    // start from this default base.
    static EmployeeDraft sara(int64_t base = 1'000'000)
    {
        EmployeeDraft draft;
        draft.name = QStringLiteral("  Sara ");
        draft.salaryCurrency = QStringLiteral("IQD");
        draft.baseSalaryMinor = base;
        draft.hireDate = QStringLiteral("2023-05-01");
        return draft;
    }
    // Members of the derived class are destroyed before those of the base, so the repositories go
    // before the clock and session whose addresses they hold.
    std::unique_ptr<PayrollRepository> repo;
    std::unique_ptr<EmployeeRepository> employees;
};

TEST_F(Payroll, EmployeeDraftsAreChecked)
{
    struct Case {
        const char* name;
        std::function<void(EmployeeDraft&)> change;
        const char* code;
    };
    // " S " is three characters long yet is refused as one, so the length is taken after trimming.
    // The hire dates mark the bounds: 1999-12-31 is refused and 2100-12-31 passes, and a
    // well-formed date that the calendar lacks is refused as well.
    const std::vector<Case> cases {
        { "one character", [](EmployeeDraft& d) { d.name = QStringLiteral(" S "); }, "employeeNameRequired" },
        { "two characters", [](EmployeeDraft& d) { d.name = QStringLiteral("Sa"); }, "<none>" },
        { "job title", [](EmployeeDraft& d) { d.jobTitle = QStringLiteral("chef"); }, "jobTitleUnknown" },
        { "salary type", [](EmployeeDraft& d) { d.salaryTypeKey = QStringLiteral("weekly"); }, "salaryTypeUnknown" },
        { "negative base", [](EmployeeDraft& d) { d.baseSalaryMinor = -1; }, "amountInvalid" },
        { "hire date in 1999", [](EmployeeDraft& d) { d.hireDate = QStringLiteral("1999-12-31"); }, "amountInvalid" },
        { "30th of February", [](EmployeeDraft& d) { d.hireDate = QStringLiteral("2024-02-30"); }, "amountInvalid" },
        { "last day of 2100", [](EmployeeDraft& d) { d.hireDate = QStringLiteral("2100-12-31"); }, "<none>" },
        { "blank hire date", [](EmployeeDraft& d) { d.hireDate = QStringLiteral("  "); }, "<none>" },
        { "switched-off currency", [](EmployeeDraft& d) { d.salaryCurrency = QStringLiteral("EUR"); },
            "currencyUnknown" },
        { "currency the store lacks", [](EmployeeDraft& d) { d.salaryCurrency = QStringLiteral("GBP"); },
            "currencyUnknown" },
        { "secondary currency", [](EmployeeDraft& d) { d.salaryCurrency = QStringLiteral("USD"); }, "<none>" },
        { "unknown id", [](EmployeeDraft& d) { d.id = QStringLiteral("nope"); }, "employeeMissing" },
    };
    // A fresh draft is changed in one field per case, so the code can be put down to that field.
    // The accepted drafts do write rows, which the count after the loop relies on.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmployeeDraft draft = sara();
        c.change(draft);
        EXPECT_EQ(codeOf([&] { employees->saveEmployee(draft); }), QString::fromLatin1(c.code));
    }
    // Four cases are accepted. Three of them keep a hire date and one gave blanks, which must be
    // stored as NULL, so the count is 1.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM employees WHERE hire_date IS NULL")), 1);
}

TEST_F(Payroll, ASalaryKeepsACurrencySwitchedOffSinceAndDeletionIsFinal)
{
    EmployeeDraft draft = sara();
    draft.salaryCurrency = QStringLiteral("USD");
    const QString id = employees->saveEmployee(draft);
    StoreCurrenciesCompanion off;
    off.isActive = false;
    update(db(), app().storeCurrencies(), off, QStringLiteral("currency_code = 'USD'"));
    // With its id set the draft changes the employee already there. USD is off by now, but this
    // salary was in USD before, so the save passes, while a new employee in the same currency is
    // refused below.
    draft.id = id;
    draft.name = QStringLiteral("Sara Ali");
    EXPECT_EQ(codeOf([&] { employees->saveEmployee(draft); }), QStringLiteral("<none>"));
    EXPECT_EQ(employees->employee(id)->name, QStringLiteral("Sara Ali"));
    EmployeeDraft other = sara();
    other.salaryCurrency = QStringLiteral("USD");
    EXPECT_EQ(codeOf([&] { employees->saveEmployee(other); }), QStringLiteral("currencyUnknown"));

    // Deletion is a mark on the row: the employee can still be read, but saving it or adding an
    // entry answers as if it were missing. Two saves and a deletion leave one outbox mark for it,
    // and deleting an unknown id leaves none.
    employees->deleteEmployee(id);
    EXPECT_TRUE(employees->employee(id)->deletedAt.has_value());
    EXPECT_FALSE(employees->employee(id)->isActive);
    EXPECT_EQ(codeOf([&] { employees->saveEmployee(draft); }), QStringLiteral("employeeMissing"));
    EXPECT_EQ(codeOf([&] { repo->addEntry(100, id, QString(), QStringLiteral("bonus")); }),
        QStringLiteral("employeeMissing"));
    EXPECT_NO_THROW(employees->deleteEmployee(QStringLiteral("nope")));
    EXPECT_EQ(marked(QStringLiteral("employees")), (std::vector<QString> { id }));
}

TEST_F(Payroll, AMonthWithAdvancesAndDeductionsSettlesWhatItCounted)
{
    const QString id = employees->saveEmployee(sara());
    const QString bonus = repo->addEntry(200'000, id, QStringLiteral("Eid"), QStringLiteral("bonus"));
    // The clock stands still until it is moved, so without these steps the three entries would
    // share one time and nothing in it could order them as the settled list expects.
    wall.advance(std::chrono::seconds(1));
    const QString advance = repo->addEntry(300'000, id, QStringLiteral(" "), QStringLiteral("advance"));
    wall.advance(std::chrono::seconds(1));
    const QString penalty = repo->addEntry(50'000, id, QStringLiteral("late"), QStringLiteral("penalty"));
    // An entry in another currency than the salary's stays open.
    insert(db(), app().employeeAdvances(),
        EmployeeAdvancesCompanion::insert(QStringLiteral("usd-entry"), kStore, id, QStringLiteral("bonus"),
            QStringLiteral("USD"), 10'000, at(), at()));
    EXPECT_EQ(repo->entries(id).at(0).issuedByUserId, kOwner);
    EXPECT_EQ(
        codeOf([&] { repo->addEntry(0, id, QString(), QStringLiteral("bonus")); }), QStringLiteral("amountPositive"));
    EXPECT_EQ(codeOf([&] { repo->addEntry(5, id, QString(), QStringLiteral("loan")); }),
        QStringLiteral("advanceTypeUnknown"));

    // The month has to exist and be written with two digits: 13 is out of range and "2024-3" lacks
    // its zero. Neither attempt leaves a payout, since one row is found after the valid call.
    EXPECT_EQ(codeOf([&] { repo->payout(id, QStringLiteral("2024-13")); }), QStringLiteral("monthInvalid"));
    EXPECT_EQ(codeOf([&] { repo->payout(id, QStringLiteral("2024-3")); }), QStringLiteral("monthInvalid"));
    const PayoutOutcome paid = repo->payout(id, QStringLiteral("2024-03"));
    EXPECT_EQ(paid.result.netPayableMinor, 1'000'000 + 200'000 - 300'000 - 50'000);
    const std::vector<SalaryPayoutRow> payouts = repo->payouts(id);
    ASSERT_EQ(payouts.size(), 1u);
    EXPECT_EQ(payouts[0].netMinor, 850'000);
    // The advance is reported apart from the penalty: 300'000 here, although 350'000 in all was
    // taken off the pay.
    EXPECT_EQ(payouts[0].advancesMinor, 300'000);
    EXPECT_EQ(payouts[0].paidByUserId, kOwner);
    std::vector<QString> settled;
    for (const EmployeeAdvanceRow& e : repo->entriesOfPayout(payouts[0].id))
        settled.push_back(e.id);
    EXPECT_EQ(settled, (std::vector<QString> { bonus, advance, penalty }));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM employee_advances WHERE payout_id IS NULL")), 1);
    EXPECT_EQ(codeOf([&] { repo->payout(id, QStringLiteral("2024-03")); }), QStringLiteral("payoutExists"));
    EXPECT_EQ(marked(QStringLiteral("salaryPayouts")), (std::vector<QString> { payouts[0].id }));

    // Next month: the settled entries never count twice; deductions above the pay give 0.
    repo->addEntry(2'000'000, id, QString(), QStringLiteral("advance"));
    // April starts from 1'000'000 with an advance of 2'000'000 open, so the pay is short by
    // 1'000'000. That shortfall is reported as the deficit while the net stops at 0. The later
    // month is listed first, hence at(0) below.
    const PayoutOutcome april = repo->payout(id, QStringLiteral("2024-04"));
    EXPECT_EQ(april.result.bonusesMinor, 0);
    EXPECT_EQ(april.result.deficitMinor, 1'000'000);
    EXPECT_EQ(repo->payouts(id).at(0).netMinor, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM employee_advances WHERE payout_id IS NULL")), 1);
}

TEST_F(Payroll, OnlyTheOwnerManagesThePayroll)
{
    const QString id = employees->saveEmployee(sara());
    // The empty id stands for nobody signed in. The employee was saved by the owner before the
    // loop, so a refusal cannot come from a missing employee, and the final count of 1 shows that
    // no refused save left a row.
    for (const QString& who : { kManager, kCashier, QString() }) {
        SCOPED_TRACE(who.toStdString());
        if (who.isEmpty())
            session.clear();
        else
            signIn(who);
        EXPECT_EQ(codeOf([&] { employees->saveEmployee(sara()); }), kForbidden);
        EXPECT_EQ(codeOf([&] { repo->addEntry(100, id, QString(), QStringLiteral("bonus")); }), kForbidden);
        EXPECT_EQ(codeOf([&] { repo->payout(id, QStringLiteral("2024-03")); }), kForbidden);
        EXPECT_EQ(codeOf([&] { employees->deleteEmployee(id); }), kForbidden);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM employees")), 1);
}

TEST_F(Payroll, TheMonthIsTheStoresAndTheListPutsActiveFirst)
{
    // 2024-03-31 22:30 UTC is already April in Baghdad.
    wall.set(QDateTime(QDate(2024, 3, 31), QTime(22, 30), QTimeZone::utc()));
    // Baghdad is three hours ahead of UTC, so 22:30 on 31 March is 01:30 on 1 April there.
    EXPECT_EQ(repo->currentMonth(), QStringLiteral("2024-04"));
    EmployeeDraft resting = sara();
    resting.name = QStringLiteral("Aso");
    resting.isActive = false;
    employees->saveEmployee(resting);
    employees->saveEmployee(sara());
    std::vector<QString> names;
    // The names are checked straight after this call, without running the event loop, so the first
    // rows must arrive while the watch is being set up. Aso comes first by name and was saved
    // first, yet is listed last for being inactive.
    auto watch = employees->watchEmployees([&](const std::vector<EmployeeRow>& rows) {
        names.clear();
        for (const EmployeeRow& r : rows)
            names.push_back(r.name);
    });
    EXPECT_EQ(names, (std::vector<QString> { QStringLiteral("Sara"), QStringLiteral("Aso") }));
}

} // namespace

} // namespace payroll_repository_test
