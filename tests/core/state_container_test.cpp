/*
 * Drives a ProviderContainer from outside: each test builds a few providers from lambdas or
 * notifiers, reads or listens to them, and then changes something through a notifier or
 * invalidate(). Values flow from a notifier through watching providers to listeners, and the tests
 * pin down when each step runs as well as what it yields. Create functions and callbacks write to
 * local counters and logs captured by reference, so the expected numbers cover re-creates and call
 * order too. Disposal is tested through the event loop, through a container with a manual pass,
 * and through dispose() and the destructor.
 */
#include "core/state/state.h"

#include <QCoreApplication>
#include <QEvent>
#include <QString>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace state_container_test {

namespace {

using namespace tarlex::state;

/// A container whose auto-dispose pass only runs when the test calls flushDisposals();
/// `posted` counts how often the container asked for one.
struct ManualContainer {
    // The scheduler captures this, so the object has to stay at the address where it was built. It
    // drops the function it is handed, which is why nothing is disposed until a test flushes by
    // hand.
    explicit ManualContainer(std::vector<Override> overrides = {})
        : container(std::move(overrides), ContainerOptions { .scheduler = [this](std::function<void()>) { ++posted; } })
    {
    }
    // Declared before the container so that it is initialised before the container is constructed
    // and still exists while the container is destroyed; the scheduler writes to it.
    int posted = 0;
    ProviderContainer container;
};

// Makes setState reachable from test code. Each build yields m_start, whatever was set before it.
class IntNotifier final : public Notifier<int> {
public:
    // The default of 0 lets a plain NotifierProvider create it without arguments. The family test
    // gets its argument in here, so member 7 starts at 7, and an override can pass its own start
    // such as 9.
    explicit IntNotifier(int start = 0)
        : m_start(start)
    {
    }
    int build(Ref&) override { return m_start; }
    // Passes equal values on as well; whether listeners hear of them depends on the notify option
    // of the provider.
    void set(int value) { setState(value); }
    void increment() { setState(state() + 1); }

private:
    int m_start;
};

// Providers are meant to be defined once at namespace scope.
inline const auto baseRateProvider = Provider<int>([](Ref&) { return 1000; }, { .name = "baseRateProvider" });
// Gets the base through ref and not by a direct call, so an override of the base in a container
// also reaches this provider.
inline const auto scaledRateProvider
    = Provider<int>([](Ref& ref) { return ref.watch(baseRateProvider) * 3; }, { .name = "scaledRateProvider" });

// Definitions shared by the whole program hold no value themselves; the container does, so a test
// can swap the base for its own container alone.
TEST(StateContainer, NamespaceScopeDefinitionsWork)
{
    // Only the base is replaced. The scaled provider still runs its own create function and gets 2
    // * 3 = 6 where it would otherwise give 3000.
    ProviderContainer container({ baseRateProvider.overrideWithValue(2) });
    EXPECT_EQ(container.read(scaledRateProvider), 6);
}

TEST(StateContainer, AutoDisposeRunsAtTheEndOfTheEventLoopTurnByDefault)
{
    // A read leaves no listener behind, so this provider is due for disposal as soon as it has
    // been created.
    const auto temporary = Provider<int>([](Ref&) { return 1; }, { .autoDispose = true });
    // No scheduler is given here, in contrast to ManualContainer, so the container's default one
    // is what gets tested.
    ProviderContainer container;
    container.read(temporary);
    EXPECT_TRUE(container.exists(temporary));
    // With a null receiver Qt delivers the posted events of this type for all objects. That runs
    // the pending disposal pass without starting an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    EXPECT_FALSE(container.exists(temporary));
}

TEST(StateContainer, ProviderIsCreatedOnceAndCached)
{
    int creates = 0;
    // The comma expression counts the call and then returns 42, so a second create would show in
    // the counter even though the value stays the same.
    const auto answer = Provider<int>([&](Ref&) { return ++creates, 42; });
    ProviderContainer container;
    // Asking whether a provider exists must not create it, otherwise this check would already be
    // true.
    EXPECT_FALSE(container.exists(answer));
    EXPECT_EQ(container.read(answer), 42);
    EXPECT_EQ(container.read(answer), 42);
    const auto copy = answer; // a copy is the same provider
    EXPECT_EQ(container.read(copy), 42);
    EXPECT_EQ(creates, 1);
    EXPECT_TRUE(container.exists(answer));
}

// Two changes between reads cost one re-create: the first read gives 0 * 2, the sets to 5 and 6
// leave the count at 1, and the next read computes 6 * 2 = 12.
TEST(StateContainer, WatchingProviderIsRecreatedLazilyWhenTheWatchedOneChanges)
{
    const auto counter = NotifierProvider<IntNotifier>();
    int creates = 0;
    const auto doubled = Provider<int>([&](Ref& ref) { return ++creates, ref.watch(counter) * 2; });
    ProviderContainer container;
    EXPECT_EQ(container.read(doubled), 0);
    container.notifier(counter).set(5);
    container.notifier(counter).set(6);
    EXPECT_EQ(creates, 1) << "nobody listens: no re-create until the next read";
    EXPECT_EQ(container.read(doubled), 12);
    EXPECT_EQ(creates, 2);
    container.notifier(counter).set(6); // equal state: no change
    EXPECT_EQ(container.read(doubled), 12);
    EXPECT_EQ(creates, 2);
}

// Both b and c depend on a, and d depends on both. A change of a reaches d on two paths, yet d
// must run once and never with one new and one old input.
TEST(StateContainer, DiamondIsRecreatedOncePerChangeWithoutGlitches)
{
    const auto a = NotifierProvider<IntNotifier>(ProviderOptions { .name = "a" });
    int bCreates = 0, cCreates = 0, dCreates = 0;
    const auto b = Provider<int>([&](Ref& ref) { return ++bCreates, ref.watch(a) + 1; }, { .name = "b" });
    const auto c = Provider<int>([&](Ref& ref) { return ++cCreates, ref.watch(a) * 10; }, { .name = "c" });
    // Filled inside the create function, so it also catches a short-lived mixed pair that no
    // listener would get to see. For a = 1 the only valid pair is (2, 10); (2, 0) would be a
    // glitch.
    std::vector<std::pair<int, int>> seen;
    const auto d = Provider<int>(
        [&](Ref& ref) {
            ++dCreates;
            const int bValue = ref.watch(b);
            const int cValue = ref.watch(c);
            seen.emplace_back(bValue, cValue);
            return bValue + cValue;
        },
        { .name = "d" });

    ProviderContainer container;
    std::vector<std::pair<int, int>> notified;
    // Listening creates d at once with (1, 0), which accounts for the first of the four creates.
    // That creation is not reported, so previous points to a value at every call and can be
    // dereferenced.
    Subscription subscription
        = container.listen(d, [&](const int* previous, const int& next) { notified.emplace_back(*previous, next); });
    for (int value = 1; value <= 3; ++value) {
        container.notifier(a).set(value);
    }
    EXPECT_EQ(bCreates, 4);
    EXPECT_EQ(cCreates, 4);
    EXPECT_EQ(dCreates, 4);
    const std::vector<std::pair<int, int>> consistent = { { 1, 0 }, { 2, 10 }, { 3, 20 }, { 4, 30 } };
    EXPECT_EQ(seen, consistent) << "d always sees b and c of the same a";
    // Each pair is the old and new sum: 1 + 0 = 1, then 2 + 10 = 12, then 3 + 20 = 23, then 4 + 30
    // = 34.
    const std::vector<std::pair<int, int>> changes = { { 1, 12 }, { 12, 23 }, { 23, 34 } };
    EXPECT_EQ(notified, changes);

    subscription.cancel(); // unlistened: re-created lazily, still once per read
    // Nobody listens any more, so the value for 10 is never computed. The read sees 11 only,
    // giving 12 and 110 and raising the create count by one.
    container.notifier(a).set(10);
    container.notifier(a).set(11);
    EXPECT_EQ(container.read(d), 12 + 110);
    EXPECT_EQ(dCreates, 5);
    EXPECT_EQ(seen.back(), std::make_pair(12, 110));
}

TEST(StateContainer, SubscriptionClosedDuringDeliveryGetsNoQueuedCall)
{
    const auto counter = NotifierProvider<IntNotifier>();
    ProviderContainer container;
    // Declared ahead of the first subscription because that one's callback refers to it; it is
    // assigned only after both providers' listeners can be put in order.
    Subscription second;
    int secondCalls = 0;
    // Runs first because it subscribed first. The change already concerns both listeners at that
    // moment, and cancelling must still keep the second from being called.
    Subscription first = container.listen(counter, [&](const int*, const int&) { second.cancel(); });
    second = container.listen(counter, [&](const int*, const int&) { ++secondCalls; });
    container.notifier(counter).increment();
    EXPECT_EQ(secondCalls, 0);
}

// A re-create that ends in an equal value counts as no change for the providers further down, so
// they keep their cached value.
TEST(StateContainer, UnchangedIntermediateStopsThePropagation)
{
    const auto a = NotifierProvider<IntNotifier>();
    const auto parity = Provider<int>([&](Ref& ref) { return ref.watch(a) % 2; });
    int creates = 0;
    const auto label
        = Provider<std::string>([&](Ref& ref) { return ++creates, std::string(ref.watch(parity) ? "odd" : "even"); });
    ProviderContainer container;
    int calls = 0;
    Subscription subscription = container.listen(label, [&](const std::string*, const std::string&) { ++calls; });
    container.notifier(a).set(2); // parity stays 0
    EXPECT_EQ(creates, 1);
    // Now 3 % 2 = 1 differs from 0, so the label is built a second time and its listener gets its
    // first call; the creation during listen was not reported.
    container.notifier(a).set(3);
    EXPECT_EQ(creates, 2);
    EXPECT_EQ(calls, 1);
}

// Both notifiers start at 0 and are set to 0 again. By default this is silent, while
// Notify::Always turns every set into a call.
TEST(StateContainer, NotifyAlwaysTellsListenersOfEqualStates)
{
    const auto byValue = NotifierProvider<IntNotifier>();
    const auto always = NotifierProvider<IntNotifier>(ProviderOptions { .notify = Notify::Always });
    ProviderContainer container;
    int byValueCalls = 0, alwaysCalls = 0;
    Subscription s1 = container.listen(byValue, [&](const int*, const int&) { ++byValueCalls; });
    Subscription s2 = container.listen(always, [&](const int*, const int&) { ++alwaysCalls; });
    container.notifier(byValue).set(0);
    container.notifier(always).set(0);
    EXPECT_EQ(byValueCalls, 0);
    EXPECT_EQ(alwaysCalls, 1);
}

TEST(StateContainer, ListenGivesPreviousAndNextInSubscriptionOrder)
{
    const auto counter = NotifierProvider<IntNotifier>(ProviderOptions { .name = "counter" });
    const auto label = Provider<QString>([&](Ref& ref) { return QString::number(ref.watch(counter)); });
    ProviderContainer container;
    std::vector<std::string> log;
    // Subscribed before the counter's own listeners on purpose: the log shows that dependency
    // order outranks subscription order between different providers. Creating the label also
    // creates the counter at 0.
    Subscription onLabel = container.listen(label, [&](const QString* previous, const QString& next) {
        log.push_back("label " + previous->toStdString() + "->" + next.toStdString());
    });
    Subscription first = container.listen(counter, [&](const int* previous, const int& next) {
        log.push_back("first " + std::to_string(*previous) + "->" + std::to_string(next));
    });
    Subscription immediate = container.listen(counter,
        [&](const int* previous, const int& next) {
            // With fireImmediately the first call has no earlier value, so previous is null there.
            // That call logs "second (none)->0" and later ones log "second 1" and "second 2".
            log.push_back(std::string(previous ? "second " : "second (none)->") + std::to_string(next));
        },
        { .fireImmediately = true });
    container.notifier(counter).increment();
    // Cancelled between two increments, so "first" appears for the step 0->1 but not for 1->2,
    // while the other two go on.
    first.cancel();
    EXPECT_FALSE(first.isActive());
    container.notifier(counter).increment();
    const std::vector<std::string> expected
        = { "second (none)->0", "first 0->1", "second 1", "label 0->1", "second 2", "label 1->2" };
    EXPECT_EQ(log, expected) << "a provider's listeners come before those of providers watching it";
}

// A listener may change another provider while calls are being delivered. That change waits, so
// other listeners first get the state that belongs to the change they were queued for.
TEST(StateContainer, ChangesMadeByListenersAreHandledAfterTheQueuedCalls)
{
    const auto a = NotifierProvider<IntNotifier>();
    const auto b = NotifierProvider<IntNotifier>();
    const auto sum = Provider<int>([&](Ref& ref) { return ref.watch(a) + ref.watch(b); });
    ProviderContainer container;
    std::vector<std::string> log;
    Subscription mirror = container.listen(a, [&](const int*, const int& next) {
        log.push_back("a=" + std::to_string(next));
        // Sets b to 100 while the call for sum = 1 + 0 is still due. Afterwards the sum is built
        // again as 1 + 100, which gives the two separate entries 1 and 101.
        container.notifier(b).set(next * 100);
    });
    Subscription total
        = container.listen(sum, [&](const int*, const int& next) { log.push_back("sum=" + std::to_string(next)); });
    container.notifier(a).set(1);
    const std::vector<std::string> expected = { "a=1", "sum=1", "sum=101" };
    EXPECT_EQ(log, expected);
}

// The exception reaches the caller of increment(), but only once the remaining listeners have been
// served, and the new state stays in place.
TEST(StateContainer, ThrowingListenerDoesNotStopTheOthers)
{
    const auto counter = NotifierProvider<IntNotifier>();
    ProviderContainer container;
    int second = 0;
    Subscription s1
        = container.listen(counter, [](const int*, const int&) { throw std::runtime_error("listener kaputt"); });
    Subscription s2 = container.listen(counter, [&](const int*, const int&) { ++second; });
    // Still catchable as the listener's own type, unlike exceptions from create functions, which
    // arrive as ProviderError.
    EXPECT_THROW(container.notifier(counter).increment(), std::runtime_error);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(container.read(counter), 1);
}

TEST(StateContainer, InvalidateRecreatesAndRunsDisposeCallbacksInReverseOrder)
{
    int creates = 0;
    // Has to outlive the container, since destroying the container runs the dispose callbacks of
    // the last generation and these write here.
    std::vector<std::string> log;
    const auto resource = Provider<int>([&](Ref& ref) {
        // Copied into a local so that each callback keeps the number of the create it was
        // registered in; a captured reference to creates would show the later count.
        const int generation = ++creates;
        ref.onDispose([&log, generation] { log.push_back("first " + std::to_string(generation)); });
        ref.onDispose([&log, generation] { log.push_back("second " + std::to_string(generation)); });
        return generation;
    });
    const auto never = Provider<int>([](Ref&) { return 0; });
    ProviderContainer container;
    container.invalidate(never); // never created: nothing to do
    EXPECT_FALSE(container.exists(never));

    EXPECT_EQ(container.read(resource), 1);
    // Without a listener this only makes the cached value stale. The read below then yields 2, and
    // by that time the callbacks of generation 1 have run.
    container.invalidate(resource);
    EXPECT_EQ(creates, 1) << "re-created at the next read";
    EXPECT_EQ(container.read(resource), 2);
    EXPECT_EQ(log, (std::vector<std::string> { "second 1", "first 1" }));

    std::vector<std::pair<int, int>> changes;
    // Attaches to the existing generation 2 and does not create a new one, so the pair reported by
    // the next invalidate is (2, 3).
    Subscription subscription
        = container.listen(resource, [&](const int* prev, const int& next) { changes.emplace_back(*prev, next); });
    container.invalidate(resource);
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>> { { 2, 3 } })) << "listened: re-created and told at once";
}

TEST(StateContainer, ThrowingCreateYieldsATypedErrorThatTravelsAndRecovers)
{
    // The container cannot see this flag change, as it is a plain captured variable and not a
    // watched provider.
    bool broken = true;
    const auto config = Provider<int>(
        [&](Ref&) {
            if (broken) {
                throw std::invalid_argument("Konfiguration fehlt");
            }
            return 7;
        },
        { .name = "config" });
    // Adds nothing to handle errors: when config fails, watch ends this create function too, and
    // derived takes on the error.
    const auto derived = Provider<int>([&](Ref& ref) { return ref.watch(config) + 1; }, { .name = "derived" });
    ProviderContainer container;
    std::vector<std::string> errors;
    std::vector<int> values;
    // Creation fails while subscribing, so the immediate call goes to onError and the value
    // callback stays silent.
    Subscription subscription = container.listen(derived,
        [&](const int* previous, const int& next) {
            EXPECT_EQ(previous, nullptr) << "an error before has no previous value";
            values.push_back(next);
        },
        { .fireImmediately = true, .onError = [&](const ProviderError& error) { errors.push_back(error.what()); } });
    EXPECT_EQ(errors, std::vector<std::string> { "Konfiguration fehlt" });
    // Written as try and catch because the content of the exception is checked, not just its type.
    try {
        container.read(derived);
        FAIL() << "reading a provider in error throws";
    } catch (const ProviderError& error) {
        EXPECT_STREQ(error.what(), "Konfiguration fehlt");
        EXPECT_EQ(error.providerName(), "config") << "the error keeps its origin";
        EXPECT_TRUE(error.cause());
    }
    broken = false;
    // Needed after the flag is reset, because only this tells the container to run config again.
    // Derived is listened to, so it is rebuilt at once as 7 + 1 = 8, without a read.
    container.invalidate(config);
    EXPECT_EQ(values, std::vector<int> { 8 });
    EXPECT_EQ(container.read(derived), 8);
}

// A notifier's build plays the part of the create function, so its exceptions are wrapped in
// ProviderError as well.
TEST(StateContainer, ThrowingNotifierBuildIsAnErrorToo)
{
    class Failing final : public Notifier<int> {
    public:
        int build(Ref&) override { throw std::runtime_error("kein Zustand"); }
    };
    const auto failing = NotifierProvider<Failing>(ProviderOptions { .name = "failing" });
    ProviderContainer container;
    EXPECT_THROW(container.read(failing), ProviderError);
    // Passes no matter whether notifier() or state() throws; a failed build just must not hand out
    // a state.
    EXPECT_THROW(container.notifier(failing).state(), ProviderError);
}

TEST(StateContainer, CycleIsReportedAsAnError)
{
    // The two providers refer to each other, but the first lambda is written before the second
    // provider exists. This slot closes the loop afterwards.
    struct Cycle {
        std::function<int(Ref&)> second;
    } cycle;
    const auto first = Provider<int>([&](Ref& ref) { return cycle.second(ref) + 1; }, { .name = "first" });
    const auto second = Provider<int>([&](Ref& ref) { return ref.watch(first) + 1; }, { .name = "second" });
    // Must be filled before the first read, since calling an empty std::function throws
    // std::bad_function_call and would hide the cycle.
    cycle.second = [&](Ref& ref) { return ref.watch(second); };
    const auto self = Provider<int>([](Ref&) { return 0; }, { .name = "self" });
    ProviderContainer container;
    try {
        // Creating first needs second, which needs first again while it is still being created.
        // The message lists this path and ends with the name that came up twice.
        container.read(first);
        FAIL() << "a cycle is an error";
    } catch (const ProviderError& error) {
        EXPECT_EQ(std::string(error.what()), "Zyklische Abhängigkeit zwischen Providern: first -> second -> first");
    }
    // The failed read leaves the container usable for providers outside the cycle.
    EXPECT_EQ(container.read(self), 0);
}

// Create functions may read other providers but not change any, neither a foreign one nor the
// notifier that is being built.
TEST(StateContainer, CreateFunctionsMayNotChangeProviders)
{
    const auto counter = NotifierProvider<IntNotifier>(ProviderOptions { .name = "counter" });
    const auto meddling = Provider<int>([&](Ref& ref) {
        // The refused call surfaces as an error of the provider being created, and the counter
        // read afterwards is still 0, so nothing was applied.
        ref.notifier(counter).increment();
        return 1;
    });
    class SelfSetting final : public Notifier<int> {
    public:
        int build(Ref&) override
        {
            // The notifier has no state of its own yet at this point; setting one before build
            // returns is refused in the same way.
            setState(3);
            return 1;
        }
    };
    const auto selfSetting = NotifierProvider<SelfSetting>();
    ProviderContainer container;
    EXPECT_THROW(container.read(meddling), ProviderError);
    EXPECT_EQ(container.read(counter), 0);
    EXPECT_THROW(container.read(selfSetting), ProviderError);

    // Reading, in contrast to changing, is allowed here, even through a provider made on the spot
    // that exists only for this expression.
    const auto outside = Provider<int>([](Ref& ref) { return ref.read(Provider<int>([](Ref&) { return 1; })); });
    EXPECT_EQ(container.read(outside), 1);
}

TEST(StateContainer, OverridesReplaceValuesCreateFunctionsAndNotifiers)
{
    const auto clock = Provider<long long>([](Ref&) { return 1000LL; }, { .name = "clock" });
    const auto path = Provider<QString>([](Ref&) { return QStringLiteral("/real"); });
    const auto counter = NotifierProvider<IntNotifier>();
    const auto report = Provider<QString>([&](Ref& ref) {
        return ref.watch(path) + QString::number(ref.watch(clock)) + QString::number(ref.watch(counter));
    });
    // Overrides belong to one container. They cover a fixed value, another create function and a
    // factory for the notifier, which takes no Ref.
    ProviderContainer container({
        clock.overrideWithValue(5),
        path.overrideWith([](Ref&) { return QStringLiteral("/tmp/x"); }),
        counter.overrideWith([] { return std::make_unique<IntNotifier>(9); }),
    });
    // Composed of "/tmp/x", 5 and 9. The container without overrides gives "/real", 1000 and 0
    // from the very same providers.
    EXPECT_EQ(container.read(report), QStringLiteral("/tmp/x59"));
    ProviderContainer plain;
    EXPECT_EQ(plain.read(report), QStringLiteral("/real10000"));
}

TEST(StateContainer, FamilyMembersAreCachedPerArgumentAndOverridable)
{
    std::vector<QString> created;
    // Each call of the family makes a new provider object, but equal arguments lead to the same
    // cached entry, so the name is logged once per distinct argument.
    const auto greeting = ProviderFamily<QString, QString>([&](Ref&, const QString& name) {
        created.push_back(name);
        return QStringLiteral("Hallo ") + name;
    });
    ProviderContainer container;
    EXPECT_EQ(container.read(greeting(QStringLiteral("Ana"))), QStringLiteral("Hallo Ana"));
    EXPECT_EQ(container.read(greeting(QStringLiteral("Ana"))), QStringLiteral("Hallo Ana"));
    EXPECT_EQ(container.read(greeting(QStringLiteral("Bo"))), QStringLiteral("Hallo Bo"));
    EXPECT_EQ(created, (std::vector<QString> { QStringLiteral("Ana"), QStringLiteral("Bo") }));
    container.invalidate(greeting);
    // Only this member is read again, so the log grows from two entries to three; the other one
    // stays stale and is not rebuilt.
    container.read(greeting(QStringLiteral("Bo")));
    EXPECT_EQ(created.size(), 3u) << "invalidating the family re-creates its members on read";

    const auto counters = NotifierProviderFamily<IntNotifier, int>();
    ProviderContainer other;
    // Member 3 starts at its argument and goes to 4, while member 7 keeps a state of its own.
    other.notifier(counters(3)).increment();
    EXPECT_EQ(other.read(counters(3)), 4);
    EXPECT_EQ(other.read(counters(7)), 7);

    // An override for one member beats the one for its whole family, which still answers for all
    // other arguments.
    ProviderContainer overridden({
        greeting.overrideWith([](Ref&, const QString& name) { return QStringLiteral("Fake ") + name; }),
        greeting(QStringLiteral("Ana")).overrideWithValue(QStringLiteral("exakt")),
    });
    EXPECT_EQ(overridden.read(greeting(QStringLiteral("Ana"))), QStringLiteral("exakt"));
    EXPECT_EQ(overridden.read(greeting(QStringLiteral("Bo"))), QStringLiteral("Fake Bo"));
}

TEST(StateContainer, AutoDisposeWaitsForTheDisposalPassAndSparesWhatIsStillUsed)
{
    std::vector<std::string> disposed;
    // The lambdas copy name because the parameter may refer to a temporary string made from a
    // literal, which is gone once this call returns.
    const auto makeTracked = [&](const std::string& name, bool autoDispose) {
        return Provider<int>(
            [&disposed, name](Ref& ref) {
                ref.onDispose([&disposed, name] { disposed.push_back(name); });
                return 1;
            },
            { .name = name, .autoDispose = autoDispose });
    };
    const auto leaf = makeTracked("leaf", true);
    const auto kept = makeTracked("kept", false);
    const auto top = Provider<int>(
        [&](Ref& ref) {
            ref.onDispose([&] { disposed.push_back("top"); });
            return ref.watch(leaf) + ref.watch(kept);
        },
        { .name = "top", .autoDispose = true });

    ManualContainer manual;
    ProviderContainer& container = manual.container;
    // Creates top, leaf and kept. Two of them are auto-disposed and without listeners, yet only
    // one pass is requested.
    EXPECT_EQ(container.read(top), 2);
    EXPECT_EQ(manual.posted, 1) << "the pass is posted to the end of the turn";
    EXPECT_TRUE(container.exists(top));
    // Removing top is what frees leaf, so a single pass has to work its way down the chain. The
    // provider kept was not marked for disposal and survives without any user.
    container.flushDisposals();
    EXPECT_EQ(disposed, (std::vector<std::string> { "top", "leaf" })) << "dependents first; kept stays";
    EXPECT_FALSE(container.exists(leaf));
    EXPECT_TRUE(container.exists(kept));

    disposed.clear();
    Subscription subscription = container.listen(top, [](const int*, const int&) {});
    container.flushDisposals();
    EXPECT_TRUE(disposed.empty()) << "a listened provider and what it watches live on";
    // Cancelling alone disposes nothing. Only the pass decides, and by then a new listener is
    // there, so no callback may run.
    subscription.cancel();
    Subscription again = container.listen(top, [](const int*, const int&) {});
    container.flushDisposals();
    EXPECT_TRUE(disposed.empty()) << "listened again before the pass: kept";
    again.cancel();
    container.flushDisposals();
    EXPECT_EQ(disposed, (std::vector<std::string> { "top", "leaf" }));
}

TEST(StateContainer, AutoDisposeFamilyMembersGoOneByOne)
{
    int disposals = 0;
    const auto row = ProviderFamily<int, int>(
        [&](Ref& ref, const int& id) {
            ref.onDispose([&] { ++disposals; });
            return id * 2;
        },
        { .autoDispose = true });
    ManualContainer manual;
    ProviderContainer& container = manual.container;
    // Holds member 1 through the pass. Member 2 is only read, so it is the single one disposed;
    // use is judged per argument and not for the family.
    Subscription keep = container.listen(row(1), [](const int*, const int&) {});
    EXPECT_EQ(container.read(row(2)), 4);
    container.flushDisposals();
    EXPECT_EQ(disposals, 1);
    EXPECT_TRUE(container.exists(row(1)));
    EXPECT_FALSE(container.exists(row(2)));
}

TEST(StateContainer, AutoDisposedDependencyIsReleasedWhenItsDependentStopsWatchingIt)
{
    const auto useDetail = NotifierProvider<IntNotifier>();
    const auto detail = Provider<int>([](Ref&) { return 5; }, { .name = "detail", .autoDispose = true });
    // Watches detail only while the switch is not 0, so its set of dependencies can differ from
    // one build to the next.
    const auto view = Provider<int>([&](Ref& ref) { return ref.watch(useDetail) ? ref.watch(detail) : 0; });
    ManualContainer manual;
    ProviderContainer& container = manual.container;
    Subscription subscription = container.listen(useDetail, [](const int*, const int&) {});
    container.notifier(useDetail).set(1);
    EXPECT_EQ(container.read(view), 5);
    // Nobody listens to view, yet it exists and watches detail, and that alone keeps detail alive.
    container.flushDisposals();
    EXPECT_TRUE(container.exists(detail));
    container.notifier(useDetail).set(0);
    // This read is needed: an unlistened view is rebuilt only when read, and only the rebuilt one
    // no longer watches detail.
    EXPECT_EQ(container.read(view), 0);
    container.flushDisposals();
    EXPECT_FALSE(container.exists(detail));
}

// Checks a case where creation order alone would be wrong, then the disposal done by the
// destructor.
TEST(StateContainer, DisposeGoesDependentsFirstThenReverseCreationOrder)
{
    std::vector<std::string> log;
    const auto tracked = [&](const std::string& name, std::function<int(Ref&)> body) {
        return Provider<int>([&log, name, body](Ref& ref) {
            ref.onDispose([&log, name] { log.push_back(name); });
            return body(ref);
        });
    };
    const auto base = tracked("base", [](Ref&) { return 1; });
    const auto loose = tracked("loose", [](Ref&) { return 2; });
    const auto lateUser = NotifierProvider<IntNotifier>();
    // `user` is created before `base` is, yet watches it only from its second build on.
    const auto user = tracked("user", [&](Ref& ref) { return ref.watch(lateUser) ? ref.watch(base) : 0; });
    {
        ProviderContainer container;
        container.read(user);
        container.read(base);
        container.read(loose);
        container.notifier(lateUser).set(1);
        container.read(user);
        // Counts user, lateUser, base and loose; lateUser came into being through user's first
        // build and has no dispose callback, so it does not show in the log.
        EXPECT_EQ(container.size(), 4u);
        EXPECT_EQ(log, std::vector<std::string> { "user" }) << "disposed before its re-create";
        log.clear();
        container.dispose();
        EXPECT_TRUE(container.isDisposed());
        EXPECT_THROW(container.read(base), ProviderError);
        // Plain reverse creation order would give loose, base, user. Since user watches base by
        // now, it has to go before base.
        EXPECT_EQ(log, (std::vector<std::string> { "loose", "user", "base" }));
    }
    log.clear();
    // Lives outside the inner block so that it is still there once the container has been
    // destroyed.
    Subscription outlives;
    {
        ProviderContainer container;
        outlives = container.listen(base, [](const int*, const int&) {});
    } // the destructor disposes
    EXPECT_EQ(log, std::vector<std::string> { "base" });
    outlives.cancel(); // harmless after the container is gone
}

TEST(StateContainer, RefListenAndContainerAccess)
{
    const auto counter = NotifierProvider<IntNotifier>();
    std::vector<int> heard;
    ProviderContainer* seenContainer = nullptr;
    const auto watcher = Provider<int>([&](Ref& ref) {
        seenContainer = &ref.container();
        // Listening inside a create function ties the subscription to this build of the provider;
        // no Subscription object has to be kept.
        ref.listen(counter, [&](const int*, const int& next) { heard.push_back(next); });
        return 0;
    });
    ProviderContainer container;
    container.read(watcher);
    EXPECT_EQ(seenContainer, &container);
    container.notifier(counter).increment();
    container.invalidate(watcher);
    container.read(watcher); // the re-create ends the old listening and starts a new one
    container.notifier(counter).increment();
    // If the listening of the first build had survived the re-create, the second increment would
    // be heard twice and the result would be 1, 2, 2.
    EXPECT_EQ(heard, (std::vector<int> { 1, 2 }));
}

// Needs no notifier class of its own: set() replaces the value, and update() computes the new one
// from the current one, here "milk" to "milk!".
TEST(StateContainer, StateProviderIsASettableValue)
{
    const auto filter = StateProvider<QString>([](Ref&) { return QString(); });
    ProviderContainer container;
    container.notifier(filter).set(QStringLiteral("milk"));
    container.notifier(filter).update([](const QString& text) { return text + QStringLiteral("!"); });
    EXPECT_EQ(container.read(filter), QStringLiteral("milk!"));
}

} // namespace

} // namespace state_container_test
