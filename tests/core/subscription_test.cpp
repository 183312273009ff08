/*
 * Checks that a Subscription runs its cancel function exactly once, whether through cancel(),
 * destruction or replacement, and that a move hands this duty to the new holder.
 */
#include "core/subscription.h"

#include <gtest/gtest.h>

#include <utility>

namespace subscription_test {

using namespace tarlex;

namespace {

TEST(Subscription, EndsOnceWhoeverHoldsItLast)
{
    int cancels = 0;
    {
        Subscription first([&] { ++cancels; });
        Subscription moved(std::move(first));
        first.cancel(); // the moved-from one ends nothing
        EXPECT_FALSE(first.isActive());
        EXPECT_TRUE(moved.isActive());
        EXPECT_EQ(cancels, 0);
    }
    EXPECT_EQ(cancels, 1);

    Subscription held([&] { ++cancels; });
    held.cancel();
    held.cancel();
    EXPECT_FALSE(held.isActive());
    EXPECT_EQ(cancels, 2);
}

TEST(Subscription, AssigningANewOneEndsTheOldOne)
{
    int oldCancels = 0, newCancels = 0;
    Subscription held([&] { ++oldCancels; });
    held = Subscription([&] { ++newCancels; });
    EXPECT_EQ(oldCancels, 1);
    EXPECT_EQ(newCancels, 0);
    // An empty subscription can be assigned to end the held one without starting another.
    held = Subscription();
    EXPECT_EQ(newCancels, 1);
}

TEST(Subscription, CancelFunctionMayReassignItsOwnSubscription)
{
    int cancels = 0;
    Subscription held;
    // The function replaces the very object whose cancel() is still running. The new subscription
    // must survive that call, so the first cancel adds 1 and the second adds 10.
    held = Subscription([&] {
        ++cancels;
        held = Subscription([&] { cancels += 10; });
    });
    held.cancel();
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(held.isActive());
    held.cancel();
    EXPECT_EQ(cancels, 11);
}

} // namespace

} // namespace subscription_test
