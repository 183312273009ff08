/*
 * Tests the controller that runs the printer sources side by side and sorts what they find into
 * groups. Fixture gives it four fake sources and a fake scheduler, so time moves only when a test
 * advances it. From start() a run leads either to a callback kept in OneShotSource or to a watch
 * kept in FakeStream. The test then plays an answer, an error or an end, and reads entries,
 * searching and failure for a group. Callbacks stay stored by run, so a test can let an old run
 * speak after a newer one has begun.
 */
#include "features/printer_settings/add_printer/state/printer_discovery_controller.h"

#include "platform/printing/network_printer.h"
#include "support/event_loop.h"
#include "support/fake_print_scheduler.h"
#include "support/listed_transport.h"

#include <gtest/gtest.h>

#include <QObject>

#include <map>

namespace tarlex::printer_settings {
namespace printer_discovery_controller_test {

using namespace tarlex::printing;
using namespace std::chrono_literals;

using FixedTransport = tarlex::testing::ListedTransport;

TransportPtr printer(const QString& id, PrinterConnection connection, const QString& label = {})
{
    return std::make_shared<FixedTransport>(id, connection, label);
}

// A source that answers once, when the test says so; every call of discover is kept.
class OneShotSource final : public PrinterRestorer {
public:
    void discover(DiscoverDone done, QObject* context) override { calls.push_back({ std::move(done), context }); }
    TransportPtr restore(const QString&, const QString&) const override { return nullptr; }

    // Calls are not removed once answered, so their numbers stay stable and one call can be
    // answered twice. at() throws for a search that was not started.
    void answer(std::size_t call, TransportList found) { calls.at(call).done(std::move(found), nullptr); }
    // A failure is an empty list with an exception pointer. The exception is built with
    // make_exception_ptr and is not thrown here.
    void fail(std::size_t call, PrinterFailureKind kind)
    {
        calls.at(call).done({}, std::make_exception_ptr(PrinterException(kind, QStringLiteral("test"))));
    }

    struct Call {
        DiscoverDone done;
        QObject* context;
    };
    std::vector<Call> calls;
};

// A streaming source's watch, driven by the test; a cancelled watch is seen as its handle going.
struct FakeStream {
    struct Watch {
        std::function<void(const TransportList&)> onList;
        std::function<void(std::exception_ptr)> onError;
        std::function<void()> onEnd;
        // Shared, because the handle's destroyed handler and the stored watch must see the same
        // flag, also after the watch has moved into the vector or the vector has grown.
        std::shared_ptr<bool> cancelled = std::make_shared<bool>(false);
    };
    std::vector<Watch> watches;

    // Opens nothing by itself: each call of the returned function adds a watch, so watches.size()
    // counts the runs. The function holds this stream's address, so the stream must outlive it.
    WatchStart start()
    {
        return [this](auto onList, auto onError, auto onEnd) {
            Watch watch { std::move(onList), std::move(onError), std::move(onEnd) };
            auto handle = std::make_unique<QObject>();
            // Connected before the watch is moved into the vector, as watch.cancelled is empty
            // after that. The handle belongs to the caller, and destroying it is what sets the
            // flag.
            QObject::connect(handle.get(), &QObject::destroyed, [flag = watch.cancelled] { *flag = true; });
            watches.push_back(std::move(watch));
            return handle;
        };
    }
    // Needs at least one started watch. The reference does not survive the next start, which may
    // move the vector's elements.
    Watch& last() { return watches.back(); }
};

// Sources in the registry's order: cups (one-shot), ble and network (streaming), system (one-shot).
struct Fixture {
    // The sources, streams and scheduler are declared ahead of the registry and the controller,
    // whose initializers use them. The controller is therefore destroyed before the streams its
    // watches point into.
    std::shared_ptr<OneShotSource> cups = std::make_shared<OneShotSource>();
    std::shared_ptr<OneShotSource> ble = std::make_shared<OneShotSource>();
    std::shared_ptr<OneShotSource> network = std::make_shared<OneShotSource>();
    std::shared_ptr<OneShotSource> system = std::make_shared<OneShotSource>();
    FakeStream bleStream;
    FakeStream networkStream;
    std::shared_ptr<test::FakePrintScheduler> scheduler = std::make_shared<test::FakePrintScheduler>();
    std::shared_ptr<PrinterRegistry> registry = std::make_shared<PrinterRegistry>(PrinterPlatform::linux,
        std::vector<PrinterSource> { { PrinterSourceKind::cups, cups }, { PrinterSourceKind::ble, ble },
            { PrinterSourceKind::network, network }, { PrinterSourceKind::system, system } });
    // Returns a stream for ble and network and an empty WatchStart for the rest, which makes the
    // controller call discover on those. The ble and network sources are OneShotSource too, so a
    // test can show that their discover is not called.
    PrinterDiscoveryController controller { registry, scheduler, [this](const PrinterSource& source) -> WatchStart {
                                               if (source.kind == PrinterSourceKind::ble) {
                                                   return bleStream.start();
                                               }
                                               if (source.kind == PrinterSourceKind::network) {
                                                   return networkStream.start();
                                               }
                                               return {};
                                           } };
    int notified = 0;

    Fixture()
    {
        controller.addListener([this] { ++notified; });
    }
};

QStringList ids(const TransportList& list)
{
    QStringList result;
    for (const TransportPtr& t : list) {
        result << t->id();
    }
    return result;
}

TEST(PrinterDiscoveryController, AllSourcesRunSideBySideAndFillTheirGroups)
{
    Fixture f;
    EXPECT_FALSE(f.controller.anySearching());
    f.controller.start();
    EXPECT_TRUE(f.controller.anySearching());
    // The counts are read straight after start() without draining events, so all four searches
    // begin inside that call and none waits for another.
    ASSERT_EQ(f.cups->calls.size(), 1u);
    ASSERT_EQ(f.system->calls.size(), 1u);
    ASSERT_EQ(f.bleStream.watches.size(), 1u);
    ASSERT_EQ(f.networkStream.watches.size(), 1u);
    EXPECT_TRUE(f.ble->calls.empty()) << "a streaming source is watched, not asked once";
    for (PrinterGroup group : { PrinterGroup::usb, PrinterGroup::ble, PrinterGroup::network, PrinterGroup::system }) {
        EXPECT_TRUE(f.controller.searching(group));
    }
    // One bound of 20000 ms for each of the four sources, not one for the whole search.
    EXPECT_EQ(f.scheduler->delaysAsked(), (std::vector<int64_t> { 20000, 20000, 20000, 20000 }));

    // Streaming: every event is the whole list so far, shown at once.
    f.networkStream.last().onList({ printer("network:10.0.0.7:9100", PrinterConnection::network) });
    f.networkStream.last().onList({ printer("network:10.0.0.7:9100", PrinterConnection::network),
        printer("network:10.0.0.9:9100", PrinterConnection::network) });
    EXPECT_EQ(ids(f.controller.entries(PrinterGroup::network)),
        (QStringList { "network:10.0.0.7:9100", "network:10.0.0.9:9100" }));
    EXPECT_TRUE(f.controller.searching(PrinterGroup::network)) << "the scan goes on";
    f.networkStream.last().onEnd();
    EXPECT_FALSE(f.controller.searching(PrinterGroup::network));
    EXPECT_EQ(f.controller.failure(PrinterGroup::network), std::nullopt);

    f.cups->answer(0, { printer("cups:Till", PrinterConnection::usb, "Till") });
    EXPECT_EQ(ids(f.controller.entries(PrinterGroup::usb)), QStringList { "cups:Till" });
    EXPECT_FALSE(f.controller.searching(PrinterGroup::usb));
    // The usb group is done, but system and ble still run; the overall state turns false only
    // after the last of them ends.
    EXPECT_TRUE(f.controller.anySearching());
    f.system->answer(0, { PdfPrinterChoice::dialog() });
    f.bleStream.last().onEnd();
    EXPECT_FALSE(f.controller.anySearching());
    EXPECT_EQ(f.scheduler->pendingCount(), 0) << "a finished run drops its bound";

    // Found transports are remembered, so a later print resolves the very object.
    const TransportPtr found = f.controller.entries(PrinterGroup::network).front();
    EXPECT_EQ(f.registry->resolve(found->id(), {}, std::nullopt), found);
    // A lower bound, so the test does not fix how many notifications one event causes.
    EXPECT_GE(f.notified, 8);
}

TEST(PrinterDiscoveryController, GroupsFollowTheConnectionAndTheFirstSourceWinsAnId)
{
    Fixture f;
    f.controller.start();
    const TransportPtr viaCups = printer("network:10.0.0.7:9100", PrinterConnection::network, "Queue");
    const TransportPtr viaScan = printer("network:10.0.0.7:9100", PrinterConnection::network);
    // The scan answers first, but cups comes first in the registry's order.
    f.networkStream.last().onList({ viaScan, printer("network:10.0.0.8:9100", PrinterConnection::network) });
    // One cups answer holds a network and a usb printer. Each goes to the group of its connection,
    // whatever source it came from.
    f.cups->answer(0, { viaCups, printer("cups:Usb", PrinterConnection::usb) });
    const TransportList network = f.controller.entries(PrinterGroup::network);
    ASSERT_EQ(ids(network), (QStringList { "network:10.0.0.7:9100", "network:10.0.0.8:9100" }));
    // Both transports have the same id, so only comparing the pointers shows which one was kept.
    // The cups one takes the place of the scan's, although it came later.
    EXPECT_EQ(network.front(), viaCups);
    EXPECT_EQ(ids(f.controller.entries(PrinterGroup::usb)), QStringList { "cups:Usb" })
        << "one source feeds two groups";
    EXPECT_FALSE(f.controller.searching(PrinterGroup::usb));
    EXPECT_TRUE(f.controller.searching(PrinterGroup::network)) << "the network source still scans";
}

TEST(PrinterDiscoveryController, FailuresEndTheRunWithTheirKind)
{
    Fixture f;
    f.controller.start();
    f.cups->fail(0, PrinterFailureKind::permissionDenied);
    EXPECT_FALSE(f.controller.searching(PrinterGroup::usb));
    EXPECT_EQ(f.controller.failure(PrinterGroup::usb), PrinterFailureKind::permissionDenied);

    // The printer found first does not hide the error that follows. This differs from the time
    // bound, which leaves no failure on a group that has found something.
    f.bleStream.last().onList({ printer("ble:AA", PrinterConnection::ble, "MTP-II") });
    f.bleStream.last().onError(std::make_exception_ptr(PrinterException(PrinterFailureKind::adapterOff)));
    EXPECT_EQ(f.controller.failure(PrinterGroup::ble), PrinterFailureKind::adapterOff);
    EXPECT_FALSE(f.controller.searching(PrinterGroup::ble));
    // Events are drained before the flag is read, since the handle may be destroyed after onError
    // returns and not inside it.
    test::drainEvents();
    EXPECT_TRUE(*f.bleStream.last().cancelled) << "the first error cancels the watch";
    // Whatever the dead watch still says counts for nothing.
    f.bleStream.last().onList({});
    f.bleStream.last().onEnd();
    EXPECT_EQ(f.controller.failure(PrinterGroup::ble), PrinterFailureKind::adapterOff);

    // A new run clears the failure.
    f.controller.start();
    // Both failures are gone as soon as start() returns, before any source of the new run has
    // answered.
    EXPECT_EQ(f.controller.failure(PrinterGroup::usb), std::nullopt);
    EXPECT_EQ(f.controller.failure(PrinterGroup::ble), std::nullopt);
}

TEST(PrinterDiscoveryController, TheTwentySecondBoundEndsASearch)
{
    Fixture f;
    f.controller.start();
    f.networkStream.last().onList({ printer("network:10.0.0.7:9100", PrinterConnection::network) });
    // 19999 ms and then 1 ms pin the bound to exactly 20000 ms: the search still runs just before
    // it and has ended on it.
    f.scheduler->advance(19999ms);
    EXPECT_TRUE(f.controller.anySearching());
    f.scheduler->advance(1ms);
    EXPECT_FALSE(f.controller.anySearching());
    // Nothing found: timed out; something found: done without a failure, and the stream is cut.
    EXPECT_EQ(f.controller.failure(PrinterGroup::usb), PrinterFailureKind::timeout);
    EXPECT_EQ(f.controller.failure(PrinterGroup::ble), PrinterFailureKind::timeout);
    EXPECT_EQ(f.controller.failure(PrinterGroup::network), std::nullopt);
    test::drainEvents();
    EXPECT_TRUE(*f.networkStream.last().cancelled);
    EXPECT_TRUE(*f.bleStream.last().cancelled);
    // An empty list would wipe the group if it were heeded, so the one remaining entry proves that
    // the cut stream is ignored.
    f.networkStream.last().onList({});
    EXPECT_EQ(f.controller.entries(PrinterGroup::network).size(), 1u) << "a cut stream changes nothing";

    // A one-shot search that answers after its bound still delivers: its run is current.
    f.cups->answer(0, { printer("cups:Late", PrinterConnection::usb) });
    EXPECT_EQ(ids(f.controller.entries(PrinterGroup::usb)), QStringList { "cups:Late" });
    // The late answer also takes back the timeout that the bound had recorded for this group.
    EXPECT_EQ(f.controller.failure(PrinterGroup::usb), std::nullopt);
}

TEST(PrinterDiscoveryController, OnlyTheNewestRunOfASourceCounts)
{
    Fixture f;
    f.controller.start();
    f.cups->answer(0, { printer("cups:Old", PrinterConnection::usb) });
    f.networkStream.last().onList({ printer("network:10.0.0.7:9100", PrinterConnection::network) });
    f.networkStream.last().onEnd();
    f.system->answer(0, { PdfPrinterChoice::dialog() });

    // Search again: streams clear at once; one-shot results stay until the new answer.
    f.controller.start();
    EXPECT_TRUE(f.controller.entries(PrinterGroup::network).empty());
    EXPECT_EQ(ids(f.controller.entries(PrinterGroup::usb)), QStringList { "cups:Old" });
    EXPECT_TRUE(f.controller.searching(PrinterGroup::usb));

    // A third start while the second still runs: the second's late answers are dropped.
    f.controller.start();
    ASSERT_EQ(f.cups->calls.size(), 3u);
    // Call 1 belongs to the second run while the third is current. Its list does not replace the
    // old entry, and its answer does not end the search.
    f.cups->answer(1, { printer("cups:Second", PrinterConnection::usb) });
    EXPECT_EQ(ids(f.controller.entries(PrinterGroup::usb)), QStringList { "cups:Old" });
    EXPECT_TRUE(f.controller.searching(PrinterGroup::usb));
    // The same outdated call now fails, and that is dropped as well: no failure reaches the group.
    f.cups->fail(1, PrinterFailureKind::busy);
    EXPECT_EQ(f.controller.failure(PrinterGroup::usb), std::nullopt);
    f.cups->answer(2, { printer("cups:Third", PrinterConnection::usb) });
    EXPECT_EQ(ids(f.controller.entries(PrinterGroup::usb)), QStringList { "cups:Third" });
    EXPECT_FALSE(f.controller.searching(PrinterGroup::usb));

    // The bound of an older run does not end the newer one.
    ASSERT_EQ(f.networkStream.watches.size(), 3u);
    f.networkStream.watches[1].onList({ printer("network:10.0.0.1:9100", PrinterConnection::network) });
    f.networkStream.watches[1].onEnd();
    EXPECT_TRUE(f.controller.entries(PrinterGroup::network).empty());
    EXPECT_TRUE(f.controller.searching(PrinterGroup::network));
}

TEST(PrinterDiscoveryController, AfterDisposeNothingFiresOrIsTold)
{
    Fixture f;
    f.controller.start();
    // Taken after start(), so notifications from the start itself are not counted against
    // dispose().
    const int before = f.notified;
    f.controller.dispose();
    // 30 s is well past the 20 s bound, so a bound that survived dispose() would fire here. The
    // stream and the one-shot answer then try the two other ways back in.
    f.scheduler->advance(30s);
    f.networkStream.last().onList({ printer("network:10.0.0.7:9100", PrinterConnection::network) });
    f.cups->answer(0, { printer("cups:Late", PrinterConnection::usb) });
    EXPECT_EQ(f.notified, before);
    EXPECT_TRUE(f.controller.entries(PrinterGroup::usb).empty());
    test::drainEvents();
    EXPECT_TRUE(*f.networkStream.last().cancelled);
    EXPECT_TRUE(*f.bleStream.last().cancelled);
    f.controller.start();
    // The one call is from the first start; the start after dispose() adds none.
    EXPECT_EQ(f.cups->calls.size(), 1u) << "a disposed controller starts nothing";
}

TEST(PrinterDiscoveryController, TheRealNetworkSourceStreamsHostsAsTheyAnswer)
{
    // The registry's own watch of the network source, over a scan the test drives.
    std::function<void(const QString&)> onHost;
    std::function<void()> onEnd;
    // The first function would carry print jobs and does nothing, as this test prints none. The
    // second stands for the scan: it hands its two callbacks to the test and returns a handle for
    // the running scan.
    auto network = std::make_shared<NetworkPrinterDiscovery>(
        [](const QString&, quint16, const QByteArray&, PrintDone, QObject*) {},
        [&](std::function<void(const QString&)> host, std::function<void()> end) {
            onHost = std::move(host);
            onEnd = std::move(end);
            return std::make_unique<QObject>();
        });
    auto registry = std::make_shared<PrinterRegistry>(
        PrinterPlatform::linux, std::vector<PrinterSource> { { PrinterSourceKind::network, network } });
    auto scheduler = std::make_shared<test::FakePrintScheduler>();
    // No function for choosing watches is passed, unlike in Fixture, so the controller gets the
    // stream from the registry.
    PrinterDiscoveryController controller(registry, scheduler);
    controller.start();
    // onHost is empty until the scan has been started, and calling an empty std::function would
    // throw.
    ASSERT_TRUE(onHost);
    onHost(QStringLiteral("192.168.1.40"));
    // The scan reports a bare address, and the source makes the id with port 9100 from it. Events
    // are drained first, as the news may travel through the event loop.
    test::drainEvents();
    EXPECT_EQ(ids(controller.entries(PrinterGroup::network)), QStringList { "network:192.168.1.40:9100" });
    EXPECT_TRUE(controller.searching(PrinterGroup::network));
    onEnd();
    test::drainEvents();
    EXPECT_FALSE(controller.anySearching());
}

} // namespace printer_discovery_controller_test
} // namespace tarlex::printer_settings
