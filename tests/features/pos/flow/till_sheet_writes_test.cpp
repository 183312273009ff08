/*
 * Runs the till's sheet writes, adding a customer and setting an exchange rate, against a real
 * store container and then reads the result back through the repositories. Each write goes through
 * a TillSheetWrites built from the container's ports, so the value it returns and the row that was
 * stored are checked separately. A member has to be signed in before a write, because a rate is
 * recorded under that member. The customer cases each get a fresh store, while the rate cases
 * share one and build on each other in order.
 */
#include "data/providers/customer_repository_provider.h"
#include "data/repositories/currency_repository.h"
#include "data/repositories/customer_repository.h"
#include "features/pos/flow/sheet_writes.h"
#include "features/shifts/shifts_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace till_sheet_writes_test {

namespace {

using namespace tarlex;
using namespace tarlex::pos;
using tarlex::shifts_test::ShiftStore;

std::vector<CustomerWithBalance> everyone(ShiftStore& store)
{
    return store.container.read(customerRepositoryProvider)->customers();
}

std::optional<ExchangeRateRow> usdRate(ShiftStore& store)
{
    return store.currencies().currentRate(QStringLiteral("USD"), QStringLiteral("IQD"));
}

} // namespace

// The picker's new customer is stored as the till chooses it: trimmed, a blank phone as none,
// no credit limit; a blank name stores nobody.
TEST(TillSheetWrites, ANewCustomerIsStoredAsTheTillChoosesIt)
{
    // Only one of the two outcomes is filled in: with a problem the stored name and phone stay
    // empty and are not compared.
    struct Case {
        const char* name;
        QString typedName;
        QString typedPhone;
        std::optional<SheetProblem> problem;
        QString storedName;
        std::optional<QString> phone;
    };
    const Case cases[] {
        { "name and phone", QStringLiteral("  Rawa Aziz "), QStringLiteral(" 0750 123 4567 "), std::nullopt,
            QStringLiteral("Rawa Aziz"), QStringLiteral("0750 123 4567") },
        { "a blank phone", QStringLiteral("Dana"), QStringLiteral("   "), std::nullopt, QStringLiteral("Dana"),
            std::nullopt },
        { "a blank name", QStringLiteral(" \t "), QStringLiteral("0750"), SheetProblem::nameRequired, {}, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShiftStore store;
        store.signIn(QStringLiteral("cashier"));
        // The count taken before the write is what shows that a refused name stored nobody; the
        // returned problem alone would not.
        const size_t before = everyone(store).size();
        const NewCustomer added = TillSheetWrites(posPorts(store.container)).addCustomer(c.typedName, c.typedPhone);
        EXPECT_EQ(added.problem, c.problem);
        if (c.problem) {
            EXPECT_FALSE(added.customer.has_value());
            EXPECT_EQ(everyone(store).size(), before);
            continue;
        }
        ASSERT_TRUE(added.customer.has_value());
        EXPECT_EQ(added.customer->name, c.storedName);
        EXPECT_EQ(added.customer->phone, c.phone);
        EXPECT_EQ(added.customer->creditLimitMinor, 0);
        const std::vector<CustomerWithBalance> stored = everyone(store);
        // Looked up by the returned id, not by name, so this is the very row that addCustomer
        // reported. The assertion below must come before the iterator is used.
        const auto it = std::find_if(stored.begin(), stored.end(),
            [&](const CustomerWithBalance& row) { return row.customer.id == added.customer->id; });
        ASSERT_NE(it, stored.end());
        EXPECT_EQ(it->customer.name, c.storedName);
        EXPECT_EQ(it->customer.phone, c.phone);
        EXPECT_EQ(it->customer.creditLimitMinor, 0);
    }
}

// The rate is recorded as set by the member signed in, who is then named as its setter; a
// rate not above zero stores nothing.
TEST(TillSheetWrites, TheRateIsRecordedForTheMemberSignedIn)
{
    struct Case {
        const char* name;
        QString member;
        int64_t micros;
        std::optional<SheetProblem> problem;
    };
    const Case cases[] {
        { "the cashier", QStringLiteral("cashier"), 1310500000, std::nullopt },
        { "zero", QStringLiteral("cashier"), 0, SheetProblem::rateInvalid },
        { "below zero", QStringLiteral("owner"), -5, SheetProblem::rateInvalid },
        { "the owner over the cashier's", QStringLiteral("owner"), 1480000000, std::nullopt },
    };
    // One store for all rows, so their order matters: the two refused rates run while the
    // cashier's 1310500000 stands, and the owner's rate then has to replace it.
    ShiftStore store;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store.signIn(c.member);
        const std::optional<ExchangeRateRow> before = usdRate(store);
        // Two rates set in one millisecond are not ordered among themselves (their ids decide,
        // as on every device alike); a person never sets two so close.
        const int64_t setBefore = store.now().toMSecsSinceEpoch();
        // Spins until the store's clock shows a later millisecond than the previous rate can
        // carry. It ends only because that clock moves by itself; with a fixed clock the loop
        // would not return.
        while (store.now().toMSecsSinceEpoch() == setBefore) { }
        TillSheetWrites writes(posPorts(store.container));
        EXPECT_EQ(writes.setRate(QStringLiteral("USD"), QStringLiteral("IQD"), c.micros), c.problem);
        const std::optional<ExchangeRateRow> after = usdRate(store);
        if (c.problem) {
            // Compares the whole row, so a refused rate may change neither the amount nor the
            // setter.
            EXPECT_EQ(after, before);
            continue;
        }
        ASSERT_TRUE(after.has_value());
        EXPECT_EQ(after->rateMicros, c.micros);
        EXPECT_EQ(after->setByUserId, c.member);
        const std::optional<MemberRow> setter = writes.rateSetter(*after);
        ASSERT_TRUE(setter.has_value());
        EXPECT_EQ(setter->userId, c.member);
    }
}

TEST(TillSheetWrites, ARateOfNobodyKnownNamesNoSetter)
{
    ShiftStore store;
    store.signIn(QStringLiteral("owner"));
    const TillSheetWrites writes(posPorts(store.container));
    // A fresh row names no setter at all; the second check names a user id that the store has no
    // member for. Both give no setter.
    ExchangeRateRow rate;
    EXPECT_EQ(writes.rateSetter(rate), std::nullopt);
    rate.setByUserId = QStringLiteral("left-long-ago");
    EXPECT_EQ(writes.rateSetter(rate), std::nullopt);
}

} // namespace till_sheet_writes_test
