#include "platform/printing/escpos.h"
#include "platform/printing/raw_send.h"
#include "support/event_loop.h"
#include "support/loopback_server.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace tarlex::printing {
namespace raw_send_test {
namespace {

// A loopback "printer" that keeps what it receives until the sender closes.
class FakeNetworkPrinter {
public:
    FakeNetworkPrinter()
    {
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost));
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            QTcpSocket* peer = server.nextPendingConnection();
            if (!reads) {
                // Accepted, never read: the socket's own buffer stays at one byte, so that the
                // kernel's buffers fill up and the sender's writes stall.
                peer->setReadBufferSize(1);
                return;
            }
            QObject::connect(peer, &QTcpSocket::readyRead, [this, peer] { received += peer->readAll(); });
            QObject::connect(peer, &QTcpSocket::disconnected, [this, peer] {
                received += peer->readAll();
                closedBySender = true;
                peer->deleteLater();
            });
        });
    }

    ~FakeNetworkPrinter() { test::cutPeerConnections(server); }
    FakeNetworkPrinter(const FakeNetworkPrinter&) = delete;
    FakeNetworkPrinter& operator=(const FakeNetworkPrinter&) = delete;

    quint16 port() const { return server.serverPort(); }

    QTcpServer server;
    QByteArray received;
    bool closedBySender = false;
    bool reads = true;
};

struct Outcome {
    bool reported = false;
    std::exception_ptr error;
};

RawSendDone recordInto(Outcome& outcome)
{
    return [&outcome](std::exception_ptr error) {
        EXPECT_FALSE(outcome.reported) << "the send reported twice";
        outcome.reported = true;
        outcome.error = error;
    };
}

std::optional<RawSendError> errorOf(const Outcome& outcome)
{
    if (!outcome.error) {
        return std::nullopt;
    }
    try {
        std::rethrow_exception(outcome.error);
    } catch (const RawSendError& error) {
        return error;
    }
}

TEST(RawSend, DeliversTheJobUnchangedAndClosesTheConnection)
{
    FakeNetworkPrinter printer;
    QObject context;
    Outcome outcome;
    const QByteArray job = escPosJob({ MonoBitmap::blank(576, 300) }, true, 3, true);

    sendRawToPrinter(QStringLiteral("127.0.0.1"), printer.port(), job, recordInto(outcome), &context);
    EXPECT_FALSE(outcome.reported) << "the send must not block its caller";

    ASSERT_TRUE(test::processEventsUntil([&] { return outcome.reported && printer.closedBySender; }));
    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(printer.received, job);
}

TEST(RawSend, AnEmptyJobStillConnectsAndCloses)
{
    FakeNetworkPrinter printer;
    QObject context;
    Outcome outcome;
    sendRawToPrinter(QStringLiteral("127.0.0.1"), printer.port(), {}, recordInto(outcome), &context);
    ASSERT_TRUE(test::processEventsUntil([&] { return outcome.reported && printer.closedBySender; }));
    EXPECT_FALSE(outcome.error);
    EXPECT_TRUE(printer.received.isEmpty());
}

TEST(RawSend, ARefusedConnectionFailsAtTheConnectStep)
{
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    QObject context;
    Outcome outcome;
    sendRawToPrinter(QStringLiteral("127.0.0.1"), closedPort, escPosDrawerOnlyJob(), recordInto(outcome), &context);
    ASSERT_TRUE(test::processEventsUntil([&] { return outcome.reported; }));
    const auto error = errorOf(outcome);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->step(), RawSendError::Step::connect);
    EXPECT_FALSE(error->timedOut());
    EXPECT_FALSE(error->message().isEmpty());
}

TEST(RawSend, APrinterThatStopsReadingTimesOutAtTheWriteStep)
{
    FakeNetworkPrinter printer;
    printer.reads = false;
    QObject context;
    Outcome outcome;
    // Far more than the loopback buffers hold, so the write cannot complete.
    const QByteArray job(64 * 1024 * 1024, '\x55');
    sendRawToPrinter(QStringLiteral("127.0.0.1"), printer.port(), job, recordInto(outcome), &context,
        RawSendTimeouts { .connectMs = 5000, .writeMs = 300, .closeMs = 300 });
    ASSERT_TRUE(test::processEventsUntil([&] { return outcome.reported; }));
    const auto error = errorOf(outcome);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->step(), RawSendError::Step::write);
    EXPECT_TRUE(error->timedOut());
}

TEST(RawSend, DestroyingTheContextAbortsWithoutAReport)
{
    FakeNetworkPrinter printer;
    printer.reads = false;
    Outcome outcome;
    {
        // The peer never reads this much, so the send is still writing when its owner goes.
        QObject context;
        sendRawToPrinter(QStringLiteral("127.0.0.1"), printer.port(), QByteArray(64 * 1024 * 1024, 'x'),
            recordInto(outcome), &context);
        // The printer took the connection: the send is writing.
        ASSERT_TRUE(test::processEventsUntil([&] { return printer.server.findChild<QTcpSocket*>() != nullptr; }, 10000))
            << "the printer never took the connection";
        test::drainEvents();
        ASSERT_FALSE(outcome.reported);
    }
    // Kept as a time: once the send is gone nothing tells when a report could no longer come
    // (a notice of the socket's or a timer left behind would come within it).
    test::processEventsUntil([] { return false; }, 200);
    EXPECT_FALSE(outcome.reported);
}

} // namespace
} // namespace raw_send_test
} // namespace tarlex::printing
