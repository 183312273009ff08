/*
 * Runs the customer account writes against a real store and checks three things: which member may
 * book what, what happens when nobody is signed in, and how cash is tied to an open shift. The
 * tests build CustomerAccountWrites from the container's ports, try a write, and compare both the
 * refusal text and the customer's ledger entries. Some entries also go straight to the repository,
 * to show that it refuses them by its own check. Sign-in, shift switch and terminal id all live in
 * the one store, so the order of steps within a test matters.
 */
#include "app_state/session/app_session.h"
#include "core/errors.h"
#include "data/db/app_database.h"
#include "data/providers/customer_repository_provider.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/repositories/customer_repository.h"
#include "data/repositories/kv_repository.h"
#include "features/customers/flow/account_writes.h"
#include "features/shifts/shifts_fixture.h"
#include "features/shifts/state/shift_access.h"

#include "support/event_loop.h"

#include <gtest/gtest.h>

namespace account_writes_test {

namespace {

using namespace tarlex;
using namespace tarlex::customers;
using tarlex::shifts_test::ShiftStore;

// Googletest builds a new fixture for each test, so every test starts with its own store and one
// saved customer whose ledger the test fills itself.
struct Account : ::testing::Test {
    Account()
    {
        CustomerDraft draft;
        draft.name = QStringLiteral("Rawa");
        customerId = store.container.read(customerRepositoryProvider)->saveCustomer(draft);
    }
    CustomerRepository& customers() { return *store.container.read(customerRepositoryProvider); }
    std::vector<LedgerEntryRow> entries() { return customers().ledgerEntries(customerId); }
    // Turns the outcome of a write into text that can be compared. A StateError gives its bare
    // message, while a CustomerException gets the prefix "repository:", so an expectation also
    // pins down which kind of error refused the write. Other exceptions pass through and fail the
    // test.
    QString refused(const std::function<void()>& write)
    {
        try {
            write();
        } catch (const StateError& e) {
            return e.message();
        } catch (const CustomerException& e) {
            return QStringLiteral("repository:") + e.code();
        }
        // This says only that nothing was thrown; whether an entry was really added is checked
        // through entries().
        return QStringLiteral("<booked>");
    }

    ShiftStore store;
    QString customerId;
};

// What the detail screen offers each role is what the writes allow, and without a member
// nothing is offered or written.
TEST_F(Account, EachWriteNeedsTheRightItsActionIsOfferedUnder)
{
    struct Case {
        const char* member;
        AccountRights rights;
    };
    // Each row is compared whole with accountRightsOf and also decides which writes must succeed,
    // so a change of rights has to show up in both places.
    const Case cases[] {
        { "owner", { true, true, true, true } },
        { "manager", { true, true, false, true } },
        { "cashier", { true, false, false, true } },
    };
    const PaymentRecord payment { 1000, QStringLiteral("IQD"), QStringLiteral("cash"), std::nullopt };
    const GiveRecord debt { 2000, QStringLiteral("IQD"), QStringLiteral("MANUAL_CHARGE"), std::nullopt };
    const CorrectionRecord correction { -500, QStringLiteral("IQD"), QStringLiteral("typo"),
        QStringLiteral("ADJUSTMENT") };
    // An opening balance goes through correct() like the adjustment above, so both depend on the
    // same right.
    const CorrectionRecord opening { 7000, QStringLiteral("IQD"), std::nullopt, QStringLiteral("OPENING") };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        store.signIn(QString::fromLatin1(c.member));
        const CustomerAccountWrites writes(customerPortsOf(store.container));
        EXPECT_EQ(accountRightsOf(store.container), c.rights);
        // Counted anew for each member, because the entries booked by the earlier ones stay in the
        // same ledger.
        const size_t before = entries().size();
        const QString pay = refused([&] { writes.pay(customerId, payment); });
        const QString give = refused([&] { writes.give(customerId, debt); });
        const QString fix = refused([&] { writes.correct(customerId, correction); });
        const QString open = refused([&] { writes.correct(customerId, opening); });
        // The expected refusal has no "repository:" prefix, so it must arrive as a StateError and
        // not as the repository's exception.
        EXPECT_EQ(pay, c.rights.pay ? QStringLiteral("<booked>") : kAccountForbidden);
        EXPECT_EQ(give, c.rights.give ? QStringLiteral("<booked>") : kAccountForbidden);
        EXPECT_EQ(fix, c.rights.correct ? QStringLiteral("<booked>") : kAccountForbidden);
        EXPECT_EQ(open, c.rights.correct ? QStringLiteral("<booked>") : kAccountForbidden);
        // Each granted right adds one entry, except that correct covers two writes. The owner,
        // with every right, adds 1 + 1 + 2 = 4.
        EXPECT_EQ(
            entries().size(), before + size_t(c.rights.pay) + size_t(c.rights.give) + 2 * size_t(c.rights.correct));
    }

    // Called past the screen, the repository refuses the same writes for the cashier.
    store.signIn(QStringLiteral("cashier"));
    const size_t before = entries().size();
    // These drafts skip CustomerAccountWrites altogether. The cashier is both signed in and named
    // as the entry's user, and the amount is a plain 100, so the type is what varies between the
    // refusals.
    for (const char* type : { "ADJUSTMENT", "OPENING", "MANUAL_CHARGE", "CASH_OUT" }) {
        SCOPED_TRACE(type);
        LedgerEntryDraft entry;
        entry.amountMinor = 100;
        entry.currencyCode = QStringLiteral("IQD");
        entry.customerId = customerId;
        entry.typeKey = QString::fromLatin1(type);
        entry.userId = QStringLiteral("cashier");
        EXPECT_EQ(refused([&] { customers().addLedgerEntry(entry); }), QStringLiteral("repository:forbidden"));
    }
    EXPECT_EQ(entries().size(), before);
}

TEST_F(Account, WithoutASignedInMemberNothingIsOfferedOrWritten)
{
    // The session and the actor are separate state, so both are emptied here; the queued events
    // then run before the rights are read.
    store.container.notifier(app_state::sessionProvider).lock();
    store.container.read(sessionActorProvider)->clear();
    tarlex::test::drainEvents();
    EXPECT_EQ(accountRightsOf(store.container), AccountRights {});
    const CustomerAccountWrites writes(customerPortsOf(store.container));
    EXPECT_EQ(refused([&] {
        writes.pay(customerId, { 100, QStringLiteral("IQD"), QStringLiteral("cash"), {} });
    }),
        kAccountForbidden);
    // One draft without a userId is reused, with just its type changed on each pass. PAYMENT is in
    // this list because without a member even the write open to the cashier is refused.
    LedgerEntryDraft entry;
    entry.amountMinor = 100;
    entry.currencyCode = QStringLiteral("IQD");
    entry.customerId = customerId;
    for (const char* type : { "PAYMENT", "OPENING", "ADJUSTMENT", "CHARGE", "WRITE_OFF" }) {
        SCOPED_TRACE(type);
        entry.typeKey = QString::fromLatin1(type);
        EXPECT_EQ(refused([&] { customers().addLedgerEntry(entry); }), QStringLiteral("repository:forbidden"));
    }
    // Nothing was booked earlier in this test, so the ledger must be completely empty.
    EXPECT_TRUE(entries().empty());
}

// Cash links to the till's open shift; cash out of the drawer needs one when shifts are used,
// looked up again when the entry is booked.
TEST_F(Account, CashFollowsTheOpenShiftOfThisTill)
{
    store.signIn(QStringLiteral("manager"));
    // The shift switch is read from the watched store row, as the screens keep it.
    const Subscription keep = store.container.listen(shifts::shiftsEnabledProvider, [](const bool*, const bool&) {});
    // The switch may turn true only after events have run. The test stops here if it never does,
    // since the expectations below presume that shifts are in use.
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return store.container.read(shifts::shiftsEnabledProvider); }));
    // This one object serves the whole test, so the later answers show that it follows changes of
    // shift and switch made after it was built.
    const CustomerAccountWrites writes(customerPortsOf(store.container));
    EXPECT_TRUE(writes.cashNeedsShift());
    const GiveRecord cash { 5000, QStringLiteral("IQD"), QStringLiteral("CASH_OUT"), std::nullopt };
    EXPECT_EQ(refused([&] { writes.give(customerId, cash); }), kNoOpenShift);
    // A payment by another method is booked although no shift is open. It is stored with its sign
    // turned, 1000 becoming -1000, and without a reference to a shift. The refused cash above left
    // no entry, so front() is this payment.
    writes.pay(customerId, { 1000, QStringLiteral("IQD"), QStringLiteral("fib"), QStringLiteral("rest later") });
    LedgerEntryRow unlinked = entries().front();
    EXPECT_EQ(unlinked.amountMinor, -1000);
    EXPECT_FALSE(unlinked.refType);

    const QString shift = store.openShift({ { QStringLiteral("IQD"), 100000 } });
    EXPECT_FALSE(writes.cashNeedsShift());
    writes.give(customerId, cash);
    writes.pay(customerId, { 2500, QStringLiteral("IQD"), QStringLiteral("cash"), std::nullopt });
    std::vector<LedgerEntryRow> rows = entries();
    // The three are the unlinked payment, the cash given out and the cash payment.
    ASSERT_EQ(rows.size(), 3u);
    for (const LedgerEntryRow& row : rows) {
        // Rows are picked by content, so the test does not depend on their order. The amount -2500
        // singles out the cash payment, as the earlier one is -1000.
        if (row.typeKey == QLatin1String("CASH_OUT") || row.amountMinor == -2500) {
            EXPECT_EQ(row.refType, QStringLiteral("shift"));
            EXPECT_EQ(row.refId, shift);
        }
        if (row.typeKey == QLatin1String("CASH_OUT")) {
            // Money given to the customer keeps its positive sign, opposite to a payment. The
            // method reads "cash" although the record above was given none.
            EXPECT_EQ(row.amountMinor, 5000);
            EXPECT_EQ(row.methodKey, QStringLiteral("cash"));
        }
    }

    // Without shifts in use, cash goes out without one (another till has none open).
    store.container.read(kvRepositoryProvider)->identity().terminalId().set(QStringLiteral("t2"));
    store.setShiftsEnabled(false);
    // The shift opened earlier belongs to the previous terminal id, so this answer has to come
    // from the switch.
    EXPECT_FALSE(writes.cashNeedsShift());
    EXPECT_EQ(refused([&] { writes.give(customerId, cash); }), QStringLiteral("<booked>"));
}

} // namespace

} // namespace account_writes_test
