/*
 * Checks the link between a till and its customer display: the launch string, the JSON lines sent
 * over TCP, the reader that cuts the byte stream into lines, and the client on the display side.
 * The client tests put a small local server in the till's place. The client connects, sends a
 * hello line with its token, hands valid states to its sink and calls quit once when bye arrives,
 * the link breaks or its connection tries run out. Unknown or unusable messages are skipped,
 * whereas broken UTF-8 ends the link.
 */
#include "core/pos/customer_display.h"
#include "platform/customer_display/customer_display_link.h"
#include "platform/customer_display/display_link_client.h"
#include "support/event_loop.h"
#include "support/fake_display_scheduler.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <nlohmann/json.hpp>

namespace tarlex::platform {
namespace customer_display_link_test {
namespace {

// 32 lowercase hex digits, the length newDisplayToken also produces. The cases below accept 16 and
// refuse 15, 65 and uppercase letters.
const QString kToken = QStringLiteral("0123456789abcdef0123456789abcdef");

std::optional<CustomerDisplayLaunch> launchOf(const QString& text)
{
    return CustomerDisplayLaunch::decode(text);
}

TEST(CustomerDisplayLaunch, DecodesOnlyTheExactForm)
{
    const QString t = kToken;
    struct Case {
        const char* name;
        QString value;
        std::optional<CustomerDisplayLaunch> expected;
    };
    // The prefix is 2 + 32 + 3 = 37 code units, and the closing ":0" takes 2. That leaves 600 - 37
    // - 2 = 561 for the screen, so one more letter passes the limit.
    const QString padded = QStringLiteral("1:") + t + QStringLiteral(":0:");
    // 600 code units in all: the screen fills what the other parts leave.
    const QString screen600(600 - padded.size() - 2, QLatin1Char('s'));
    // An empty screen part means that no screen was named, and a last part of "true" reads as
    // false instead of being refused. A colon inside the screen has to be written as %3A, because
    // a bare one makes a sixth part, which is refused.
    const Case cases[] = {
        { "all five", QStringLiteral("4242:%1:77:HDMI-1:1").arg(t),
            CustomerDisplayLaunch { 4242, t, 77, QStringLiteral("HDMI-1"), true } },
        { "no screen", QStringLiteral("4242:%1:0::0").arg(t),
            CustomerDisplayLaunch { 4242, t, 0, std::nullopt, false } },
        { "negative window id", QStringLiteral("1:%1:-5::0").arg(t), CustomerDisplayLaunch { 1, t, -5, {}, false } },
        { "escaped colon", QStringLiteral("65535:%1:0:a%3Ab:0").arg(t),
            CustomerDisplayLaunch { 65535, t, 0, QStringLiteral("a:b"), false } },
        { "force true is false", QStringLiteral("9:%1:0::true").arg(t), CustomerDisplayLaunch { 9, t, 0, {}, false } },
        { "shortest token", QStringLiteral("9:0123456789abcdef:0::1"),
            CustomerDisplayLaunch { 9, QStringLiteral("0123456789abcdef"), 0, {}, true } },
        { "600 code units", padded + screen600 + QStringLiteral(":0"),
            CustomerDisplayLaunch { 1, t, 0, screen600, false } },
        { "601 code units", padded + screen600 + QStringLiteral("s:0"), std::nullopt },
        { "empty", QString(), std::nullopt },
        { "six parts", QStringLiteral("9:%1:0:a:b:0").arg(t), std::nullopt },
        { "four parts", QStringLiteral("9:%1:0:0").arg(t), std::nullopt },
        { "port 0", QStringLiteral("0:%1:0::0").arg(t), std::nullopt },
        { "port 65536", QStringLiteral("65536:%1:0::0").arg(t), std::nullopt },
        { "port with a sign", QStringLiteral("+80:%1:0::0").arg(t), std::nullopt },
        { "port not a number", QStringLiteral("http:%1:0::0").arg(t), std::nullopt },
        { "window id not an integer", QStringLiteral("9:%1:1.5::0").arg(t), std::nullopt },
        { "uppercase token", QStringLiteral("9:%1:0::0").arg(t.toUpper()), std::nullopt },
        { "token of 15", QStringLiteral("9:0123456789abcde:0::0"), std::nullopt },
        { "token of 65", QStringLiteral("9:%1:0::0").arg(QString(65, QLatin1Char('a'))), std::nullopt },
        { "malformed escape", QStringLiteral("9:%1:0:a%zz:0").arg(t), std::nullopt },
        { "cut escape", QStringLiteral("9:%1:0:a%4:0").arg(t), std::nullopt },
        { "escape that is no UTF-8", QStringLiteral("9:%1:0:%FF:0").arg(t), std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(launchOf(c.value), c.expected);
    }
    EXPECT_EQ(CustomerDisplayLaunch::decode(std::nullopt), std::nullopt);
}

TEST(CustomerDisplayLaunch, EncodesSoThatEveryScreenComesBackUnchanged)
{
    // The names contain what could break the format: a backslash, a colon, a space, a percent sign
    // and letters outside ASCII. The percent sign needs escaping too, or decoding would take it
    // for the start of an escape.
    for (const std::optional<QString>& screen :
        { std::optional<QString>(), std::optional<QString>(QStringLiteral("HDMI-1")),
            std::optional<QString>(QStringLiteral("\\\\.\\DISPLAY2:x y%")),
            std::optional<QString>(QStringLiteral("شاشة ٢")) }) {
        const CustomerDisplayLaunch launch { 51000, kToken, 123456789, screen, true };
        const QString value = launch.encode();
        SCOPED_TRACE(value.toStdString());
        // Four colons separate five parts, so the count shows that no colon of the screen name got
        // through unescaped.
        EXPECT_EQ(value.count(u':'), 4);
        EXPECT_EQ(CustomerDisplayLaunch::decode(value), launch);
    }
    // A missing screen leaves its part empty but keeps both colons, so the value still has five
    // parts.
    EXPECT_EQ((CustomerDisplayLaunch { 80, kToken, 0, std::nullopt, false }).encode(),
        QStringLiteral("80:%1:0::0").arg(kToken));

    const QString token = newDisplayToken();
    EXPECT_EQ(token.size(), 32);
    // decode refuses malformed tokens, so passing one through it also checks which characters a
    // new token is made of.
    EXPECT_TRUE(CustomerDisplayLaunch::decode(QStringLiteral("1:%1:0::0").arg(token)).has_value())
        << token.toStdString();
    EXPECT_NE(newDisplayToken(), token);
}

TEST(CustomerDisplayLink, MessagesAreCompactLinesWithTheKindFirst)
{
    // The comparison is on exact bytes, so added spaces or a different key order would fail.
    EXPECT_EQ(helloLine(kToken), QByteArray("{\"t\":\"hello\",\"token\":\"") + kToken.toLatin1() + "\"}\n");
    EXPECT_EQ(byeLine(), QByteArray("{\"t\":\"bye\"}\n"));
    // The shop name contains a line break and quotation marks on purpose: a raw line break would
    // split the message in two for the reader.
    const DisplayState state = buildDisplayState(QStringLiteral("IQD"), QStringLiteral("ar"), DisplayMode::prices,
        DisplayPhase::selling, QStringLiteral("متجر\n\"Nord\""),
        { .lines = { { QStringLiteral("l1"), QStringLiteral("Tea"), QStringLiteral("2"), 1500, 3000 } },
            .totalMinor = 3000 });
    const QByteArray line = stateLine(state);
    ASSERT_TRUE(line.startsWith("{\"t\":\"state\",\"state\":{"));
    EXPECT_EQ(line.count('\n'), 1) << "a line break inside a text is escaped";
    EXPECT_TRUE(line.endsWith('\n'));
    // The final line feed is cut off first, since decodeLinkLine gets its lines without their end,
    // as the reader delivers them.
    const auto decoded = decodeLinkLine(QString::fromUtf8(line.chopped(1)));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(DisplayState::tryParse(decoded->at("state"), {}), state);
    // Valid JSON that is not an object, cut-off JSON and an empty line all give nullopt, not an
    // exception.
    for (const char* notAnObject : { "[1,2]", "\"hello\"", "{\"t\":", "" })
        EXPECT_EQ(decodeLinkLine(QString::fromUtf8(notAnObject)), std::nullopt) << notAnObject;
}

TEST(CustomerDisplayLink, TheReaderSplitsAtEveryLineEndAndStopsAtBrokenUtf8)
{
    struct Case {
        const char* name;
        std::vector<QByteArray> chunks;
        std::vector<QString> lines;
        bool sound;
    };
    // Each of the three letters takes two bytes, so cutting after three of the six bytes splits
    // the second letter between two packets.
    const QByteArray tea = QStringLiteral("شاي").toUtf8();
    // A carriage return ends a line at once, so a line feed that opens the next packet belongs to
    // the same line end and must not add an empty line. Text without an end is held back. Lines
    // completed before a broken byte are still delivered, but nothing after it is, not even from a
    // later packet.
    const Case cases[] = {
        { "line feeds", { "a\nb\n" }, { QStringLiteral("a"), QStringLiteral("b") }, true },
        { "carriage returns", { "a\rb\r" }, { QStringLiteral("a"), QStringLiteral("b") }, true },
        { "both, one line end", { "a\r\nb\r\n" }, { QStringLiteral("a"), QStringLiteral("b") }, true },
        { "both across two packets", { "a\r", "\nb\n" }, { QStringLiteral("a"), QStringLiteral("b") }, true },
        { "empty lines stay", { "a\n\nb\n" }, { QStringLiteral("a"), QString(), QStringLiteral("b") }, true },
        { "no end yet", { "a\nb" }, { QStringLiteral("a") }, true },
        { "a character across packets", { tea.left(3), tea.mid(3) + "\n" }, { QStringLiteral("شاي") }, true },
        { "malformed byte", { "ok\n\xff\n", "later\n" }, { QStringLiteral("ok") }, false },
        { "overlong form", { "\xc0\xaf\n" }, {}, false },
        { "encoded surrogate", { "\xed\xa0\x80\n" }, {}, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkLineReader reader;
        std::vector<QString> lines;
        bool sound = true;
        // feed stands to the left of the && so that it also runs after a failure. With the
        // operands swapped, the packet after the malformed byte would never reach the reader and
        // its silence would go untested.
        for (const QByteArray& chunk : c.chunks)
            sound = reader.feed(chunk, lines) && sound;
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(sound, c.sound);
        EXPECT_EQ(reader.failed(), !c.sound);
    }
    // A sender that never ends its line must not make the buffer grow without limit: one byte more
    // than kMaxLineBytes is refused, though each byte is valid.
    LinkLineReader endless;
    std::vector<QString> lines;
    EXPECT_FALSE(endless.feed(QByteArray(LinkLineReader::kMaxLineBytes + 1, 'x'), lines));
}

// A till end written by hand: it takes one connection and lets the test write to it.
class FakeTill {
public:
    // Port 0 lets the system choose a free port, which port() then reports. EXPECT is used because
    // ASSERT returns from the function, which a constructor does not allow.
    FakeTill() { EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0)); }
    quint16 port() const { return m_server.serverPort(); }
    // Returns null if nothing connects within five seconds, and the same socket on later calls.
    // The server owns the socket, so the pointer must not be used once the FakeTill is gone.
    QTcpSocket* waitForDisplay()
    {
        test::processEventsUntil([this] { return m_server.hasPendingConnections() || m_socket; }, 5000);
        if (!m_socket)
            m_socket = m_server.nextPendingConnection();
        return m_socket;
    }
    // The line keeps its line feed, which lets it be compared directly with helloLine.
    QByteArray waitForLine()
    {
        test::processEventsUntil([this] { return m_socket && m_socket->canReadLine(); }, 5000);
        return m_socket ? m_socket->readLine() : QByteArray();
    }

private:
    QTcpServer m_server;
    QPointer<QTcpSocket> m_socket;
};

TEST(CustomerDisplayLink, TheDisplaySaysHelloTakesValidStatesAndEndsOnBye)
{
    FakeTill till;
    std::vector<DisplayState> states;
    int quits = 0;
    // states and quits are declared before the client, so they outlive it and its callbacks never
    // refer to destroyed variables.
    DisplayLinkClient client({ till.port(), kToken, 0, std::nullopt, false },
        { .sink = [&](const DisplayState& s) { states.push_back(s); }, .quit = [&] { ++quits; } });
    client.connectToHost();
    QTcpSocket* socket = till.waitForDisplay();
    ASSERT_NE(socket, nullptr);
    EXPECT_EQ(till.waitForLine(), helloLine(kToken));

    const DisplayState selling = buildDisplayState(QStringLiteral("IQD"), QStringLiteral("en"), DisplayMode::prices,
        DisplayPhase::selling, QStringLiteral("Shop"),
        { .lines = { { QStringLiteral("l1"), QStringLiteral("Tea"), QStringLiteral("1"), 500, 500 } },
            .totalMinor = 500 });
    const DisplayState paid = buildDisplayState(QStringLiteral("IQD"), QStringLiteral("en"), DisplayMode::prices,
        DisplayPhase::thanks, QStringLiteral("Shop"), { .totalMinor = 500 });
    // Four lines that must be skipped: no JSON, no object, an unknown kind and a state that does
    // not parse. The valid state is sent after them, and TCP keeps the order, so its arrival
    // proves that they were read without ending the link.
    socket->write("not json\n[1]\n{\"t\":\"other\"}\n{\"t\":\"state\",\"state\":{\"v\":2}}\n");
    socket->write(stateLine(selling));
    test::processEventsUntil([&] { return states.size() == 1; }, 5000);
    ASSERT_EQ(states.size(), 1u) << "ignored lines keep the link";
    EXPECT_EQ(states[0], selling);
    EXPECT_EQ(quits, 0);
    // "bye" ends the display at once, whatever follows in the same packet.
    socket->write(byeLine() + stateLine(paid));
    test::processEventsUntil([&] { return quits > 0; }, 5000);
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(states.size(), 1u);
}

TEST(CustomerDisplayLink, TheDisplayEndsWhenTheLinkBreaksOrNoTillAnswers)
{
    {
        FakeTill till;
        int quits = 0;
        DisplayLinkClient client({ till.port(), kToken, 0, std::nullopt, false }, { .quit = [&] { ++quits; } });
        client.connectToHost();
        QTcpSocket* socket = till.waitForDisplay();
        ASSERT_NE(socket, nullptr);
        // Waiting for the hello makes sure that the client is connected and has spoken before the
        // broken line is sent.
        till.waitForLine();
        // Only the byte 0xff is wrong here. Unlike unusable JSON, which is skipped, it ends the
        // display.
        socket->write("{\"t\":\"state\",\"state\":\"\xff\"}\n");
        test::processEventsUntil([&] { return quits > 0; }, 5000);
        EXPECT_EQ(quits, 1) << "malformed UTF-8";
    }
    {
        FakeTill till;
        int quits = 0;
        DisplayLinkClient client({ till.port(), kToken, 0, std::nullopt, false }, { .quit = [&] { ++quits; } });
        client.connectToHost();
        QTcpSocket* socket = till.waitForDisplay();
        ASSERT_NE(socket, nullptr);
        socket->close();
        test::processEventsUntil([&] { return quits > 0; }, 5000);
        EXPECT_EQ(quits, 1) << "the till closed the connection";
    }
    // Nothing listens: 20 tries, half a second apart (after the last one too), then the end.
    quint16 closedPort = 0;
    {
        // The probe takes a free port and gives it up at the end of the block, which leaves a
        // number that nothing is expected to listen on.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    // The pauses add up to 20 times 500 ms; time advanced by hand spares the test those ten
    // seconds.
    auto scheduler = std::make_shared<test::FakeDisplayScheduler>();
    int quits = 0;
    DisplayLinkClient client(
        { closedPort, kToken, 0, std::nullopt, false }, { .quit = [&] { ++quits; }, .scheduler = scheduler });
    client.connectToHost();
    // Draining the events first lets the refused connection be reported, so that the client has
    // asked for its pause before the time moves on. The cap of 200 steps ends the loop if quit
    // never comes.
    for (int step = 0; step < 200 && quits == 0; ++step) {
        test::drainEvents();
        scheduler->advance(std::chrono::milliseconds(500));
    }
    EXPECT_EQ(quits, 1);
    int pauses = 0;
    // Only delays of exactly 500 ms count as pauses between tries; requests of another length do
    // not disturb the result.
    for (const int64_t delay : scheduler->delaysAsked())
        pauses += delay == 500 ? 1 : 0;
    EXPECT_EQ(pauses, 20);
}

} // namespace
} // namespace customer_display_link_test
} // namespace tarlex::platform
