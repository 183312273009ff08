/*
 * Checks how expenses, employees, advances, payouts and expense categories pass between sync JSON
 * and the local tables. A pulled record is first read into a companion, where missing required
 * fields and malformed times fail, and then applied to the database, where local state may hold
 * back part or all of it. On the way out a stored row is turned into JSON. The outbox is the state
 * that both directions share: a local void or payout link survives a pull while its entry waits
 * there, so tests set up a row and its entry before they apply the pull.
 */
#include "../table_fixture.h"
#include "core/errors.h"
#include "data/sync/back_office_records.h"
#include "data/sync/outbox_dao.h"
#include "data/sync/pull_steps.h"
#include "support/fake_clock.h"
#include "support/format_failure.h"

namespace back_office_records_test {

using namespace tarlex;
using namespace tarlex::testing;
using Json = nlohmann::ordered_json;

namespace {

QString failureOf(const std::function<void()>& read)
{
    return tarlex::test::formatFailureOf(read);
}

class BackOfficeRecords : public TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        outbox = std::make_unique<OutboxDao>(app(), actor, clock);
    }
    // Carries neither "updatedAt" nor void fields. Its "createdAt" is the same moment as at(),
    // whose argument is an offset in milliseconds: at(5000) is 09:30:05.
    Json expenseRecord()
    {
        return Json { { "id", "e1" }, { "currencyCode", "IQD" }, { "amountMinor", 25000 }, { "note", "Strom" },
            { "spentOn", "2024-03-01" }, { "createdAt", "2024-03-01T09:30:00.000Z" } };
    }
    ExpenseRow expense() { return selectRows(db(), app().expenses()).at(0); }
    void voidLocally()
    {
        // Fields left unassigned keep their value in the row, here note and amount. Nullable
        // columns take a std::optional, which keeps "set to null" apart from "not assigned".
        ExpensesCompanion v;
        v.voidedAt = std::optional<QDateTime>(at(5000));
        v.voidedByUserId = std::optional<QString>(QStringLiteral("m1"));
        v.voidReasonKey = std::optional<QString>(QStringLiteral("mistake"));
        v.voidNote = std::optional<QString>(QStringLiteral("doppelt"));
        v.updatedAt = at(5000);
        update(db(), app().expenses(), v);
        // The void waits under a kind of its own, apart from the expense, and this entry is what
        // protects it from a pull.
        outbox->markDirty(QStringLiteral("expenseVoids"), QStringLiteral("e1"));
    }
    // Replaces an a1 that already exists, so a loop can call this before each case to restore the
    // link.
    void addAdvance(std::optional<QString> payoutId)
    {
        EmployeeAdvancesCompanion a = EmployeeAdvancesCompanion::insert(QStringLiteral("a1"), QStringLiteral("s1"),
            QStringLiteral("emp1"), QStringLiteral("advance"), QStringLiteral("IQD"), 1000, at(), at());
        a.payoutId = payoutId;
        insert(db(), app().employeeAdvances(), a, InsertMode::insertOrUpdate);
    }

    // actor and clock are declared before outbox and so are destroyed after it; the DAO can rely
    // on them for its whole life.
    SessionActor actor;
    FakeClock clock { at() };
    std::unique_ptr<OutboxDao> outbox;
};

TEST_F(BackOfficeRecords, AnExpenseGoesOutWithoutItsVoidAndComesBackWithIt)
{
    applyPulledExpense(app(), expenseFromPull(expenseRecord(), QStringLiteral("s1")));
    ExpenseRow row = expense();
    EXPECT_EQ(row.updatedAt, at()); // no "updatedAt": the creation time
    EXPECT_EQ(row.storeId, QStringLiteral("s1"));
    EXPECT_FALSE(row.fromDrawer);
    voidLocally();
    // The row is voided by now, yet the push has none of the void fields, nor the store or
    // updatedAt. Comparing the dump also fixes the key order and shows that empty fields go out as
    // null.
    const Json pushed = expenseToPush(expense());
    EXPECT_EQ(pushed.dump(),
        R"({"id":"e1","categoryKey":null,"categoryId":null,"currencyCode":"IQD","amountMinor":25000,)"
        R"("rateMicros":null,"note":"Strom","spentOn":"2024-03-01","fromDrawer":false,"shiftId":null,)"
        R"("userId":null,"createdAt":"2024-03-01T09:30:00.000Z"})");

    // The void still waits: a pulled version without it keeps the local void.
    Json edited = expenseRecord();
    // The pull brings a new note but no void. The merge goes by field: the note is taken over
    // while the void fields of the row stay.
    edited["note"] = "Strom März";
    applyPulledExpense(app(), expenseFromPull(edited, QStringLiteral("s1")));
    row = expense();
    EXPECT_EQ(row.note, QStringLiteral("Strom März"));
    EXPECT_EQ(row.voidedAt, at(5000));
    EXPECT_EQ(row.voidedByUserId, QStringLiteral("m1"));
    EXPECT_EQ(row.voidReasonKey, QStringLiteral("mistake"));
    EXPECT_EQ(row.voidNote, QStringLiteral("doppelt"));
    // The time stays with the kept void: the pulled record alone would have given 09:30:00, the
    // row remains at 09:30:05.
    EXPECT_EQ(row.updatedAt, at(5000));

    // A pulled void replaces the local one.
    Json voided = expenseRecord();
    // This record has no "voidedByUserId". A pulled void is taken over as a whole, so m1 is
    // cleared instead of standing beside the new reason.
    voided["voidedAt"] = "2024-03-01T10:00:00.000Z";
    voided["voidReasonKey"] = "other";
    applyPulledExpense(app(), expenseFromPull(voided, QStringLiteral("s1")));
    EXPECT_EQ(expense().voidReasonKey, QStringLiteral("other"));
    EXPECT_EQ(expense().voidedByUserId, std::nullopt);

    // Once the void is acknowledged, the pulled unvoided version wins.
    remove(db(), app().outbox(), QStringLiteral("kind = 'expenseVoids'"));
    applyPulledExpense(app(), expenseFromPull(expenseRecord(), QStringLiteral("s1")));
    EXPECT_EQ(expense().voidedAt, std::nullopt);
}

TEST_F(BackOfficeRecords, ReadersFailOnMissingRequiredKeys)
{
    struct Case {
        const char* key;
        std::function<void(const Json&)> read;
        Json record;
        const char* failure;
    };
    // These records are sparse: advance and payout have no amount, employee and category no name.
    // Reading them unchanged in the loop below shows that such gaps are accepted.
    const Json advance { { "id", "a1" }, { "employeeId", "emp1" }, { "typeKey", "advance" }, { "currencyCode", "IQD" },
        { "createdAt", "2024-03-01T09:30:00.000Z" } };
    const Json payout { { "id", "p1" }, { "employeeId", "emp1" }, { "monthYear", "2024-03" }, { "currencyCode", "IQD" },
        { "paidAt", "2024-03-31T12:00:00.000Z" } };
    const Json employee { { "id", "emp1" }, { "salaryCurrency", "IQD" }, { "createdAt", "2024-03-01T09:30:00.000Z" },
        { "updatedAt", "2024-03-01T09:30:00.000Z" } };
    const Json category { { "id", "cat1" }, { "createdAt", "2024-03-01T09:30:00.000Z" },
        { "updatedAt", "2024-03-01T09:30:00.000Z" } };
    auto readExpense = [](const Json& r) { expenseFromPull(r, QStringLiteral("s1")); };
    auto readAdvance = [](const Json& r) { employeeAdvanceFromPull(r, QStringLiteral("s1")); };
    auto readPayout = [](const Json& r) { salaryPayoutFromPull(r, QStringLiteral("s1")); };
    auto readEmployee = [](const Json& r) { employeeFromPull(r, QStringLiteral("s1")); };
    auto readCategory = [](const Json& r) { expenseCategoryFromPull(r, QStringLiteral("s1")); };
    const Case cases[] = {
        { "id", readExpense, expenseRecord(), "Feld id fehlt" },
        { "currencyCode", readExpense, expenseRecord(), "Feld currencyCode fehlt" },
        { "spentOn", readExpense, expenseRecord(), "Feld spentOn fehlt" },
        { "createdAt", readExpense, expenseRecord(), "Zeitpunkt fehlt: null" },
        { "employeeId", readAdvance, advance, "Feld employeeId fehlt" },
        { "typeKey", readAdvance, advance, "Feld typeKey fehlt" },
        { "currencyCode", readAdvance, advance, "Feld currencyCode fehlt" },
        { "monthYear", readPayout, payout, "Feld monthYear fehlt" },
        { "paidAt", readPayout, payout, "Zeitpunkt fehlt: null" },
        { "salaryCurrency", readEmployee, employee, "Feld salaryCurrency fehlt" },
        { "updatedAt", readEmployee, employee, "Zeitpunkt fehlt: null" },
        { "updatedAt", readCategory, category, "Zeitpunkt fehlt: null" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Json missing = c.record;
        missing.erase(c.key);
        EXPECT_EQ(failureOf([&] { c.read(missing); }), QString::fromLatin1(c.failure));
        // The failure for a missing time does not name its key. Only because the full record reads
        // without failure is it certain that the erased key was the cause.
        EXPECT_EQ(failureOf([&] { c.read(c.record); }), QStringLiteral("<no failure>"));
    }
    Json badVoid = expenseRecord();
    // An optional time may be absent, as in expenseRecord(), but once present it has to be
    // readable.
    badVoid["voidedAt"] = "gestern";
    EXPECT_EQ(failureOf([&] { readExpense(badVoid); }), QStringLiteral("Ungültiger Zeitpunkt: gestern"));
}

TEST_F(BackOfficeRecords, EmployeesPayoutsAndDefaults)
{
    const Json pulled { { "id", "emp1" }, { "name", "Karwan" }, { "salaryCurrency", "IQD" },
        { "createdAt", "2024-03-01T09:30:00.000Z" }, { "updatedAt", "2024-03-01T09:30:00.000Z" } };
    EmployeesCompanion linked = employeeFromPull(pulled, QStringLiteral("s1"));
    linked.userId = std::optional<QString>(QStringLiteral("m1"));
    EXPECT_TRUE(applyPulledEmployee(app(), linked));
    // Both pulls carry the same "updatedAt" and the second is still applied, so a tie goes to the
    // pulled record.
    EXPECT_TRUE(applyPulledEmployee(app(), employeeFromPull(pulled, QStringLiteral("s1"))));
    const EmployeeRow employee = selectRows(db(), app().employees()).at(0);
    EXPECT_EQ(employee.userId, std::nullopt); // a pull without "userId" clears the link
    EXPECT_TRUE(employee.isActive);
    EXPECT_EQ(employee.jobTitle, QStringLiteral("cashier"));
    EXPECT_EQ(employee.salaryTypeKey, QStringLiteral("monthly"));
    // The key is left out altogether, while an expense sends its empty "userId" as null.
    EXPECT_FALSE(employeeToPush(employee).contains("userId"));

    const Json payoutRecord { { "id", "p1" }, { "employeeId", "emp1" }, { "monthYear", "2024-03" },
        { "currencyCode", "IQD" }, { "paidAt", "2024-03-31T12:00:00.000Z" }, { "advanceIds", { "a1" } } };
    applyPulledSalaryPayout(app(), salaryPayoutFromPull(payoutRecord, QStringLiteral("s1")));
    const SalaryPayoutRow payout = selectRows(db(), app().salaryPayouts()).at(0);
    EXPECT_EQ(payout.methodKey, QStringLiteral("cash"));
    // The advance ids come from the caller and not from the payout row: a2 goes out although this
    // test stores no such advance, and the given order is kept.
    const Json pushed = salaryPayoutToPush(payout, { QStringLiteral("a1"), QStringLiteral("a2") });
    EXPECT_EQ(pushed["advanceIds"].dump(), R"(["a1","a2"])");
    EXPECT_EQ(std::prev(pushed.end()).key(), "advanceIds");
}

TEST_F(BackOfficeRecords, AnAdvanceKeepsTheLinkOfAPayoutStillToBePushed)
{
    const Json pulled { { "id", "a1" }, { "employeeId", "emp1" }, { "typeKey", "advance" }, { "currencyCode", "IQD" },
        { "amountMinor", 1000 }, { "payoutId", nullptr }, { "createdAt", "2024-03-01T09:30:00.000Z" } };
    struct Case {
        const char* name;
        const char* outboxState; // "waiting", "rejected", "gone"
        std::optional<QString> expected;
    };
    // The local link p1 holds only while its payout waits to be pushed. Once the payout is
    // rejected or gone from the outbox, the pulled null clears the link.
    const Case cases[] = {
        { "payout waiting", "waiting", QStringLiteral("p1") },
        { "payout rejected", "rejected", std::nullopt },
        { "payout acknowledged", "gone", std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute(QStringLiteral("DELETE FROM outbox"));
        addAdvance(QStringLiteral("p1"));
        if (QLatin1String(c.outboxState) != QLatin1String("gone"))
            outbox->markDirty(QStringLiteral("salaryPayouts"), QStringLiteral("p1"));
        // A rejected payout still has its outbox row and merely gains a reason, so finding a row
        // is not enough to keep the link.
        if (QLatin1String(c.outboxState) == QLatin1String("rejected")) {
            OutboxCompanion r;
            r.rejectedReason = std::optional<QString>(QStringLiteral("invalid"));
            outbox->updateRow(outboxEntry(app(), QStringLiteral("salaryPayouts"), QStringLiteral("p1"))->id, r);
        }
        applyPulledAdvance(app(), employeeAdvanceFromPull(pulled, QStringLiteral("s1")));
        const EmployeeAdvanceRow row = selectRows(db(), app().employeeAdvances()).at(0);
        EXPECT_EQ(row.payoutId, c.expected);
        EXPECT_EQ(row.updatedAt, at()); // no "updatedAt": the creation time
    }
    Json same = pulled;
    // The last case left the outbox empty, so p9 stays because the pull names it and not because a
    // payout is waiting.
    same["payoutId"] = "p9";
    addAdvance(QStringLiteral("p9"));
    applyPulledAdvance(app(), employeeAdvanceFromPull(same, QStringLiteral("s1")));
    EXPECT_EQ(selectRows(db(), app().employeeAdvances()).at(0).payoutId, QStringLiteral("p9"));
    // The push carries no "payoutId"; the link travels with the payout instead, in its
    // "advanceIds".
    EXPECT_EQ(employeeAdvanceToPush(selectRows(db(), app().employeeAdvances()).at(0)).dump(),
        R"({"id":"a1","employeeId":"emp1","typeKey":"advance","currencyCode":"IQD","amountMinor":1000,)"
        R"("reason":null,"issuedByUserId":null,"createdAt":"2024-03-01T09:30:00.000Z"})");
}

TEST_F(BackOfficeRecords, ExpenseCategoriesFollowLastWriterWins)
{
    // The local row is one minute newer: at(60000) is 09:31:00, while the pulled record says
    // 09:30:00.
    insert(db(), app().expenseCategories(),
        ExpenseCategoriesCompanion::insert(
            QStringLiteral("cat1"), QStringLiteral("s1"), QStringLiteral("Lokal"), at(), at(60000)));
    // The local name has not been pushed yet, so overwriting it would lose the edit on both sides.
    outbox->markDirty(QStringLiteral("expenseCategories"), QStringLiteral("cat1"));
    const Json pulled { { "id", "cat1" }, { "name", "Miete" }, { "createdAt", "2024-03-01T09:30:00.000Z" },
        { "updatedAt", "2024-03-01T09:30:00.000Z" } };
    EXPECT_FALSE(applyPulledExpenseCategory(app(), expenseCategoryFromPull(pulled, QStringLiteral("s1"))));
    EXPECT_EQ(selectRows(db(), app().expenseCategories()).at(0).name, QStringLiteral("Lokal"));
    // Unlike an expense or an advance, a category is pushed with its "updatedAt", the time by
    // which the last writer is found.
    EXPECT_EQ(expenseCategoryToPush(selectRows(db(), app().expenseCategories()).at(0)).dump(),
        R"({"id":"cat1","name":"Lokal","archivedAt":null,"createdAt":"2024-03-01T09:30:00.000Z",)"
        R"("updatedAt":"2024-03-01T09:31:00.000Z"})");
}

} // namespace

} // namespace back_office_records_test
