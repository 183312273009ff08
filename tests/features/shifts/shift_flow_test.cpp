/*
 * Opens, closes, counts and lists shifts against a fixture store and compares what comes back with
 * amounts worked out by hand. The gate tests pass in a fake sheet that keeps the gate's callback
 * until the test answers it, then look in the store for the shift. The closing tests build a
 * request that holds a snapshot of the drawer, so a sale booked between building and closing makes
 * the request stale. The refund and history tests book sales, voids or bare rows first and read
 * the figures afterwards. Amounts are integers in minor units.
 */
#include "app_state/session/app_session.h"
#include "data/db/app_database.h"
#include "data/db/table_access.h"
#include "data/repositories/currency_repository.h"
#include "data/repositories/shift_repository.h"
#include "data/repositories/store_repository.h"
#include "features/shifts/flow/close_shift.h"
#include "features/shifts/flow/open_shift_gate.h"
#include "features/shifts/state/sales_env.h"
#include "features/shifts/state/shift_figures.h"
#include "features/shifts/state/shift_history.h"
#include "shifts_fixture.h"

#include "data/repositories/repo_indexes.h"
#include "support/event_loop.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>

namespace shift_flow_test {

namespace {

using namespace tarlex;
using namespace tarlex::shifts;
using tarlex::shifts_test::ShiftStore;

// The gate's sheet as a test answers it: the currencies it was shown and a later answer.
struct FakeSheet {
    int shown = 0;
    std::vector<QString> currencies;
    std::vector<QString> extra;
    // Holds the gate's callback until the test calls it. The next sheet overwrites it, so a test
    // that needs an earlier answer must move it out first.
    std::function<void(std::optional<OpeningFloats>)> answer;
    std::vector<std::pair<QString, ui::NoticeKind>> notices;

    // The lambdas capture this object, so the sheet must outlive every gate call that was given
    // its ports. Calling it several times is fine: all the copies write to the same fields.
    GatePorts ports()
    {
        GatePorts p;
        // Stores the callback instead of calling it, which leaves the request pending and lets a
        // test act between the question and the answer.
        p.showSheet = [this](std::vector<QString> c, std::vector<QString> e,
                          std::function<void(std::optional<OpeningFloats>)> done) {
            ++shown;
            currencies = std::move(c);
            extra = std::move(e);
            answer = std::move(done);
        };
        p.notify = [this](const QString& text, ui::NoticeKind kind) { notices.emplace_back(text, kind); };
        p.openedText = QStringLiteral("opened");
        p.failedText = QStringLiteral("failed");
        return p;
    }
};

// Two calls arrive before the sheet is answered. The second joins the first request, so there is
// one sheet, one answer and one stored shift, yet both callbacks run.
TEST(OpenShiftGate, OpensOnceWithTheCountedFloatsAndJoinsASecondCall)
{
    ShiftStore store;
    FakeSheet sheet;
    QObject screen;
    std::vector<bool> answers;
    ensureOpenShiftWith(
        &screen, shiftPortsOf(store.container), sheet.ports(), [&](bool open) { answers.push_back(open); });
    ensureOpenShiftWith(
        &screen, shiftPortsOf(store.container), sheet.ports(), [&](bool open) { answers.push_back(open); });
    // An assertion that stops the test, because calling an answer that was never set would throw.
    ASSERT_EQ(sheet.shown, 1);
    EXPECT_EQ(sheet.currencies, (std::vector<QString> { QStringLiteral("IQD"), QStringLiteral("USD") }));
    // EUR is not asked for up front; it arrives in the second list, apart from the two currencies
    // that the sheet starts with.
    EXPECT_EQ(sheet.extra, (std::vector<QString> { QStringLiteral("EUR") }));
    EXPECT_TRUE(answers.empty());
    // One answer serves both waiting calls, and it does so before returning: the results are
    // checked on the next line without running an event loop.
    sheet.answer(OpeningFloats { { QStringLiteral("IQD"), 25000 }, { QStringLiteral("USD"), 0 } });
    EXPECT_EQ(answers, (std::vector<bool> { true, true }));
    EXPECT_FALSE(openShiftRequestPending());
    // Looked up by till with no member given, which is how a shift on a device with a till is
    // found.
    const std::optional<ShiftRow> open = openShiftHere(store.shifts(), QStringLiteral("t1"), std::nullopt);
    ASSERT_TRUE(open);
    const std::optional<ShiftDetail> detail = store.shifts().shiftDetail(open->id);
    ASSERT_EQ(detail->counts.size(), 2u); // a float of 0 is stored too
    ASSERT_EQ(sheet.notices.size(), 1u);
    EXPECT_EQ(sheet.notices.front().second, ui::NoticeKind::success);

    // With the shift open the gate answers at once, without a sheet.
    bool again = false;
    ensureOpenShiftWith(&screen, shiftPortsOf(store.container), sheet.ports(), [&](bool open) { again = open; });
    EXPECT_TRUE(again);
    EXPECT_EQ(sheet.shown, 1);
}

// Walks one sheet counter through dismissal, a destroyed screen and a locked session. The steps
// share the store, so the checks at the end cover all of them: no shift and no notice may come
// from any of these paths.
TEST(OpenShiftGate, RefusalsAndDismissalsOpenNothing)
{
    ShiftStore store;
    FakeSheet sheet;
    {
        auto screen = std::make_unique<QObject>();
        // An optional tells a callback that never ran (empty) from one that ran with false.
        std::optional<bool> answer;
        ensureOpenShiftWith(
            screen.get(), shiftPortsOf(store.container), sheet.ports(), [&](bool open) { answer = open; });
        ASSERT_EQ(sheet.shown, 1);
        sheet.answer(std::nullopt); // dismissed
        EXPECT_EQ(answer, false);
    }
    // A screen that went away no longer holds the slot: a new call shows a sheet of its own.
    auto gone = std::make_unique<QObject>();
    ensureOpenShiftWith(gone.get(), shiftPortsOf(store.container), sheet.ports(), [](bool) {});
    EXPECT_EQ(sheet.shown, 2);
    // Moved out before the next sheet replaces it, so that the answer belonging to the destroyed
    // screen can still be called later.
    auto first = std::move(sheet.answer);
    gone.reset();
    QObject screen;
    ensureOpenShiftWith(&screen, shiftPortsOf(store.container), sheet.ports(), [](bool) {});
    EXPECT_EQ(sheet.shown, 3);
    sheet.answer(std::nullopt);
    // A late answer to the sheet of a screen that is already destroyed. It must be harmless: the
    // checks below find neither a shift nor a notice.
    first(std::nullopt);

    // With the session locked there is no member to open a shift for, so the gate answers false at
    // once and the counter stays at 3.
    store.container.notifier(app_state::sessionProvider).lock();
    std::optional<bool> nobody;
    ensureOpenShiftWith(&screen, shiftPortsOf(store.container), sheet.ports(), [&](bool open) { nobody = open; });
    EXPECT_EQ(nobody, false);
    EXPECT_EQ(sheet.shown, 3);
    EXPECT_FALSE(openShiftHere(store.shifts(), QStringLiteral("t1"), std::nullopt));
    EXPECT_FALSE(openShiftHere(store.shifts(), std::nullopt, std::nullopt));
    EXPECT_TRUE(sheet.notices.empty());
}

// Covers both ways a running shift is found. On a till, a shift opened there by the manager also
// serves the cashier who signs in next; without a till, the shift is found by its member.
TEST(OpenShiftGate, AnotherMembersShiftCoversTheTillAndADeviceWithoutTillOpensByMember)
{
    ShiftStore store;
    store.signIn(QStringLiteral("manager"));
    store.openShift({ { QStringLiteral("IQD"), 0 } });
    store.signIn(QStringLiteral("cashier"));
    FakeSheet sheet;
    QObject screen;
    std::optional<bool> covered;
    ensureOpenShiftWith(&screen, shiftPortsOf(store.container), sheet.ports(), [&](bool open) { covered = open; });
    EXPECT_EQ(covered, true);
    // The count is still 0 here, so the 1 expected below comes from the second store alone.
    EXPECT_EQ(sheet.shown, 0);

    // This store's device has no till, as the empty terminalId of the stored shift shows at the
    // end.
    ShiftStore bare(false);
    std::optional<bool> opened;
    ensureOpenShiftWith(&screen, shiftPortsOf(bare.container), sheet.ports(), [&](bool open) { opened = open; });
    ASSERT_EQ(sheet.shown, 1);
    sheet.answer(OpeningFloats { { QStringLiteral("IQD"), 1000 } });
    EXPECT_EQ(opened, true);
    // Till empty and member given, the reverse of the lookup on a device with a till.
    const std::optional<ShiftRow> mine = openShiftHere(bare.shifts(), std::nullopt, QStringLiteral("cashier"));
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->terminalId, std::nullopt);
}

// Builds the environment by hand for the till t1, so a test can change localTerminalId and read
// the same shift as another device would. The store must have a current store row, because the
// result is dereferenced unchecked.
SalesEnv envOf(ShiftStore& store)
{
    SalesEnv env;
    env.store = *store.stores().currentStore();
    env.currencies = { QStringLiteral("IQD"), QStringLiteral("USD"), QStringLiteral("EUR") };
    env.localTerminalId = QStringLiteral("t1");
    return env;
}

// Builds the request as the closing sheet would at this moment. The session and the drawer lines
// are both read here, so sign in and book sales before calling it, unless the test wants a stale
// request. The shift must exist, since its figures are dereferenced.
CloseRequest requestFor(ShiftStore& store, const QString& shiftId, std::map<QString, int64_t> counted)
{
    const SalesEnv env = envOf(store);
    CloseRequest request;
    request.shiftId = shiftId;
    request.counted = std::move(counted);
    // Spaces alone, so that closing has to treat them as an empty note.
    request.note = QStringLiteral("  ");
    request.terminalId = QStringLiteral("t1");
    request.currencies = env.currencies;
    request.session = store.container.read(app_state::sessionProvider);
    // The drawer as the member saw it. Closing computes the lines again and compares them with
    // these.
    request.shownLines
        = readShiftFigures(store.shifts(), shiftId, env, store.currencies().pricedCurrencies(QStringLiteral("IQD")))
              ->drawer;
    return request;
}

// The IQD drawer is 25000 float + 50000 cash - 3000 expense = 72000. The card payment of 8000 and
// the second number given to cash() do not enter it.
TEST(CloseShift, StoresOneCountPerShownCurrencyAgainstTheRecomputedDrawer)
{
    ShiftStore store;
    const QString shift = store.openShift({ { QStringLiteral("IQD"), 25000 }, { QStringLiteral("USD"), 1000 } });
    store.sell(shift, 50000, { ShiftStore::cash(50000, 10000) });
    store.sell(shift, 8000, { ShiftStore::other(QStringLiteral("card"), 8000) });
    store.drawerExpense(shift, QStringLiteral("IQD"), 3000);
    const CloseRequest request
        = requestFor(store, shift, { { QStringLiteral("IQD"), 71000 }, { QStringLiteral("USD"), 1000 } });
    const std::vector<ShiftCloseCount> counts
        = closeShiftWith(store.shifts(), store.stores(), store.currencies(), request);
    ASSERT_EQ(counts.size(), 2u);
    // The fields are currency, expected, counted and variance, where variance is counted minus
    // expected: 71000 - 72000 = -1000, so a shortage is negative.
    EXPECT_EQ(counts[0], (ShiftCloseCount { QStringLiteral("IQD"), 72000, 71000, -1000 }));
    EXPECT_EQ(counts[1], (ShiftCloseCount { QStringLiteral("USD"), 1000, 1000, 0 }));
    const std::optional<ShiftDetail> stored = store.shifts().shiftDetail(shift);
    EXPECT_EQ(stored->shift.statusKey, QStringLiteral("closed"));
    EXPECT_EQ(stored->shift.notes, std::nullopt); // a note of spaces is no note
    ASSERT_EQ(stored->counts.size(), 2u);
    EXPECT_EQ(stored->counts[0].currencyCode, QStringLiteral("IQD"));
    EXPECT_EQ(stored->counts[0].openingMinor, 25000);
    EXPECT_EQ(stored->counts[0].countedMinor, 71000);
    EXPECT_EQ(stored->counts[0].varianceMinor, -1000);
    // Closing again fails with the repository's error and changes nothing.
    EXPECT_THROW(closeShiftWith(store.shifts(), store.stores(), store.currencies(), request), CloseRefused);
}

// First a drawer that changed after it was shown, then refusals by member and by till, and last a
// close that succeeds. The shift must stay open through every refusal, or the later steps would
// have nothing to close.
TEST(CloseShift, RefusesAStaleDrawerAndAnotherTillsOrMembersShift)
{
    ShiftStore store;
    const QString shift = store.openShift({ { QStringLiteral("IQD"), 25000 } });
    // Taken before the two sales on purpose: its lines still say 25000 IQD and know nothing of
    // EUR.
    CloseRequest stale = requestFor(store, shift, { { QStringLiteral("IQD"), 25000 }, { QStringLiteral("USD"), 0 } });
    store.sell(shift, 4000, { ShiftStore::cash(4000) });
    store.sell(shift, 150, { ShiftStore::cash(150, 0, QStringLiteral("EUR")) });
    try {
        closeShiftWith(store.shifts(), store.stores(), store.currencies(), stale);
        FAIL() << "a stale drawer was closed";
    } catch (const DrawerChanged& changed) {
        // The exception carries the fresh lines. EUR was not in the drawer before and appears
        // third because cash came in with it; IQD is now 25000 + 4000 = 29000.
        ASSERT_EQ(changed.lines().size(), 3u);
        EXPECT_EQ(changed.lines()[0].expectedMinor, 29000);
        EXPECT_EQ(changed.lines()[2].currencyCode, QStringLiteral("EUR"));
    }
    EXPECT_EQ(store.shifts().shiftDetail(shift)->shift.statusKey, QStringLiteral("open"));

    // One refused close: who is signed in, the till the request names and the block expected for
    // that pair.
    struct Case {
        const char* name;
        const char* signedIn;
        std::optional<QString> till;
        CloseBlock block;
    };
    // The first case keeps the right till and changes the member; the second signs in the owner,
    // who is not stopped as another member, and changes the till. Each thus meets one block.
    for (const Case& c : { Case { "another cashier", "cashier2", QStringLiteral("t1"), CloseBlock::otherUser },
             Case { "from another till", "owner", QStringLiteral("t2"), CloseBlock::otherTill } }) {
        SCOPED_TRACE(c.name);
        store.signIn(QString::fromLatin1(c.signedIn));
        // Built after signing in and with the present drawer, so the refusal comes from the member
        // or the till and not from stale lines.
        CloseRequest request = requestFor(store, shift, { { QStringLiteral("IQD"), 29000 } });
        request.terminalId = c.till;
        try {
            closeShiftWith(store.shifts(), store.stores(), store.currencies(), request);
            // Records the failure without leaving the test, so the remaining case still runs.
            ADD_FAILURE() << "closed";
        } catch (const CloseRefused& refused) {
            EXPECT_EQ(closeBlockText(refused.block()), closeBlockText(c.block));
        }
        EXPECT_EQ(store.shifts().shiftDetail(shift)->shift.statusKey, QStringLiteral("open"));
    }
    // The manager did not open this shift but may close it at its own till, unlike the second
    // cashier above. All three shown currencies are counted, which gives three stored counts.
    store.signIn(QStringLiteral("manager"));
    const CloseRequest fresh = requestFor(store, shift,
        { { QStringLiteral("IQD"), 29000 }, { QStringLiteral("USD"), 0 }, { QStringLiteral("EUR"), 150 } });
    EXPECT_EQ(closeShiftWith(store.shifts(), store.stores(), store.currencies(), fresh).size(), 3u);
}

// Two voids with different effects on the new drawer. The 6000 from the closed shift goes out as a
// refund, while the 2000 sold and voided in this shift cancels itself: 10000 + 0 - 6000 = 4000.
TEST(ShiftRefunds, AnOlderReceiptVoidedAtThisTillIsARefundOfThisDrawer)
{
    ShiftStore store;
    const QString earlier = store.openShift({ { QStringLiteral("IQD"), 0 } });
    const QString older = store.sell(earlier, 6000, { ShiftStore::cash(6000) });
    // The earlier shift is counted exactly and closed before the next one opens, so the older
    // receipt belongs to a shift that is over.
    CloseRequest closing
        = requestFor(store, earlier, { { QStringLiteral("IQD"), 6000 }, { QStringLiteral("USD"), 0 } });
    closeShiftWith(store.shifts(), store.stores(), store.currencies(), closing);
    const QString shift = store.openShift({ { QStringLiteral("IQD"), 10000 } });
    const QString same = store.sell(shift, 2000, { ShiftStore::cash(2000) });
    store.signIn(QStringLiteral("manager"));
    store.voidOrder(older);
    store.voidOrder(same);
    const SalesEnv env = envOf(store);
    const std::optional<ShiftFigures> figures = readShiftFigures(store.shifts(), shift, env, { QStringLiteral("USD") });
    ASSERT_TRUE(figures);
    EXPECT_EQ(figures->drawer[0].refundsMinor, 6000);
    EXPECT_EQ(figures->drawer[0].cashInMinor, 0); // the receipt voided in its own shift took nothing
    EXPECT_EQ(figures->drawer[0].expectedMinor, 4000);
    // Two receipts were voided, yet this shift's summary counts one.
    EXPECT_EQ(figures->summary.voidedCount, 1);
}

// Which voids count as refunds of a drawer: only those this device made at the shift's till
// (the device-local key of the void). A void pulled from another till and one recorded
// before devices kept that key count nowhere; a second device sees no refunds at all.
TEST(ShiftRefunds, CountOnlyVoidsThisDeviceMadeAtTheShiftsTill)
{
    ShiftStore store;
    const QString earlier = store.openShift({ { QStringLiteral("IQD"), 0 } });
    // The amounts 1000, 2000 and 4000 add up to a different sum for each combination, so a wrong
    // refund figure tells which voids were taken in: 3000, for example, would mean the first two.
    const QString here = store.sell(earlier, 1000, { ShiftStore::cash(1000) });
    const QString pulled = store.sell(earlier, 2000, { ShiftStore::cash(2000) });
    const QString before = store.sell(earlier, 4000, { ShiftStore::cash(4000) });
    closeShiftWith(store.shifts(), store.stores(), store.currencies(),
        requestFor(store, earlier, { { QStringLiteral("IQD"), 7000 }, { QStringLiteral("USD"), 0 } }));
    const QString shift = store.openShift({ { QStringLiteral("IQD"), 10000 } });
    store.sell(shift, 500, { ShiftStore::cash(500) });
    store.signIn(QStringLiteral("manager"));
    for (const QString& id : { here, pulled, before })
        store.voidOrder(id);
    // The pulled void names another till; the old one has no key at all.
    store.app().db().execute(QStringLiteral("UPDATE kv SET value = 't2' WHERE key = ?"),
        { QStringLiteral("orders.voidTerminal.") + pulled });
    // The key is the prefix followed by the order's id, and its value is the till's id.
    store.app().db().execute(
        QStringLiteral("DELETE FROM kv WHERE key = ?"), { QStringLiteral("orders.voidTerminal.") + before });

    // The same shift read from one device: its local till, if it has one, and the refunds it
    // should see.
    struct Case {
        const char* seenAs;
        std::optional<QString> localTill;
        int64_t refunds;
    };
    for (const Case& c : { Case { "the till", QStringLiteral("t1"), 1000 },
             Case { "a back-office device", std::nullopt, 0 }, Case { "another till", QStringLiteral("t2"), 0 } }) {
        SCOPED_TRACE(c.seenAs);
        SalesEnv env = envOf(store);
        env.localTerminalId = c.localTill;
        const ShiftFigures figures = *readShiftFigures(store.shifts(), shift, env, { QStringLiteral("USD") });
        EXPECT_EQ(figures.drawer[0].refundsMinor, c.refunds);
        EXPECT_EQ(figures.drawer[0].cashInMinor, 500); // the other figures match on every device
        // Float 10000 + cash 500 = 10500. The till itself subtracts its refund of 1000 and gets
        // 9500; the other two devices stay at 10500.
        EXPECT_EQ(figures.drawer[0].expectedMinor, 10500 - c.refunds);
    }
}

// Asks SQLite for its plan instead of measuring time. If the index or its column changed so that
// the range no longer used it, the plan would stop naming it.
TEST(ShiftRefunds, VoidTimesAreFoundByTheirIndex)
{
    ShiftStore store;
    // As the worker makes them after the first screen.
    ensureRepositoryIndexes(store.app());
    // The select itself is not run, so the two bound times merely fill the placeholders and the
    // orders table may be empty.
    const std::vector<ResultRow> plan = store.app().db().select(
        QStringLiteral("EXPLAIN QUERY PLAN SELECT id FROM orders WHERE voided_at >= ? AND voided_at <= ?"),
        { int64_t(0), int64_t(1) });
    QString text;
    // The last column of a plan row is its readable text, the place where SQLite names the index
    // it uses.
    for (const ResultRow& row : plan)
        text += std::get<QString>(row.values().back());
    EXPECT_TRUE(text.contains(QStringLiteral("perf_orders_voided"))) << text.toStdString();
}

// Writes a closed shift straight into the table, past the repository, so the test chooses the
// opening time and needs no sign-in or count. Ids must be unique within a test.
QString addShift(ShiftStore& store, const QString& id, const QString& user, int64_t openedMs)
{
    CashierShiftsCompanion row = CashierShiftsCompanion::insert(
        id, QStringLiteral("s1"), user, QDateTime::fromMSecsSinceEpoch(openedMs, Qt::UTC));
    row.statusKey = QStringLiteral("closed");
    insert(store.app().db(), store.app().cashierShifts(), row);
    return id;
}

// 30 shifts a minute apart plus two that share a later time make 32, hence pages of 25 and 7.
TEST(ShiftHistory, PagesOfTwentyFiveNewestFirst)
{
    ShiftStore store;
    // Every third shift, i = 0, 3, ... 27, belongs to the second cashier, which gives the 10
    // expected from the member filter below.
    for (int i = 0; i < 30; ++i)
        addShift(store, QStringLiteral("sh%1").arg(i, 2, 10, QLatin1Char('0')),
            i % 3 == 0 ? QStringLiteral("cashier2") : QStringLiteral("cashier"), 1'700'000'000'000 + i * 60000);
    addShift(store, QStringLiteral("tie-a"), QStringLiteral("cashier"), 1'800'000'000'000);
    addShift(store, QStringLiteral("tie-b"), QStringLiteral("cashier"), 1'800'000'000'000);
    const ShiftHistoryPage first = readShiftHistory(store.app(), ShiftHistoryQuery { .page = 1 });
    EXPECT_EQ(first.total, 32);
    EXPECT_EQ(first.pageCount(), 2);
    ASSERT_EQ(first.items.size(), 25u);
    // Both opened at the same millisecond, so the id decides, the greater first. Without a fixed
    // order for ties a row could repeat or vanish between pages.
    EXPECT_EQ(first.items[0].shift.id, QStringLiteral("tie-b"));
    EXPECT_EQ(first.items[1].shift.id, QStringLiteral("tie-a"));
    // A page past the end is brought back to the last one: 32 - 1 excluded = 31 shifts, 2 pages,
    // and 31 - 25 = 6 on the second.
    const ShiftHistoryPage past
        = readShiftHistory(store.app(), ShiftHistoryQuery { .page = 9, .excludeId = QStringLiteral("tie-a") });
    EXPECT_EQ(past.page, 2);
    EXPECT_EQ(past.items.size(), 6u);
    const ShiftHistoryPage own
        = readShiftHistory(store.app(), ShiftHistoryQuery { .page = 1, .userId = QStringLiteral("cashier2") });
    EXPECT_EQ(own.total, 10);
    EXPECT_TRUE(std::all_of(own.items.begin(), own.items.end(),
        [](const ShiftListItem& item) { return item.shift.userId == QStringLiteral("cashier2"); }));
    // Page 0 with no matches still reports page 1, so a caller never has to handle a page below
    // the first.
    const ShiftHistoryPage none
        = readShiftHistory(store.app(), ShiftHistoryQuery { .page = 0, .userId = QStringLiteral("nobody") });
    EXPECT_EQ(none.total, 0);
    EXPECT_EQ(none.page, 1);
    EXPECT_TRUE(none.items.empty());

    // With no counts there is nothing to return; with a count in USD alone, asking for IQD falls
    // back to that one. A caller must therefore read the currency from the result and not assume
    // the one it asked for.
    ShiftListItem item;
    EXPECT_EQ(item.countIn(QStringLiteral("IQD")), std::nullopt);
    ShiftCountRow usd;
    usd.currencyCode = QStringLiteral("USD");
    item.counts = { usd };
    EXPECT_EQ(item.countIn(QStringLiteral("IQD"))->currencyCode, QStringLiteral("USD"));
}

} // namespace

} // namespace shift_flow_test
