/*
 * Checks how expenses and their categories are recorded, voided and listed, and who may do so. The
 * fixture signs in the manager, and a test switches the session when it needs another role. Most
 * refusals are compared as text: codeOf runs a write and returns the code of the exception it
 * raised, while rent supplies a valid draft that a case then spoils in one respect. Successful
 * writes are read back as rows and through the outbox marks they leave.
 */
#include "people_fixture.h"

#include "core/errors.h"
#include "data/repositories/expense_repository.h"
#include "support/event_loop.h"

namespace expense_repository_test {

using namespace tarlex;
using namespace tarlex::testing;
using tarlex::test::drainEvents;

namespace {

// 2024-03-01 09:30 UTC is 12:30 in Baghdad: the store's today is 2024-03-01.
class Expenses : public PeopleRepoTest {
protected:
    void SetUp() override
    {
        PeopleRepoTest::SetUp();
        seedStore();
        signIn(kManager);
        repo = std::make_unique<ExpenseRepository>(app(), &clock, &session);
    }
    static QString codeOf(const std::function<void()>& write)
    {
        try {
            write();
        } catch (const ExpenseException& e) {
            return e.code();
        }
        return QStringLiteral("<none>");
    }
    // Builds a draft that is accepted as it stands, dated on the store's today by default. The
    // blanks around the note are deliberate input for the trimming check, which expects "March".
    static ExpenseDraft rent(const QString& day = QStringLiteral("2024-03-01"))
    {
        ExpenseDraft draft;
        draft.categoryKey = QStringLiteral("rent");
        draft.currencyCode = QStringLiteral("IQD");
        draft.amountMinor = 250000;
        draft.spentOn = day;
        draft.note = QStringLiteral("  March  ");
        return draft;
    }
    std::unique_ptr<ExpenseRepository> repo;
};

TEST_F(Expenses, DraftsAreCheckedBeforeAnythingIsWritten)
{
    const QString archived = repo->saveCategory(QStringLiteral("Old"));
    repo->archiveCategory(archived);
    // The baseline is taken after the category has been saved and archived, so marks from that
    // preparation cannot be mistaken for marks left by a refused draft.
    const int64_t marks = outboxRows();
    struct Case {
        const char* name;
        std::function<void(ExpenseDraft&)> change;
        const char* code;
    };
    // A draft needs exactly one category, either a known built-in key or a store category that is
    // not archived. The dates must be real calendar days: 2024-02-30 and 2023-13-01 both sort
    // before 2024-03-01 as text, so comparing with today alone would accept them. The trailing
    // newline guards against a pattern ending in $, which in common regex dialects also matches
    // just before a final line break.
    const std::vector<Case> cases {
        { "both categories", [](ExpenseDraft& d) { d.categoryId = QStringLiteral("c1"); }, "expenseCategoryMissing" },
        { "no category", [](ExpenseDraft& d) { d.categoryKey.reset(); }, "expenseCategoryMissing" },
        { "unknown built-in key", [](ExpenseDraft& d) { d.categoryKey = QStringLiteral("food"); },
            "expenseCategoryMissing" },
        { "archived store category",
            [&](ExpenseDraft& d) {
                // The built-in key has to go first; otherwise the draft would be refused for
                // naming two categories and the archived one would not be tested.
                d.categoryKey.reset();
                d.categoryId = archived;
            },
            "expenseCategoryMissing" },
        { "amount 0", [](ExpenseDraft& d) { d.amountMinor = 0; }, "amountPositive" },
        { "drawer without shift", [](ExpenseDraft& d) { d.fromDrawer = true; }, "cashOutNeedsShift" },
        { "tomorrow in the store's zone", [](ExpenseDraft& d) { d.spentOn = QStringLiteral("2024-03-02"); },
            "expenseDateInvalid" },
        { "30th of February", [](ExpenseDraft& d) { d.spentOn = QStringLiteral("2024-02-30"); }, "expenseDateInvalid" },
        { "month 13", [](ExpenseDraft& d) { d.spentOn = QStringLiteral("2023-13-01"); }, "expenseDateInvalid" },
        { "day 00", [](ExpenseDraft& d) { d.spentOn = QStringLiteral("2024-01-00"); }, "expenseDateInvalid" },
        { "not a day key", [](ExpenseDraft& d) { d.spentOn = QStringLiteral("1.3.2024"); }, "expenseDateInvalid" },
        { "trailing newline", [](ExpenseDraft& d) { d.spentOn = QStringLiteral("2024-02-01\n"); },
            "expenseDateInvalid" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpenseDraft draft = rent();
        c.change(draft);
        EXPECT_EQ(codeOf([&] { repo->createExpense(draft); }), QString::fromLatin1(c.code));
    }
    // Neither an expense row nor a new outbox mark may remain after all the refusals.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM expenses")), 0);
    EXPECT_EQ(outboxRows(), marks);
}

TEST_F(Expenses, RecordingKeepsTheDrawerShiftOnlyForDrawerExpenses)
{
    // A drawer expense is paid from the cash of a shift that is still open.
    insert(db(), app().cashierShifts(),
        CashierShiftsCompanion::insert(QStringLiteral("shift-1"), kStore, kManager,
            QDateTime::fromString(QStringLiteral("2024-03-01T06:00:00Z"), Qt::ISODate)));
    // The expense is dated the day before the shift was opened and is still accepted, so the day
    // of spending need not lie within the shift.
    ExpenseDraft drawer = rent(QStringLiteral("2024-02-29"));
    drawer.fromDrawer = true;
    drawer.shiftId = QStringLiteral("shift-1");
    ExpenseDraft notDrawer = rent();
    // A shift id given without fromDrawer is dropped, not refused, and a note of blanks is stored
    // as no note.
    notDrawer.shiftId = QStringLiteral("shift-1");
    notDrawer.note = QStringLiteral("   ");
    const ExpenseRow a = *repo->byId(repo->createExpense(drawer));
    const ExpenseRow b = *repo->byId(repo->createExpense(notDrawer));
    EXPECT_EQ(a.shiftId, QStringLiteral("shift-1"));
    EXPECT_EQ(a.note, QStringLiteral("March"));
    EXPECT_EQ(a.userId, kManager);
    EXPECT_EQ(a.storeId, kStore);
    EXPECT_EQ(b.shiftId, std::nullopt);
    EXPECT_EQ(b.note, std::nullopt);
    EXPECT_EQ(marked(QStringLiteral("expenses")), (std::vector<QString> { a.id, b.id }));
}

TEST_F(Expenses, RecordingRightsFailClosed)
{
    struct Case {
        const char* name;
        std::function<void()> who;
        bool allowed;
    };
    // The steps share one session and one store row, so their order matters. The cashier must be
    // refused before the third step sets the permission, and the last step switches expenses off
    // for everyone, which overrides even the owner's role.
    const std::vector<Case> cases {
        { "nobody signed in", [&] { session.clear(); }, false },
        { "cashier while the store does not allow it", [&] { signIn(kCashier); }, false },
        { "cashier once the store allows it",
            [&] {
                signIn(kCashier);
                StoresCompanion allow;
                allow.cashierExpensesAllowed = true;
                update(db(), app().stores(), allow);
            },
            true },
        { "owner while expenses are switched off",
            [&] {
                signIn(kOwner);
                StoresCompanion off;
                off.expensesEnabled = false;
                update(db(), app().stores(), off);
            },
            false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.who();
        EXPECT_EQ(codeOf([&] { repo->createExpense(rent()); }), c.allowed ? "<none>" : kForbidden);
    }
}

TEST_F(Expenses, AnExpenseIsVoidedOnceByAMemberWithTheRight)
{
    const QString id = repo->createExpense(rent());
    EXPECT_EQ(codeOf([&] { repo->voidExpense(id, QStringLiteral("typo")); }), QStringLiteral("voidReasonUnknown"));
    signIn(kCashier);
    // The reason is checked before the right.
    EXPECT_EQ(codeOf([&] { repo->voidExpense(id, QStringLiteral("typo")); }), QStringLiteral("voidReasonUnknown"));
    EXPECT_EQ(codeOf([&] { repo->voidExpense(id, QStringLiteral("duplicate")); }), kForbidden);
    signIn(kManager);
    // Moving the time on makes the void time differ from the creation time, so the check on
    // voidedAt cannot be met by the wrong one.
    wall.advance(std::chrono::minutes(3));
    repo->voidExpense(id, QStringLiteral("duplicate"));
    const ExpenseRow row = *repo->byId(id);
    EXPECT_EQ(row.voidedAt, clock.now());
    EXPECT_EQ(row.voidedByUserId, kManager);
    EXPECT_EQ(row.voidReasonKey, QStringLiteral("duplicate"));
    EXPECT_EQ(marked(QStringLiteral("expenseVoids")), (std::vector<QString> { id }));
    // The reason is valid here, so it is the earlier void that refuses the second one. An unknown
    // id has its own code.
    EXPECT_EQ(codeOf([&] { repo->voidExpense(id, QStringLiteral("other")); }), QStringLiteral("expenseAlreadyVoided"));
    EXPECT_EQ(codeOf([&] { repo->voidExpense(QStringLiteral("nope"), QStringLiteral("other")); }),
        QStringLiteral("expenseMissing"));
    // A voided expense is passed on to the profit calculation with a flag, not left out.
    EXPECT_EQ(netProfitExpenses({ row }).at(0).voided, true);
}

TEST_F(Expenses, APeriodListsItsDaysNewestFirstVoidedIncluded)
{
    const QString early = repo->createExpense(rent(QStringLiteral("2024-02-28")));
    // The two expenses of 29 February share their day, so the time of recording must decide their
    // order; the one-second steps keep those times apart.
    wall.advance(std::chrono::seconds(1));
    const QString first = repo->createExpense(rent(QStringLiteral("2024-02-29")));
    wall.advance(std::chrono::seconds(1));
    const QString second = repo->createExpense(rent(QStringLiteral("2024-02-29")));
    repo->voidExpense(first, QStringLiteral("other"));
    std::vector<QString> seen;
    // Both bounds are inclusive: the same day as start and end yields that day's expenses and
    // leaves out the 28th. The first list arrives during the call itself, since it is compared
    // before any events are drained.
    auto watch = repo->watchBetween(
        QStringLiteral("2024-02-29"), QStringLiteral("2024-02-29"), [&](const std::vector<ExpenseRow>& rows) {
            seen.clear();
            for (const ExpenseRow& r : rows)
                seen.push_back(r.id);
        });
    EXPECT_EQ(seen, (std::vector<QString> { second, first }));
    wall.advance(std::chrono::seconds(1));
    const QString third = repo->createExpense(rent(QStringLiteral("2024-02-29")));
    // Later changes reach the callback through the event loop, so the list is stale until the
    // events have run.
    drainEvents();
    EXPECT_EQ(seen.front(), third);
    EXPECT_EQ(repo->between(QStringLiteral("2024-02-01"), QStringLiteral("2024-02-29")).back().id, early);
}

TEST_F(Expenses, CategoriesAreNamedAndArchived)
{
    EXPECT_EQ(
        codeOf([&] { repo->saveCategory(QStringLiteral("   ")); }), QStringLiteral("expenseCategoryNameRequired"));
    // Names may have 1 to 60 characters after trimming; 61 is refused with the same code as a
    // blank name.
    EXPECT_EQ(codeOf([&] { repo->saveCategory(QString(61, QLatin1Char('x'))); }),
        QStringLiteral("expenseCategoryNameRequired"));
    const QString id = repo->saveCategory(QString(60, QLatin1Char('x')));
    repo->archiveCategory(id);
    // Passing an id renames that category instead of adding one. The rename does not bring it
    // back: it keeps archivedAt and appears just when archived categories are asked for.
    repo->saveCategory(QStringLiteral(" Fuel "), id);
    const ExpenseCategoryRow row = repo->categories(true).at(0);
    EXPECT_EQ(row.name, QStringLiteral("Fuel"));
    EXPECT_TRUE(row.archivedAt.has_value());
    EXPECT_TRUE(repo->categories().empty());
    EXPECT_EQ(codeOf([&] { repo->archiveCategory(QStringLiteral("nope")); }), QStringLiteral("expenseCategoryMissing"));
    signIn(kCashier);
    EXPECT_EQ(codeOf([&] { repo->saveCategory(QStringLiteral("Rename"), id); }), kForbidden);
    EXPECT_EQ(codeOf([&] { repo->archiveCategory(id); }), kForbidden);
    EXPECT_EQ(marked(QStringLiteral("expenseCategories")), (std::vector<QString> { id }));
}

} // namespace

} // namespace expense_repository_test
