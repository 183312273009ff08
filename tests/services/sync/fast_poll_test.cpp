/*
 * Checks how claims on fast polling are counted, reading the provider's integer value as the
 * number of claims held at that moment. The controller tests take, move, release and outlive
 * claims directly. The TablePoll tests leave claiming to FastTablePoll objects tied to widgets,
 * then change what is visible, active or alive and read the count again. No event loop runs
 * between a change and its check, so the count has to follow within the same call.
 */
#include "core/state/provider_container.h"
#include "services/sync/fast_poll.h"

#include <gtest/gtest.h>

#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <optional>

namespace tarlex {
namespace fast_poll_test {
namespace {

TEST(FastPollController, CountsTheClaimsHeldNow)
{
    state::ProviderContainer container;
    FastPollController& controller = container.notifier(fastPollControllerProvider);
    const auto holders = [&container] { return container.read(fastPollControllerProvider); };
    EXPECT_EQ(holders(), 0);
    {
        FastPollClaim first = controller.acquire();
        std::optional<FastPollClaim> second = controller.acquire();
        EXPECT_EQ(holders(), 2);
        EXPECT_TRUE(controller.wanted());
        second.reset();
        EXPECT_EQ(holders(), 1) << "one screen closes, the polling goes on";

        // After the move the count must still be 1, and both objects reach the end of the scope
        // without a claim. The count runs 2, 1, 1, 0, and the two destructors must not push it
        // below 0.
        FastPollClaim moved = std::move(first);
        EXPECT_FALSE(first.held());
        EXPECT_EQ(holders(), 1) << "a moved claim counts once";
        moved.release();
        moved.release();
        EXPECT_EQ(holders(), 0) << "a second release takes nothing away";
    }
    EXPECT_EQ(holders(), 0);
    EXPECT_FALSE(controller.wanted());
}

TEST(FastPollController, AClaimOutlivingItsContainerDoesNothing)
{
    std::optional<FastPollClaim> claim;
    {
        state::ProviderContainer container;
        claim = container.notifier(fastPollControllerProvider).acquire();
    }
    // The claim still counts itself as held although its container is gone, so the reset below
    // really gives up a claim with no live container behind it.
    EXPECT_TRUE(claim->held());
    claim.reset();
}

// Two table screens on a stack, as a router shows pages: only the page on top is visible.
class TablePoll : public ::testing::Test {
protected:
    TablePoll()
    {
        auto* layout = new QVBoxLayout(&window);
        stack = new QStackedWidget(&window);
        layout->addWidget(stack);
        tables = new QWidget(stack);
        other = new QWidget(stack);
        stack->addWidget(tables);
        stack->addWidget(other);
    }
    int holders() { return container.read(fastPollControllerProvider); }

    // Declared before the window so that it is destroyed after it: members die in reverse order,
    // and widgets still holding claims at the end of a test need the container to give them back.
    state::ProviderContainer container;
    QWidget window;
    QStackedWidget* stack = nullptr;
    QWidget* tables = nullptr;
    QWidget* other = nullptr;
};

TEST_F(TablePoll, HoldsTheClaimWhileActiveAndInView)
{
    auto* poll = new FastTablePoll(tables, container, true);
    EXPECT_EQ(holders(), 0) << "not shown yet";
    window.show();
    EXPECT_TRUE(poll->holds());
    EXPECT_EQ(holders(), 1);

    stack->setCurrentWidget(other);
    EXPECT_EQ(holders(), 0) << "a screen above it releases the claim";
    stack->setCurrentWidget(tables);
    EXPECT_EQ(holders(), 1) << "uncovered, it claims again";

    poll->setActive(false);
    EXPECT_EQ(holders(), 0);
    poll->setActive(true);
    EXPECT_EQ(holders(), 1);

    window.hide();
    EXPECT_EQ(holders(), 0) << "the window hidden";
    window.show();
    EXPECT_EQ(holders(), 1);

    // The page is deleted while it is in view, without the test hiding it first, so the claim has
    // to end with the widget.
    delete tables;
    EXPECT_EQ(holders(), 0) << "the screen destroyed";
}

TEST_F(TablePoll, TwoScreensInViewKeepThePollingUntilBothLeave)
{
    auto* first = new QWidget(tables);
    auto* second = new QWidget(tables);
    new FastTablePoll(first, container, true);
    new FastTablePoll(second, container, true);
    // Covered and inactive at first, which is why the count below is 2 and not 3. Once its page is
    // on top, only the inactive flag keeps the count at 0.
    new FastTablePoll(other, container, false);
    window.show();
    EXPECT_EQ(holders(), 2);
    first->hide();
    EXPECT_EQ(holders(), 1);
    delete second;
    EXPECT_EQ(holders(), 0);
    stack->setCurrentWidget(other);
    EXPECT_EQ(holders(), 0) << "an inactive screen never claims";
}

} // namespace
} // namespace fast_poll_test
} // namespace tarlex
