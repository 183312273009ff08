/*
 * Runs ExpenseFlow over a whole store and checks each outcome against what the repositories then
 * hold. A test builds a BackOfficeStore, takes one flow from its container's ports and changes the
 * store around that flow: a shift opens and closes, another member signs in, the clock moves.
 * Refusals come back as an ExpenseProblem in the outcome instead of as an exception. Only the
 * watch test has to run the event loop before it sees a write; the others read straight after the
 * call.
 */
#include "../back_office_fixture.h"

#include "data/repositories/expense_repository.h"
#include "data/repositories/shift_repository.h"
#include "features/expenses/flow/expense_flow.h"
#include "features/expenses/state/expense_ports.h"
#include "l10n/app_locale.h"
#include "l10n/gen/app_localizations.h"

#include "support/event_loop.h"

#include <gtest/gtest.h>

namespace expense_flow_test {

namespace {

using namespace tarlex;
using namespace tarlex::expenses;
using tarlex::back_office_test::BackOfficeStore;

// A draft the repository accepts as it stands, dated on the fixture's today. Tests change it from
// there, so a refusal can be put down to that change.
ExpenseDraft rent()
{
    ExpenseDraft draft;
    draft.categoryKey = QStringLiteral("rent");
    draft.currencyCode = QStringLiteral("IQD");
    draft.amountMinor = 40000;
    draft.spentOn = QStringLiteral("2026-03-18");
    return draft;
}

// Voided expenses are among these rows too, which the void test relies on.
std::vector<ExpenseRow> march(BackOfficeStore& office)
{
    return office.expenses().between(QStringLiteral("2026-03-01"), QStringLiteral("2026-03-31"));
}

ExpenseFlow flowOf(BackOfficeStore& office)
{
    return ExpenseFlow(expensePorts(office.store.container));
}

} // namespace

TEST(ExpenseFlow, RecordsAnExpenseOrNamesWhyTheRepositoryRefusedIt)
{
    struct Case {
        const char* name;
        std::function<void(ExpenseDraft&)> change;
        std::optional<ExpenseProblem> problem;
    };
    const std::vector<Case> cases {
        { "a built-in category", [](ExpenseDraft&) {}, std::nullopt },
        { "no category", [](ExpenseDraft& d) { d.categoryKey.reset(); }, ExpenseProblem::categoryMissing },
        { "an unknown store category",
            [](ExpenseDraft& d) {
                // The built-in key goes first, so that the unknown id is the only category the
                // draft names.
                d.categoryKey.reset();
                d.categoryId = QStringLiteral("gone");
            },
            ExpenseProblem::categoryMissing },
        { "nothing spent", [](ExpenseDraft& d) { d.amountMinor = 0; }, ExpenseProblem::amountNotPositive },
        { "tomorrow", [](ExpenseDraft& d) { d.spentOn = QStringLiteral("2026-03-19"); }, ExpenseProblem::dateInvalid },
        { "from the drawer without a shift", [](ExpenseDraft& d) { d.fromDrawer = true; }, ExpenseProblem::needsShift },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new store for each case, so the rows counted below can only come from this draft.
        BackOfficeStore office;
        ExpenseFlow flow = flowOf(office);
        ExpenseDraft draft = rent();
        c.change(draft);
        const ExpenseOutcome outcome = flow.record(draft);
        EXPECT_EQ(outcome.problem, c.problem);
        const std::vector<ExpenseRow> rows = march(office);
        if (c.problem) {
            EXPECT_FALSE(outcome.id);
            EXPECT_TRUE(rows.empty()) << "a refused expense writes nothing";
        } else {
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(outcome.id, rows[0].id);
        }
    }
}

TEST(ExpenseFlow, ADrawerExpenseNeedsTheShiftOpenHere)
{
    BackOfficeStore office;
    ExpenseFlow flow = flowOf(office);
    EXPECT_FALSE(flow.openShiftId(QStringLiteral("owner")));
    const QString shift = office.store.openShift({ { QStringLiteral("IQD"), 10000 } });
    ASSERT_EQ(flow.openShiftId(QStringLiteral("owner")), shift);
    ExpenseDraft draft = rent();
    draft.fromDrawer = true;
    draft.shiftId = shift;
    EXPECT_TRUE(flow.record(draft).ok());
    office.store.shifts().closeShift(shift, { { QStringLiteral("IQD"), 6000, 6000, 0 } }, QString());
    EXPECT_FALSE(flow.openShiftId(QStringLiteral("owner")));
    // The draft is the one accepted above, unchanged. Only the state of the shift differs, so the
    // shift a draft names is checked when the expense is written.
    EXPECT_EQ(flow.record(draft).problem, ExpenseProblem::needsShift) << "the closed shift's drawer takes nothing";
    EXPECT_EQ(march(office).size(), 1u);
}

TEST(ExpenseFlow, VoidsOnceAndRefusesWhatTheMemberMayNotDo)
{
    BackOfficeStore office;
    ExpenseFlow flow = flowOf(office);
    const QString id = *flow.record(rent()).id;
    // An unknown reason is refused without marking the expense, as the next call can still void
    // it.
    EXPECT_EQ(flow.voidExpense(id, QStringLiteral("sometime")).problem, ExpenseProblem::other);
    EXPECT_TRUE(flow.voidExpense(id, QStringLiteral("duplicate")).ok());
    EXPECT_EQ(flow.voidExpense(id, QStringLiteral("duplicate")).problem, ExpenseProblem::other)
        << "a voided expense stays voided once";
    ASSERT_EQ(march(office).size(), 1u);
    EXPECT_TRUE(march(office)[0].voidedAt);

    // The flow writes as the member signed in when it writes, not when it was made.
    const QString second = *flow.record(rent()).id;
    // The flow made while the owner was signed in is kept. Had it remembered its member, both
    // calls below would succeed.
    office.store.signIn(QStringLiteral("cashier"));
    EXPECT_EQ(flow.voidExpense(second, QStringLiteral("duplicate")).problem, ExpenseProblem::other);
    EXPECT_EQ(flow.addCategory(QStringLiteral("Tea"), {}).outcome.problem, ExpenseProblem::other);
    EXPECT_FALSE(office.expenses().byId(second)->voidedAt);
    EXPECT_TRUE(office.expenses().categories().empty());
}

TEST(ExpenseFlow, AddsACategoryOnceByItsName)
{
    BackOfficeStore office;
    ExpenseFlow flow = flowOf(office);
    // A blank name is neither refused nor added: ok() holds and the id is empty, so callers have
    // to look at the id before they use it.
    const CategoryAdded blank = flow.addCategory(QStringLiteral("   "), {});
    EXPECT_TRUE(blank.outcome.ok());
    EXPECT_FALSE(blank.outcome.id) << "a blank name adds nothing";
    EXPECT_TRUE(flow.categories().empty());

    const CategoryAdded tea = flow.addCategory(QStringLiteral("  Tea "), {});
    ASSERT_TRUE(tea.outcome.id);
    ASSERT_EQ(tea.categories.size(), 1u);
    EXPECT_EQ(tea.categories[0].id, *tea.outcome.id);
    EXPECT_EQ(tea.categories[0].name, QStringLiteral("Tea"));

    // The name is compared with the list passed in, without regard to case: "TEA" finds "Tea", its
    // id comes back and the store keeps one category.
    const CategoryAdded again = flow.addCategory(QStringLiteral("TEA"), tea.categories);
    EXPECT_EQ(again.outcome.id, tea.outcome.id) << "the shown category of that name is taken";
    EXPECT_EQ(flow.categories().size(), 1u);
}

TEST(ExpenseFlow, RenamesToANameNoOtherCategoryHasAndArchives)
{
    BackOfficeStore office;
    ExpenseFlow flow = flowOf(office);
    const QString paper = *flow.addCategory(QStringLiteral("Stationery"), {}).outcome.id;
    const QString cleaning = *flow.addCategory(QStringLiteral("Cleaning"), flow.categories()).outcome.id;
    const CategoryRows shown = flow.categories();
    // Asks for archived categories too, so a row can still be read after archiving. An unknown id
    // gives an empty row, which fails the checks made on it.
    const auto rowOf = [&](const QString& id) {
        for (const ExpenseCategoryRow& row : office.expenses().categories(true)) {
            if (row.id == id)
                return row;
        }
        return ExpenseCategoryRow {};
    };
    const ExpenseCategoryRow stationery = rowOf(paper);
    // One hour on from the fixture's 10:00 in Baghdad, which is 07:00 UTC. With the clock at rest,
    // a needless rewrite would leave the same updatedAt and go unseen below.
    office.wall.set(QDateTime(QDate(2026, 3, 18), QTime(8, 0, 0), Qt::UTC));

    // Trimmed and with case ignored this is "Cleaning", which another category has. The next name
    // trims to the category's own, which counts as success without a write.
    EXPECT_EQ(
        flow.renameCategory(stationery, QStringLiteral(" cLEANING  "), shown).problem, ExpenseProblem::categoryExists);
    EXPECT_EQ(flow.renameCategory(stationery, QStringLiteral("Stationery "), shown).id, paper);
    EXPECT_EQ(rowOf(paper).updatedAt, stationery.updatedAt) << "the same name writes nothing";
    EXPECT_TRUE(flow.renameCategory(stationery, QStringLiteral(" Paper "), shown).ok());
    EXPECT_EQ(rowOf(paper).name, QStringLiteral("Paper"));

    EXPECT_TRUE(flow.archiveCategory(cleaning).ok());
    EXPECT_TRUE(rowOf(cleaning).archivedAt);
    EXPECT_EQ(flow.archiveCategory(QStringLiteral("gone")).problem, ExpenseProblem::categoryMissing);
}

TEST(ExpenseFlow, WatchedCategoriesFollowItsWrites)
{
    BackOfficeStore office;
    ExpenseFlow flow = flowOf(office);
    // Empty until the first delivery, so an empty list that has arrived differs from no list yet.
    // The listener holds it by reference, so it is declared before the watch and destroyed after
    // it.
    std::optional<CategoryRows> seen;
    Watch<CategoryRows> watch
        = flow.watchCategories(WatchListener<CategoryRows>([&](const CategoryRows& rows) { seen = rows; }));
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return seen.has_value(); }, 5000));
    EXPECT_TRUE(seen->empty());
    const QString tea = *flow.addCategory(QStringLiteral("Tea"), {}).outcome.id;
    // Waits for the size and not just for a value, as seen already holds the earlier empty list.
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return seen && seen->size() == 1; }, 5000));
    flow.archiveCategory(tea);
    EXPECT_TRUE(tarlex::test::processEventsUntil([&] { return seen && seen->empty(); }, 5000))
        << "an archived category leaves the watched list";
}

TEST(ExpenseFlow, EachProblemHasTheSheetsText)
{
    const AppLocalizations t = lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en")));
    EXPECT_EQ(expenseProblemText(t, ExpenseProblem::needsShift),
        QStringLiteral("Open a shift first — the cash comes out of it."));
    EXPECT_EQ(expenseProblemText(t, ExpenseProblem::other), t.commonErrorGeneric());
    EXPECT_EQ(expenseProblemText(t, ExpenseProblem::categoryExists), t.expensesCategoryExists());
}

} // namespace expense_flow_test
