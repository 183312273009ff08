/*
 * Takes the desktop customer display host through its life: starting a display process, linking
 * with it over loopback TCP, sending states, saying goodbye and falling idle. The process start,
 * screen list, window id and clock are faked, while the sockets are real. A test calls show(),
 * takes the token from the recorded launch, connects as the display would and sends a hello with
 * it. Whatever crosses the connection is awaited by running the event loop for up to five seconds,
 * whereas the host's own time-out moves only when the fake scheduler is advanced.
 */
#include "core/pos/customer_display.h"
#include "platform/customer_display/customer_display_link.h"
#include "platform/customer_display/desktop_customer_display_host.h"
#include "support/event_loop.h"
#include "support/fake_display_scheduler.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpSocket>

#include <memory>

namespace tarlex::platform {
namespace desktop_customer_display_host_test {
namespace {

// What one call of the faked process start received, with the launch already decoded from its
// environment variable.
struct Start {
    QString executable;
    QStringList arguments;
    CustomerDisplayLaunch launch;
};

// Ids run from S1 and S1 is the primary, so listingOf(1) has no secondary screen and listingOf(2)
// has just S2.
ScreenListing listingOf(int screens)
{
    ScreenListing listing;
    for (int i = 1; i <= screens; ++i)
        listing.screens.push_back(
            { QStringLiteral("S%1").arg(i), QStringLiteral("Screen %1").arg(i), QSizeF(1920, 1080) });
    listing.primaryId = QStringLiteral("S1");
    return listing;
}

// Everything but phase and total is fixed, so equal arguments build equal states and a test can
// compare a received line with a freshly built one.
DisplayState stateOf(DisplayPhase phase, int64_t total)
{
    return buildDisplayState(QStringLiteral("IQD"), QStringLiteral("en"), DisplayMode::prices, phase,
        QStringLiteral("Shop"), { .totalMinor = total });
}

// The host over fakes of the process start and the screen list, with displays the test
// plays by hand: each one a loopback connection that says what the test tells it.
class HostRig {
public:
    // `starts` is what the faked process start reports; false plays a launch that failed. The
    // attempt is recorded either way.
    explicit HostRig(int screens = 2, bool starts = true)
    {
        DesktopDisplayConfig config;
        config.executable = QStringLiteral("/opt/tarlex/tarlex");
        config.arguments = { QStringLiteral("--customer-display") };
        // The callbacks keep `this` and read the rig's members when they are called, so a rig has
        // to stay where it was constructed.
        config.start = [this, starts](const QString& exe, const QStringList& args, const QHash<QString, QString>& env) {
            const auto launch = CustomerDisplayLaunch::decode(env.value(QString::fromLatin1(kCustomerDisplayVariable)));
            EXPECT_TRUE(launch.has_value());
            // The whole launch travels in a single variable; a second one would fail here.
            EXPECT_EQ(env.size(), 1);
            if (launch)
                started.push_back({ exe, args, *launch });
            return starts;
        };
        config.screens = [this] { return listingOf(m_screens); };
        config.windowId = [] { return qint64(4711); };
        config.scheduler = scheduler;
        m_screens = screens;
        host = std::make_unique<DesktopCustomerDisplayHost>(std::move(config));
    }

    // A display connecting and writing `firstLines`.
    std::unique_ptr<QTcpSocket> display(const QByteArray& firstLines)
    {
        // Connected means only that the TCP connection stands, not that the host has read the
        // hello. Callers therefore go on to wait for a line, a cut-off or isLinked(). A show() has
        // to come first, as it does in each test.
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, host->port());
        EXPECT_TRUE(test::processEventsUntil([&] { return socket->state() == QAbstractSocket::ConnectedState; }, 5000));
        socket->write(firstLines);
        socket->flush();
        return socket;
    }
    static bool cutOff(QTcpSocket& socket)
    {
        return test::processEventsUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 5000);
    }
    static QByteArray lineFrom(QTcpSocket& socket)
    {
        // The result of the wait is ignored on purpose: with no full line in time, readLine()
        // returns what little there is and the caller's comparison fails. The returned line keeps
        // its line end.
        test::processEventsUntil([&] { return socket.canReadLine(); }, 5000);
        return socket.readLine();
    }
    // For checks that nothing happens. There is no condition to wait for, so the loop is drained
    // 20 times to let the host read and react.
    void settle()
    {
        for (int i = 0; i < 20; ++i)
            test::drainEvents();
    }

    // Shared with the host, so advancing it here fires the host's own timers.
    std::shared_ptr<test::FakeDisplayScheduler> scheduler = std::make_shared<test::FakeDisplayScheduler>();
    std::unique_ptr<DesktopCustomerDisplayHost> host;
    std::vector<Start> started;
    int m_screens = 2;
};

TEST(DesktopCustomerDisplayHost, ListsTheSecondaryScreensWithNamesAndRoundedSizes)
{
    ScreenListing listing;
    listing.screens = {
        { QStringLiteral("eDP-1"), QStringLiteral("Built-in"), QSizeF(1920, 1200) },
        { QStringLiteral("HDMI-1"), std::nullopt, QSizeF(1279.6, 719.4) },
        { QStringLiteral("DP-2"), QStringLiteral("  Dell U2419H "), QSizeF(1920, 1080) },
        { QStringLiteral("DP-3"), QStringLiteral("   "), QSizeF(800, 1280) },
    };
    listing.primaryId = QStringLiteral("eDP-1");
    // 1279.6 × 719.4 rounds to 1280 × 719. Names are trimmed, and a blank one counts as missing.
    // Missing names are numbered from 2, and a named screen uses up no number: HDMI-1 becomes
    // Display 2 and DP-3 Display 3, although DP-2 stands between them.
    const std::vector<DisplayScreen> expected {
        { QStringLiteral("HDMI-1"), QStringLiteral("Display 2"), 1280, 719 },
        { QStringLiteral("DP-2"), QStringLiteral("Dell U2419H"), 1920, 1080 },
        { QStringLiteral("DP-3"), QStringLiteral("Display 3"), 800, 1280 },
    };
    EXPECT_EQ(secondaryScreens([&] { return listing; }), expected);
    EXPECT_TRUE(secondaryScreens([]() -> ScreenListing { throw std::runtime_error("no screens"); }).empty());
}

TEST(DesktopCustomerDisplayHost, OverlappingShowsStartOneDisplayThatLinksWithTheLastState)
{
    HostRig rig;
    // A state handed over before any display exists waits for the first one that links.
    rig.host->send(stateOf(DisplayPhase::selling, 700), {});
    std::vector<bool> answers;
    rig.host->show(QStringLiteral("S2"), false, [&](bool ok) { answers.push_back(ok); });
    // Joins the start already under way: its own screen and force flag are not used, and the
    // launch below still carries S2 from the first call.
    rig.host->show(std::nullopt, true, [&](bool ok) { answers.push_back(ok); });
    ASSERT_EQ(rig.started.size(), 1u);
    const Start& start = rig.started.front();
    EXPECT_EQ(start.executable, QStringLiteral("/opt/tarlex/tarlex"));
    EXPECT_EQ(start.arguments, QStringList { QStringLiteral("--customer-display") });
    EXPECT_EQ(start.launch,
        (CustomerDisplayLaunch { rig.host->port(), rig.host->currentToken(), 4711, QStringLiteral("S2"), false }));
    EXPECT_TRUE(rig.host->isStarting());
    EXPECT_TRUE(answers.empty());

    auto display = rig.display(helloLine(start.launch.token));
    // Waiting for this line also runs the loop in which the host handles the hello, so both
    // answers can be checked right after it.
    EXPECT_EQ(HostRig::lineFrom(*display), stateLine(stateOf(DisplayPhase::selling, 700)));
    EXPECT_EQ(answers, (std::vector<bool> { true, true }));
    EXPECT_TRUE(rig.host->isLinked());
    EXPECT_FALSE(rig.host->isStarting());

    // Lines after the hello do nothing; a linked display answers at once without a new start.
    display->write("{\"t\":\"hello\",\"token\":\"00000000000000000000000000000000\"}\n{\"t\":\"bye\"}\n");
    rig.settle();
    // S9 is not in the screen list, yet the answer is true: once linked, the requested id no
    // longer matters.
    rig.host->show(QStringLiteral("S9"), false, [&](bool ok) { answers.push_back(ok); });
    EXPECT_EQ(answers.back(), true);
    EXPECT_EQ(rig.started.size(), 1u);
    rig.host->send(stateOf(DisplayPhase::thanks, 700), {});
    EXPECT_EQ(HostRig::lineFrom(*display), stateLine(stateOf(DisplayPhase::thanks, 700)));
}

TEST(DesktopCustomerDisplayHost, WithoutASecondScreenOnlyForceStartsAndAFailedStartLeavesItIdle)
{
    HostRig single(1);
    std::optional<bool> answer;
    single.host->show(std::nullopt, false, [&](bool ok) { answer = ok; });
    EXPECT_EQ(answer, false);
    EXPECT_TRUE(single.started.empty());
    single.host->show(std::nullopt, true, [&](bool ok) { answer = ok; });
    EXPECT_EQ(single.started.size(), 1u) << "forced onto the primary screen";

    HostRig broken(2, false);
    // Still holds false from the first show, because the forced one is waiting for a link. Without
    // the reset the next check could pass with no answer given.
    answer.reset();
    broken.host->show(std::nullopt, false, [&](bool ok) { answer = ok; });
    EXPECT_EQ(answer, false);
    EXPECT_FALSE(broken.host->isStarting());
    std::vector<DisplayScreen> listed;
    broken.host->screens([&](std::vector<DisplayScreen> list) { listed = std::move(list); });
    EXPECT_EQ(
        listed, (std::vector<DisplayScreen> { { QStringLiteral("S2"), QStringLiteral("Screen 2"), 1920, 1080 } }));
}

TEST(DesktopCustomerDisplayHost, AHelloAfterTheTimeOutStillLinksUnlessANewerStartReplacedTheToken)
{
    HostRig rig;
    std::optional<bool> first;
    rig.host->show(std::nullopt, false, [&](bool ok) { first = ok; });
    // Pins the time-out at 20 seconds from both sides: no answer after 19999 ms, false one
    // millisecond later.
    rig.scheduler->advance(std::chrono::milliseconds(19999));
    EXPECT_FALSE(first.has_value());
    rig.scheduler->advance(std::chrono::milliseconds(1));
    EXPECT_EQ(first, false);
    EXPECT_FALSE(rig.host->isStarting());

    rig.host->send(stateOf(DisplayPhase::paying, 900), {});
    // The time-out fails the waiting show() but does not withdraw the token, so a slow display can
    // still link and gets the latest state.
    auto late = rig.display(helloLine(rig.started.at(0).launch.token));
    EXPECT_EQ(HostRig::lineFrom(*late), stateLine(stateOf(DisplayPhase::paying, 900)));
    EXPECT_TRUE(rig.host->isLinked());

    // Hide says goodbye; the next show starts a new display whose token alone is accepted.
    bool hidden = false;
    rig.host->hide([&] { hidden = true; });
    EXPECT_EQ(HostRig::lineFrom(*late), byeLine());
    EXPECT_TRUE(HostRig::cutOff(*late));
    EXPECT_TRUE(test::processEventsUntil([&] { return hidden; }, 5000));
    EXPECT_FALSE(rig.host->isLinked());
    bool hiddenAgain = false;
    // With no link there is no goodbye to wait for, so the callback runs before hide() returns.
    rig.host->hide([&] { hiddenAgain = true; });
    EXPECT_TRUE(hiddenAgain) << "nothing to hide";

    std::optional<bool> second;
    rig.host->show(std::nullopt, false, [&](bool ok) { second = ok; });
    ASSERT_EQ(rig.started.size(), 2u);
    EXPECT_NE(rig.started[1].launch.token, rig.started[0].launch.token);
    EXPECT_EQ(rig.started[1].launch.port, rig.started[0].launch.port) << "one listening socket for the till's life";
    // A hello with the old token is cut off and neither completes nor fails the show() that is
    // waiting.
    auto stale = rig.display(helloLine(rig.started[0].launch.token));
    EXPECT_TRUE(HostRig::cutOff(*stale));
    EXPECT_FALSE(second.has_value());
    auto current = rig.display(helloLine(rig.started[1].launch.token));
    // The last state outlives the hide: the new display gets paying with 900 without another
    // send().
    EXPECT_EQ(HostRig::lineFrom(*current), stateLine(stateOf(DisplayPhase::paying, 900)));
    EXPECT_EQ(second, true);
    // The old start's time-out does not touch the new link.
    rig.scheduler->advance(std::chrono::milliseconds(40000));
    EXPECT_TRUE(rig.host->isLinked());
}

TEST(DesktopCustomerDisplayHost, AnythingButTheFirstValidHelloIsCutOff)
{
    HostRig rig;
    rig.host->show(std::nullopt, false, {});
    const QString token = rig.started.at(0).launch.token;
    // Each entry ends in a line feed, so it is judged as a complete first line. They cover another
    // protocol, the right token in the wrong message, a token in changed case, a missing token,
    // bytes that are not UTF-8 and an empty line.
    const QByteArray strangers[] = {
        "GET / HTTP/1.1\r\n",
        "{\"t\":\"state\",\"token\":\"" + token.toLatin1() + "\"}\n",
        "{\"t\":\"hello\",\"token\":\"" + token.toUpper().toLatin1() + "\"}\n",
        "{\"t\":\"hello\"}\n",
        "\xff\xfe\n",
        "\n",
    };
    for (const QByteArray& first : strangers) {
        SCOPED_TRACE(first.toStdString());
        auto socket = rig.display(first);
        EXPECT_TRUE(HostRig::cutOff(*socket));
    }
    EXPECT_FALSE(rig.host->isLinked());

    // The refused connections have not used up the token, so the proper hello still links.
    auto display = rig.display(helloLine(token));
    // Wait for the link before the second socket connects, or either of the two could win it.
    EXPECT_TRUE(test::processEventsUntil([&] { return rig.host->isLinked(); }, 5000));
    auto second = rig.display(helloLine(token));
    EXPECT_TRUE(HostRig::cutOff(*second)) << "one link at a time";
    rig.host->send(stateOf(DisplayPhase::selling, 1), {});
    EXPECT_EQ(HostRig::lineFrom(*display), stateLine(stateOf(DisplayPhase::selling, 1)));

    // Malformed UTF-8 from the display drops the link; the host is idle again.
    display->write("\xc3\x28\n");
    // 0xC3 opens a two-byte sequence and 0x28 cannot continue it. Readable lines after the hello
    // are ignored, but broken encoding ends the link.
    EXPECT_TRUE(HostRig::cutOff(*display));
    EXPECT_TRUE(test::processEventsUntil([&] { return !rig.host->isLinked(); }, 5000));
    // Nothing is checked afterwards: the call only has to return without a link.
    rig.host->send(stateOf(DisplayPhase::idle, 0), {});
}

TEST(DesktopCustomerDisplayHost, ADisplayThatGoesAwayLeavesTheHostIdle)
{
    HostRig rig;
    rig.host->show(std::nullopt, false, {});
    auto display = rig.display(helloLine(rig.started.at(0).launch.token));
    ASSERT_TRUE(test::processEventsUntil([&] { return rig.host->isLinked(); }, 5000));
    display->close();
    EXPECT_TRUE(test::processEventsUntil([&] { return !rig.host->isLinked(); }, 5000));
    // Writing to no display is fine; the next show starts a new one.
    rig.host->send(stateOf(DisplayPhase::selling, 5), {});
    rig.host->show(std::nullopt, false, {});
    // A second start proves the host counted itself neither linked nor starting, since in either
    // state show() would start nothing.
    EXPECT_EQ(rig.started.size(), 2u);
}

} // namespace
} // namespace desktop_customer_display_host_test
} // namespace tarlex::platform
