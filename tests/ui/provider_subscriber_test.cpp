/*
 * Checks that a subscriber gathers the changes of the providers it watches into one refresh at the
 * end of the event loop's turn, and that the widget and the container may go in either order. Each
 * test changes providers, ends the turn by hand with endOfTurn() and counts the refreshes in a
 * Screen.
 */
#include "core/state/state.h"
#include "ui/provider_subscriber.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace provider_subscriber_test {

namespace {

using namespace tarlex::state;
using tarlex::ui::ProviderSubscriber;

class IntNotifier final : public Notifier<int> {
public:
    int build(Ref&) override { return 0; }
    void set(int value) { setState(value); }
};

// Delivers the queued calls of all objects without running an event loop, so a test decides
// exactly when a turn ends.
void endOfTurn()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

// The widget is the subscriber's parent, so resetting it deletes the subscriber too and leaves the
// raw pointer dangling. The callback holds this, so a Screen must stay where it was made.
struct Screen {
    explicit Screen(ProviderContainer& container)
        : widget(std::make_unique<QWidget>())
        , subscriber(new ProviderSubscriber(
              container, [this] { ++refreshes; }, widget.get()))
    {
    }
    int refreshes = 0;
    std::unique_ptr<QWidget> widget;
    ProviderSubscriber* subscriber;
};

TEST(ProviderSubscriber, CoalescesChangesIntoOneRefreshPerTurn)
{
    const auto a = NotifierProvider<IntNotifier>();
    const auto b = NotifierProvider<IntNotifier>();
    const auto c = NotifierProvider<IntNotifier>();
    // Depends on all three notifiers, so a change to one of them reaches the subscriber by two
    // ways and must still give one refresh.
    const auto sum = Provider<int>([&](Ref& ref) { return ref.watch(a) + ref.watch(b) + ref.watch(c); });
    ProviderContainer container;
    Screen screen(container);
    screen.subscriber->watch(a);
    screen.subscriber->watch(b);
    screen.subscriber->watch(c);
    screen.subscriber->watch(sum);

    container.notifier(a).set(1);
    container.notifier(b).set(2);
    container.notifier(c).set(3);
    EXPECT_EQ(screen.refreshes, 0) << "nothing before the end of the turn";
    endOfTurn();
    EXPECT_EQ(screen.refreshes, 1);
    endOfTurn();
    EXPECT_EQ(screen.refreshes, 1);

    container.notifier(a).set(4);
    endOfTurn();
    container.notifier(b).set(5);
    endOfTurn();
    // One refresh for the three changes made together, then one for each of the two turns after
    // it.
    EXPECT_EQ(screen.refreshes, 3);
}

TEST(ProviderSubscriber, DestroyedWidgetGetsNoRefresh)
{
    const auto a = NotifierProvider<IntNotifier>();
    ProviderContainer container;
    Screen screen(container);
    screen.subscriber->watch(a);
    container.notifier(a).set(1); // refresh queued ...
    screen.widget.reset(); // ... and the widget goes before the turn ends
    endOfTurn();
    container.notifier(a).set(2); // subscriptions ended with the widget
    endOfTurn();
    EXPECT_EQ(screen.refreshes, 0);
}

TEST(ProviderSubscriber, ErrorsRefreshAndTheContainerMayGoFirst)
{
    bool broken = false;
    const auto source = Provider<int>([&](Ref&) {
        if (broken) {
            throw std::runtime_error("kaputt");
        }
        return 1;
    });
    auto container = std::make_unique<ProviderContainer>();
    Screen screen(*container);
    screen.subscriber->watch(source);
    broken = true;
    // Makes the source compute again, and this time it throws. The error has to count as a change
    // like a new value.
    container->invalidate(source);
    endOfTurn();
    EXPECT_EQ(screen.refreshes, 1);
    container.reset();
    screen.widget.reset(); // closing subscriptions of a gone container is harmless
}

} // namespace

} // namespace provider_subscriber_test
