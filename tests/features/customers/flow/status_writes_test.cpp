/*
 * Drives the customer status writes through the container's ports and checks both their effect and
 * their refusals. The first test keeps one watch open and compares the list it delivers after each
 * write; the second compares the code carried by the exception. Both flatten the outcome to text,
 * so that a mismatch is readable in the test output.
 */
#include "data/repositories/customer_status_models.h"
#include "features/customers/flow/status_writes.h"
#include "features/shifts/shifts_fixture.h"

#include "support/event_loop.h"

#include <gtest/gtest.h>

namespace status_writes_test {

namespace {

using namespace tarlex;
using namespace tarlex::customers;
using tarlex::shifts_test::ShiftStore;

// "name*" for the default, "name~" for an archived one, in the stored order.
QStringList shown(const std::vector<CustomerStatusRow>& statuses)
{
    // Name, position and both flags end up in one list, so a single comparison covers them all. A
    // default "New" followed by an archived "Gold" gives "New*", "Gold~".
    QStringList names;
    for (const CustomerStatusRow& s : statuses)
        names << s.name + (s.isDefault ? QStringLiteral("*") : QString())
                + (s.archivedAt ? QStringLiteral("~") : QString());
    return names;
}

// Gives the code of a status exception, or "<stored>" when the write returns. Exceptions of other
// types are not caught and fail the test.
QString refusal(const std::function<void()>& write)
{
    try {
        write();
    } catch (const CustomerStatusException& refused) {
        return refused.code();
    }
    return QStringLiteral("<stored>");
}

} // namespace

// The status sheet's writes, one after another through the family's ports, as the sheet's
// watched list then shows them.
TEST(CustomerStatusWrites, EachWriteReachesTheWatchedList)
{
    ShiftStore store;
    store.signIn(QStringLiteral("owner"));
    const CustomerStatusWrites writes(customerPortsOf(store.container));
    // Stays empty until the watch first delivers, which keeps "nothing received yet" apart from an
    // empty list. It is declared before the watch because the callback writes to it and must not
    // outlive it.
    std::optional<std::vector<CustomerStatusRow>> statuses;
    const Watch<std::vector<CustomerStatusRow>> watch
        = writes.watchStatuses([&](const std::vector<CustomerStatusRow>& next) { statuses = next; });
    const QString vip = writes.save(QStringLiteral("amber"), QStringLiteral("VIP"));
    const QString fresh = writes.save(QStringLiteral("blue"), QStringLiteral("New"));
    struct Step {
        const char* name;
        std::function<void()> write;
        QStringList expected;
    };
    // Each step starts from the list the one before left behind, so they cannot be reordered. The
    // first writes nothing and just waits for the two saves. A move by -1 takes "New" from second
    // place to first, and save with an id as its third argument renames that status instead of
    // adding one.
    const Step steps[] {
        { "added in order", [] {}, { "VIP", "New" } },
        { "the default", [&] { writes.makeDefault(fresh); }, { "VIP", "New*" } },
        { "moved up", [&] { writes.move(fresh, -1); }, { "New*", "VIP" } },
        { "renamed", [&] { writes.save(std::nullopt, QStringLiteral("Gold"), vip); }, { "New*", "Gold" } },
        { "archived", [&] { writes.archive(vip); }, { "New*", "Gold~" } },
        { "restored", [&] { writes.restore(vip); }, { "New*", "Gold" } },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.write();
        // The list arrives through the event loop, so it is awaited. A step that never matches
        // ends the test, since later ones build on it, and prints the last list seen.
        ASSERT_TRUE(test::processEventsUntil([&] { return statuses && shown(*statuses) == step.expected; }))
            << (statuses ? shown(*statuses).join(u',').toStdString() : std::string("<none>"));
    }
}

// Refusals come back as the repository's codes, which the sheet puts in words.
TEST(CustomerStatusWrites, RefusalsKeepTheRepositorysCodes)
{
    ShiftStore store;
    store.signIn(QStringLiteral("owner"));
    const CustomerStatusWrites writes(customerPortsOf(store.container));
    const QString vip = writes.save(QStringLiteral("amber"), QStringLiteral("VIP"));
    // Needed for the archive refusal below, which applies to the default status.
    writes.makeDefault(vip);
    // A name of one space counts as missing, and "vip" clashes with "VIP", so case does not make a
    // name different.
    EXPECT_EQ(refusal([&] { writes.save(QStringLiteral("blue"), QStringLiteral(" ")); }),
        QStringLiteral("customerStatusNameRequired"));
    EXPECT_EQ(refusal([&] { writes.save(QStringLiteral("blue"), QStringLiteral("vip")); }),
        QStringLiteral("customerStatusNameTaken"));
    EXPECT_EQ(refusal([&] { writes.archive(vip); }), QStringLiteral("customerStatusIsDefault"));
    EXPECT_EQ(refusal([&] { writes.makeDefault(QStringLiteral("gone")); }), QStringLiteral("customerStatusMissing"));
    // The same writes object now refuses, so the member is looked up at the time of the call.
    // "Late" is neither blank nor taken, which leaves the role as the reason.
    store.signIn(QStringLiteral("cashier"));
    EXPECT_EQ(
        refusal([&] { writes.save(QStringLiteral("blue"), QStringLiteral("Late")); }), QStringLiteral("forbidden"));
}

} // namespace status_writes_test
