/*
 * Checks how asynchronous providers move between loading, data and error, and which value they
 * keep on the way. The tests hold on to the completer or sink handed to a provider's create
 * function and finish it by hand, so each step happens at a known moment without timers or
 * threads. Listeners record every state as short text, and the recorded list is compared as a
 * whole, so an extra or missing notification fails too. Results arriving after a newer run or
 * after disposal must leave no trace.
 */
#include "core/state/state.h"

#include <QString>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace async_provider_test {

namespace {

using namespace tarlex::state;

// Starts at 0 and lets a test change the state from outside, which makes providers watching it run
// again.
class IntNotifier final : public Notifier<int> {
public:
    int build(Ref&) override { return 0; }
    void set(int value) { setState(value); }
};

std::string describe(const AsyncValue<int>& value)
{
    std::string text = value.isLoading() ? "loading" : (value.hasError() ? "error" : "data");
    // A value can accompany any of the three states, as in "loading 10 refreshing" or "error 10".
    // It has to be asked for first, since value() throws when there is none.
    if (value.hasValue()) {
        text += " " + std::to_string(value.value());
    }
    if (value.isRefreshing()) {
        text += " refreshing";
    }
    return text;
}

TEST(AsyncValue, StatesAndWhen)
{
    const auto pick = [](const AsyncValue<int>& value) {
        return value.when([](int v) { return "data " + std::to_string(v); },
            [](const ProviderError& e) { return std::string("error ") + e.what(); },
            [] { return std::string("loading"); });
    };
    const auto loading = AsyncValue<int>::loading();
    const auto data = AsyncValue<int>::data(3);
    const auto error = AsyncValue<int>::error(ProviderError("p", "weg"));
    EXPECT_EQ(pick(loading), "loading");
    EXPECT_EQ(pick(data), "data 3");
    EXPECT_EQ(pick(error), "error weg");
    EXPECT_EQ(loading.valueOrNull(), nullptr);
    EXPECT_THROW(loading.value(), ProviderError);
    EXPECT_THROW(error.value(), ProviderError);

    // Loading with a previous value is still loading, but value() works and when() takes the data
    // branch, so a screen need not blank out during a refresh.
    const auto reloading = AsyncValue<int>::loading().copyWithPrevious(data);
    EXPECT_TRUE(reloading.isLoading());
    EXPECT_TRUE(reloading.isRefreshing());
    EXPECT_EQ(reloading.value(), 3);
    EXPECT_EQ(pick(reloading), "data 3") << "a refresh keeps showing the previous value";
    const auto failedAfterData = error.copyWithPrevious(data);
    EXPECT_TRUE(failedAfterData.hasError());
    EXPECT_EQ(failedAfterData.value(), 3);
    // Fresh data takes nothing over from the earlier state: the old error is gone and the result
    // equals plain data.
    EXPECT_EQ(data.copyWithPrevious(failedAfterData), data);
}

TEST(FutureProvider, LoadsThenKeepsThePreviousValueWhileReloading)
{
    // One completer per run of create, so the index tells which run it belongs to.
    std::vector<Completer<int>> pending;
    const auto source = NotifierProvider<IntNotifier>();
    const auto total = FutureProvider<int>([&](Ref& ref, Completer<int> done) {
        ref.watch(source);
        pending.push_back(done);
    });
    ProviderContainer container;
    std::vector<std::string> seen;
    // Listening starts the first run at once, and fireImmediately reports the "loading" state that
    // would otherwise be missing from the list.
    Subscription subscription = container.listen(total,
        [&](const AsyncValue<int>*, const AsyncValue<int>& next) { seen.push_back(describe(next)); },
        { .fireImmediately = true });
    ASSERT_EQ(pending.size(), 1u);
    pending[0].complete(10);
    EXPECT_FALSE(pending[0].isActive());
    pending[0].complete(11); // only the first result counts

    container.notifier(source).set(1); // watched change: reload
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_TRUE(container.read(total).isRefreshing());
    pending[1].fail("Netz weg");
    // With a listener attached, invalidating starts the third run right away, without a read in
    // between.
    container.invalidate(total);
    ASSERT_EQ(pending.size(), 3u);
    pending[1].complete(99); // a result of an earlier run is dropped
    pending[2].complete(12);
    // The value 10 survives both the reload and the failure until 12 replaces it. Neither 11 nor
    // 99 appears: the first came from a finished completer, the second from a run already
    // replaced.
    const std::vector<std::string> expected
        = { "loading", "data 10", "loading 10 refreshing", "error 10", "loading 10 refreshing", "data 12" };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(container.read(total).error(), nullptr);
}

TEST(FutureProvider, SynchronousResultAndThrowingCreate)
{
    // Completing inside create means the very first read already has data and never shows loading.
    const auto immediate
        = FutureProvider<QString>([](Ref&, Completer<QString> done) { done.complete(QStringLiteral("ok")); });
    // An exception in create does not escape from read. It becomes an error state with the
    // exception's message and the name given in the options.
    const auto throwing = FutureProvider<int>(
        [](Ref&, Completer<int>) { throw std::runtime_error("Datei fehlt"); }, { .name = "throwing" });
    ProviderContainer container;
    const AsyncValue<QString> value = container.read(immediate);
    EXPECT_FALSE(value.isLoading());
    EXPECT_EQ(value.value(), QStringLiteral("ok"));
    const AsyncValue<int> failed = container.read(throwing);
    ASSERT_TRUE(failed.hasError());
    EXPECT_STREQ(failed.error()->what(), "Datei fehlt");
    EXPECT_EQ(failed.error()->providerName(), "throwing");
}

TEST(FutureProvider, OverrideWithAFixedValue)
{
    const auto remote = FutureProvider<int>([](Ref&, Completer<int>) { FAIL() << "the real work must not run"; });
    // Its create would finish with 1 at once, so staying in loading proves that the override
    // replaces create rather than just its first state.
    const auto loadingForever = FutureProvider<int>([](Ref&, Completer<int> done) { done.complete(1); });
    const auto doubled = Provider<int>([&](Ref& ref) { return ref.watch(remote).value() * 2; });
    ProviderContainer container({
        remote.overrideWithValue(AsyncValue<int>::data(21)),
        loadingForever.overrideWithValue(AsyncValue<int>::loading()),
    });
    EXPECT_EQ(container.read(doubled), 42);
    EXPECT_TRUE(container.read(loadingForever).isLoading());
}

TEST(FutureProvider, LateCompletionAfterDisposalIsDropped)
{
    std::optional<Completer<int>> pending;
    const auto job = FutureProvider<int>([&](Ref&, Completer<int> done) { pending = done; });
    {
        // The inner scope destroys the container while the job is unfinished; the completer copied
        // out of it lives on.
        ProviderContainer container;
        container.read(job);
    }
    ASSERT_TRUE(pending.has_value());
    EXPECT_FALSE(pending->isActive());
    pending->complete(1); // no crash
}

TEST(StreamProvider, ReceivesSuccessiveValuesAndStopsItsSourceOnDispose)
{
    std::optional<StreamSink<int>> sink;
    bool sourceStopped = false;
    const auto rows = StreamProviderFamily<int, QString>(
        [&](Ref& ref, const QString& table, StreamSink<int> output) {
            EXPECT_EQ(table, QStringLiteral("orders"));
            sink = output;
            ref.onDispose([&] { sourceStopped = true; });
        },
        { .autoDispose = true });
    // This scheduler throws its tasks away, so automatic disposal waits for flushDisposals and
    // cannot happen at an unexpected point.
    ProviderContainer container({}, ContainerOptions { .scheduler = [](std::function<void()>) {} });
    std::vector<std::string> seen;
    // No fireImmediately here, so the initial loading state is not recorded and the list begins
    // with the first row.
    Subscription subscription = container.listen(rows(QStringLiteral("orders")),
        [&](const AsyncValue<int>*, const AsyncValue<int>& next) { seen.push_back(describe(next)); });
    sink->add(1);
    sink->add(2);
    // An error does not end the stream: the last value 2 stays readable beside it, and 3 then
    // clears it.
    sink->addError("Abfrage fehlgeschlagen");
    sink->add(3);
    EXPECT_EQ(seen, (std::vector<std::string> { "data 1", "data 2", "error 2", "data 3" }));
    // Removes the only listener, which makes the autoDispose provider ready to be dropped at the
    // flush.
    subscription.cancel();
    container.flushDisposals();
    EXPECT_TRUE(sourceStopped);
    EXPECT_FALSE(sink->isActive());
    sink->add(4); // after disposal: dropped
}

} // namespace

} // namespace async_provider_test
