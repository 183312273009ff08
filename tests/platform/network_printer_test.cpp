/*
 * Checks the network printer path from finding a host to sending it a job. A scan turns the
 * machine's own addresses into candidate hosts and probes them through a connector, which most
 * scan tests replace with a fake. Discovery turns the hosts that answer into transports, whose ids
 * hold host and port and can be restored later. A transport hands its bytes to a raw sender and
 * reports the result through a callback. Results arrive on the event loop, so the tests pump
 * events until a flag is set and keep their context objects alive until then.
 */
#include "platform/printing/escpos.h"
#include "platform/printing/lan_scan.h"
#include "platform/printing/network_printer.h"
#include "platform/printing/printer_failure.h"
#include "platform/printing/raw_send.h"
#include "support/event_loop.h"
#include "support/loopback_server.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>
#include <stdexcept>

namespace tarlex::printing {
namespace network_printer_test {
namespace {

// A connector that answers on the next turn: accepted for the hosts in `open`, refused for the
// others; it records every probe.
struct FakeConnector {
    // Hosts that answer as accepted; set it before the scan starts its probes.
    QStringList open;
    QStringList probed;
    int inFlight = 0;
    // The highest number of probes open at once, from which a test reads the scan's limit.
    int maxInFlight = 0;

    ProbeConnector connector()
    {
        // Captures this, so the fake has to outlive the scan that uses it. The answer is tied to
        // the context: once that object is destroyed, Qt no longer runs the timer's callback.
        return [this](const QString& host, quint16, int timeoutMs, std::function<void(bool)> done, QObject* context) {
            EXPECT_EQ(timeoutMs, 450);
            probed.push_back(host);
            maxInFlight = std::max(maxInFlight, ++inFlight);
            QTimer::singleShot(0, context, [this, host, done = std::move(done)] {
                // Counted down before done runs, because done may start the next probe at once.
                // The other order would count the finished probe together with its successor and
                // show 49 where 48 are open.
                --inFlight;
                done(open.contains(host));
            });
        };
    }
};

TEST(LanScanCandidates, FirstTwoPrivateSubnetsWithoutOwnAddresses)
{
    const QStringList candidates = lanScanCandidates({ QStringLiteral("8.8.8.8"), QStringLiteral("fe80::1"),
        QStringLiteral("192.168.5.20"), QStringLiteral("10.1.2.3"), QStringLiteral("192.168.5.21"),
        QStringLiteral("172.20.0.9"), QStringLiteral("172.32.0.1") });
    // A subnet has hosts 1 to 254; the machine's own three addresses in the two subnets are taken
    // out, which leaves 505.
    ASSERT_EQ(candidates.size(), 254 * 2 - 3);
    EXPECT_EQ(candidates.front(), QStringLiteral("192.168.5.1"));
    EXPECT_FALSE(candidates.contains(QStringLiteral("192.168.5.20")));
    EXPECT_FALSE(candidates.contains(QStringLiteral("192.168.5.21")));
    EXPECT_FALSE(candidates.contains(QStringLiteral("10.1.2.3")));
    EXPECT_TRUE(candidates.contains(QStringLiteral("10.1.2.254")));
    EXPECT_FALSE(candidates.contains(QStringLiteral("172.20.0.1"))) << "a third subnet is not scanned";

    struct Case {
        const char* name;
        QStringList addresses;
    };
    // The public cases sit right beside private ranges: 172.15 is one below 172.16, and 192.169 is
    // one above 192.168. A check on the first number alone would let them through. Text that isn't
    // four numbers is skipped without an error.
    const std::vector<Case> none {
        { "public only", { QStringLiteral("8.8.8.8"), QStringLiteral("172.15.0.1"), QStringLiteral("192.169.0.1") } },
        { "IPv6 only", { QStringLiteral("fd00::5"), QStringLiteral("2001:db8::1") } },
        { "not numbers", { QStringLiteral("10.a.0.1"), QStringLiteral("10.0.0") } },
    };
    for (const Case& c : none) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(lanScanCandidates(c.addresses).isEmpty());
    }
}

TEST(LanScan, ProbesEveryCandidateOnceAtMost48AtATime)
{
    FakeConnector connector;
    connector.open = { QStringLiteral("10.0.0.7"), QStringLiteral("192.168.1.200") };
    QStringList hosts;
    bool ended = false;
    auto scan = scanLanForPrinters([&](const QString& host) { hosts.push_back(host); }, [&] { ended = true; }, 9100,
        { [] {
             return QStringList { QStringLiteral("10.0.0.2"), QStringLiteral("192.168.1.3") };
         },
            connector.connector() });
    ASSERT_TRUE(test::processEventsUntil([&] { return ended; }));
    // Two subnets of 254 hosts less the machine's own address in each: 508 - 2 = 506. The set
    // below has the same size, so no host was probed twice.
    EXPECT_EQ(connector.probed.size(), 506);
    EXPECT_EQ(QSet<QString>(connector.probed.begin(), connector.probed.end()).size(), 506);
    EXPECT_EQ(connector.maxInFlight, 48);
    // The fake answers in the order it was asked, so the hosts arrive in candidate order, with the
    // 10.0.0 subnet first.
    EXPECT_EQ(hosts, (QStringList { QStringLiteral("10.0.0.7"), QStringLiteral("192.168.1.200") }));
}

TEST(LanScan, EndsWithNothingWhenInterfacesFailOrNoneArePrivate)
{
    for (const bool throws : { true, false }) {
        SCOPED_TRACE(throws ? "listing throws" : "public address only");
        FakeConnector connector;
        bool ended = false;
        auto scan = scanLanForPrinters([](const QString&) { ADD_FAILURE() << "no host expected"; },
            [&] { ended = true; }, 9100,
            { [throws]() -> QStringList {
                 // A failing address listing counts as an empty one: the exception must not leave
                 // scanLanForPrinters, and the scan still reports its end.
                 if (throws) {
                     throw std::runtime_error("no interfaces");
                 }
                 return { QStringLiteral("8.8.4.4") };
             },
                connector.connector() });
        // Even with nothing to probe, the end may not come from inside the call, so a caller has
        // the returned handle before its end callback runs.
        EXPECT_FALSE(ended) << "the end comes on the event loop";
        ASSERT_TRUE(test::processEventsUntil([&] { return ended; }));
        EXPECT_TRUE(connector.probed.isEmpty());
    }
}

TEST(LanScan, CancellingStopsProbesAndDropsLateAnswers)
{
    FakeConnector connector;
    // The first candidate of the subnet, so its probe is among those already open when the scan is
    // cancelled.
    connector.open = { QStringLiteral("10.0.0.1") };
    QStringList hosts;
    bool ended = false;
    auto scan = scanLanForPrinters([&](const QString& host) { hosts.push_back(host); }, [&] { ended = true; }, 9100,
        { [] { return QStringList { QStringLiteral("10.0.0.99") }; }, connector.connector() });
    // The first 48 of the 253 candidates are probed inside the call, before any event has run, so
    // the cancel below meets a full set of open probes.
    EXPECT_EQ(connector.probed.size(), 48);
    scan->cancel();
    // Cancelling doesn't suppress the end callback; a caller can still wait for it. The open
    // probes answer accepted or refused meanwhile, but no host is passed on.
    ASSERT_TRUE(test::processEventsUntil([&] { return ended; }));
    EXPECT_TRUE(hosts.isEmpty()) << "an answer after the cancel is not reported";
    EXPECT_EQ(connector.probed.size(), 48) << "no candidate taken after the cancel";
}

TEST(LanScan, TheRealProbeConnectsToALoopbackListenerAndSendsNothing)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QByteArray received;
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        QTcpSocket* peer = server.nextPendingConnection();
        QObject::connect(peer, &QTcpSocket::readyRead, peer, [&received, peer] { received += peer->readAll(); });
    });
    // Listening without a port number lets the system pick a free one. The server closes at the
    // end of the block, so the port is known but has no listener, and connecting to it is refused.
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    QObject context;
    // Optional, to tell a probe that hasn't answered yet from one that answered false.
    std::optional<bool> open, closed;
    const ProbeConnector connect = tcpProbeConnector();
    connect(
        QStringLiteral("127.0.0.1"), server.serverPort(), 450, [&](bool ok) { open = ok; }, &context);
    connect(
        QStringLiteral("127.0.0.1"), closedPort, 450, [&](bool ok) { closed = ok; }, &context);
    ASSERT_TRUE(test::processEventsUntil([&] { return open && closed; }));
    EXPECT_TRUE(*open);
    EXPECT_FALSE(*closed);
    // Gives bytes sent along with the connection time to arrive; without this pass the check for
    // an empty buffer could succeed too early.
    test::drainEvents();
    EXPECT_TRUE(received.isEmpty());
}

TEST(NetworkPrinterIds, RoundTripAndMalformedIds)
{
    EXPECT_EQ(NetworkPrinterTransport::parseId(NetworkPrinterTransport::idFor(QStringLiteral("10.0.0.5"), 9100)),
        std::make_pair(QStringLiteral("10.0.0.5"), 9100));
    // The port must lie between 1 and 65535, so 0 and 65536 fail just outside both ends. The
    // others lack a port, lack a host or have a foreign prefix.
    for (const char* bad : { "network:h:0", "network:h:65536", "network:h", "network::9100", "cups:h:9100" }) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(NetworkPrinterTransport::parseId(QString::fromUtf8(bad)));
    }
    NetworkPrinterDiscovery discovery(defaultRawSender(), {});
    // The default port 9100 is left out of the text shown, while another port is added after the
    // host.
    EXPECT_EQ(discovery.transportFor(QStringLiteral("h"))->detail(), QStringLiteral("h"));
    EXPECT_EQ(discovery.transportFor(QStringLiteral("h"), 9101)->detail(), QStringLiteral("h:9101"));
    // A found or typed printer is named by its address, never by its raw id.
    EXPECT_EQ(discovery.transportFor(QStringLiteral("127.0.0.1"))->label(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(discovery.transportFor(QStringLiteral("127.0.0.1"), 9101)->label(), QStringLiteral("127.0.0.1:9101"));
    // An empty saved label falls back to the address; a saved one such as "Bar" below is kept.
    EXPECT_EQ(discovery.restore(QStringLiteral("network:h:9100"), QString())->label(), QStringLiteral("h"));
    const TransportPtr restored = discovery.restore(QStringLiteral("network:pr.local:9101"), QStringLiteral("Bar"));
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->id(), QStringLiteral("network:pr.local:9101"));
    EXPECT_EQ(restored->label(), QStringLiteral("Bar"));
    EXPECT_EQ(restored->connection(), PrinterConnection::network);
    // A malformed id gives a null transport, so callers have to check the result before using it.
    EXPECT_FALSE(discovery.restore(QStringLiteral("network:pr.local:0"), {}));
}

TEST(NetworkPrinterDiscoveryTest, WatchListsEachHostOnceAndDiscoverAnswersTheLastList)
{
    // Two interfaces in one subnet: the same host answers twice.
    HostScanner scanner = [](std::function<void(const QString&)> onHost, std::function<void()> onEnd) {
        // The returned handle is also the timer's context, so dropping it before the timer fires
        // cancels the scan and neither callback runs.
        auto handle = std::make_unique<QObject>();
        QTimer::singleShot(0, handle.get(), [onHost, onEnd] {
            onHost(QStringLiteral("10.0.0.7"));
            onHost(QStringLiteral("10.0.0.7"));
            onHost(QStringLiteral("10.0.0.9"));
            onEnd();
        });
        return handle;
    };
    NetworkPrinterDiscovery discovery(defaultRawSender(), scanner);
    std::vector<QStringList> events;
    bool ended = false;
    auto watch = discovery.watch(
        [&](const TransportList& found) {
            QStringList ids;
            for (const TransportPtr& t : found) {
                ids.push_back(t->id());
            }
            events.push_back(ids);
        },
        [&] { ended = true; });
    // The first list arrives inside the watch call, before any event is processed.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].isEmpty()) << "the empty list comes first";
    ASSERT_TRUE(test::processEventsUntil([&] { return ended; }));
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(
        events[2], (QStringList { QStringLiteral("network:10.0.0.7:9100"), QStringLiteral("network:10.0.0.9:9100") }));

    QObject context;
    std::optional<TransportList> discovered;
    discovery.discover([&](TransportList found, std::exception_ptr) { discovered = std::move(found); }, &context);
    ASSERT_TRUE(test::processEventsUntil([&] { return discovered.has_value(); }));
    EXPECT_EQ(discovered->size(), 2u);

    // An IPv6 address yields no candidates, so the empty connector is never called. Discovery then
    // answers with an empty list rather than staying silent.
    NetworkPrinterDiscovery empty(
        defaultRawSender(), lanHostScanner(9100, { [] { return QStringList { QStringLiteral("2001:db8::1") }; }, {} }));
    std::optional<TransportList> nothing;
    empty.discover([&](TransportList found, std::exception_ptr) { nothing = std::move(found); }, &context);
    ASSERT_TRUE(test::processEventsUntil([&] { return nothing.has_value(); }));
    EXPECT_TRUE(nothing->empty());
}

// A loopback printer that keeps what each connection sent.
class LoopbackPrinter {
public:
    LoopbackPrinter()
    {
        // EXPECT and not ASSERT, because ASSERT returns from the function on failure and can't be
        // used in a constructor.
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost));
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            QTcpSocket* peer = server.nextPendingConnection();
            QObject::connect(peer, &QTcpSocket::readyRead, peer, [this, peer] { received += peer->readAll(); });
            QObject::connect(peer, &QTcpSocket::disconnected, peer, [this, peer] {
                // Reads once more on disconnect, so bytes still in the socket's buffer aren't lost
                // with it. The count goes up after that, which means that a test seeing closed
                // rise finds received complete.
                received += peer->readAll();
                ++closed;
                // Deferred, because the socket is still emitting the signal that runs this slot.
                peer->deleteLater();
            });
        });
    }
    // Cuts the connections while received and closed still exist. Members are destroyed in reverse
    // order, so the server, which owns the peer sockets, goes last, and a disconnect at that point
    // would write to members already gone.
    ~LoopbackPrinter() { test::cutPeerConnections(server); }
    LoopbackPrinter(const LoopbackPrinter&) = delete;
    LoopbackPrinter& operator=(const LoopbackPrinter&) = delete;

    QTcpServer server;
    QByteArray received;
    int closed = 0;
};

TEST(NetworkPrinterTransportTest, AReceiptJobReachesTheLoopbackPrinterByteExact)
{
    LoopbackPrinter printer;
    MonoBitmap page = MonoBitmap::blank(576, 120);
    // Draws diagonals of separate dots, starting again at the top after 120 columns: x = 117 lands
    // on row 117 and x = 120 on row 0. The varied bytes make a lost or shifted part of the job
    // show up in the comparison.
    for (int x = 0; x < 576; x += 3) {
        page.setBlack(x, x % 120);
    }
    const QByteArray job = escPosJob({ page, page }, true, 4, true);
    const NetworkPrinterTransport transport(
        QStringLiteral("127.0.0.1"), printer.server.serverPort(), defaultRawSender());
    QObject context;
    bool reported = false;
    std::exception_ptr error;
    transport.write(
        job,
        [&](std::exception_ptr e) {
            reported = true;
            error = e;
        },
        &context);
    // Waits for both ends: the sender's report alone doesn't mean that the printer has read the
    // last bytes, whereas the closed connection does.
    ASSERT_TRUE(test::processEventsUntil([&] { return reported && printer.closed == 1; }));
    EXPECT_FALSE(error) << errorText(error).toStdString();
    EXPECT_EQ(printer.received, job);
}

TEST(NetworkPrinterTransportTest, FailuresBecomePrinterExceptionsOfTheirKind)
{
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    QTcpServer silent; // accepts and never reads: the flush cannot finish
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    // Has to be set up before the sender connects, so that the peer is never read.
    test::stopReadingPeers(silent);

    struct Case {
        const char* name;
        RawSender send;
        quint16 port;
        PrinterFailureKind expected;
    };
    // Passes explicit limits to sendRawToPrinter, so that the case with the silent printer ends in
    // a timeout.
    const RawSender shortLimits
        = [](const QString& host, quint16 port, const QByteArray& bytes, PrintDone done, QObject* context) {
              sendRawToPrinter(host, port, bytes, std::move(done), context, { 2000, 300, 300 });
          };
    // The last three senders ignore host and port, hence the placeholder port 1. They cover how
    // errors are translated: one without known words becomes notFound, a PrinterException keeps
    // its kind, and an exception thrown straight from the sender must arrive through the callback
    // instead of escaping write.
    const std::vector<Case> cases {
        { "refused port", defaultRawSender(), closedPort, PrinterFailureKind::notFound },
        { "printer stops reading", shortLimits, silent.serverPort(), PrinterFailureKind::timeout },
        { "an error without known words",
            [](const QString&, quint16, const QByteArray&, PrintDone done, QObject* context) {
                reportLater(context, std::move(done), std::make_exception_ptr(std::runtime_error("paper jam")));
            },
            1, PrinterFailureKind::notFound },
        { "a printer exception passes unchanged",
            [](const QString&, quint16, const QByteArray&, PrintDone done, QObject* context) {
                reportLater(context, std::move(done),
                    std::make_exception_ptr(PrinterException(PrinterFailureKind::busy, QStringLiteral("b"))));
            },
            1, PrinterFailureKind::busy },
        { "a send that throws at once",
            [](const QString&, quint16, const QByteArray&, PrintDone, QObject*) {
                throw std::runtime_error("host unreachable");
            },
            1, PrinterFailureKind::notFound },
    };
    // 64 MiB, more than the socket buffers on both ends take in. A small job would fit into them
    // and count as sent although the silent printer reads nothing.
    const QByteArray big(64 * 1024 * 1024, '\x55');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NetworkPrinterTransport transport(QStringLiteral("127.0.0.1"), c.port, c.send);
        QObject context;
        bool reported = false;
        std::exception_ptr error;
        transport.write(
            big,
            [&](std::exception_ptr e) {
                reported = true;
                error = e;
            },
            &context);
        ASSERT_TRUE(test::processEventsUntil([&] { return reported; }));
        ASSERT_TRUE(error);
        try {
            // An exception_ptr can't be inspected directly, so it is thrown again to check its
            // type and kind. The catch-all turns any other type into a test failure for this case
            // instead of ending the test.
            std::rethrow_exception(error);
        } catch (const PrinterException& e) {
            EXPECT_EQ(e.kind(), c.expected) << e.message().toStdString();
            EXPECT_TRUE(e.detail().has_value());
        } catch (...) {
            ADD_FAILURE() << "not a printer exception";
        }
    }
}

} // namespace
} // namespace network_printer_test
} // namespace tarlex::printing
