/*
 * Tests the customer display in two ways: the choice of screen and the window set-up run inside
 * the test, while linking runs against the real program started as a child process. The host puts
 * a launch value into the child's environment, the child connects back with it, and show and hide
 * report through callbacks. The tests judge the outcome by those callbacks, by the text the child
 * writes and by its exit code. Callbacks and process events need a running event loop, so the
 * waits for them go through processEventsUntil.
 */
#include "core/pos/customer_display.h"
#include "host/customer_display_process.h"
#include "platform/customer_display/customer_display_link.h"
#include "platform/customer_display/desktop_customer_display_host.h"
#include "platform/customer_display/desktop_screens.h"

#include "support/event_loop.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace tarlex::host {
namespace customer_display_process_test {
namespace {

using platform::CustomerDisplayLaunch;
using platform::PlatformScreen;
using platform::ScreenListing;

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

TEST(CustomerDisplayProcess, TheWindowGoesToTheNamedOrFirstSecondaryScreen)
{
    ScreenListing two;
    // The last screen has a size but no rectangle. Naming it therefore yields bounds at the origin
    // built from that size, 0,0 1024x768, in the cases below.
    two.screens = { { s("eDP-1"), s("Built-in"), QSizeF(1920, 1080), QRect(0, 0, 1920, 1050) },
        { s("HDMI-1"), std::nullopt, QSizeF(1280, 800), QRect(1920, 0, 1280, 800) },
        { s("DP:2"), std::nullopt, QSizeF(1024, 768), std::nullopt } };
    two.primaryId = s("eDP-1");
    ScreenListing one;
    one.screens = { two.screens[0] };
    one.primaryId = s("eDP-1");
    struct Case {
        const char* name;
        const ScreenListing* listing;
        std::optional<QString> screen;
        std::optional<QRect> bounds;
    };
    // A name that matches is honoured even for the primary screen. A name that matches nothing
    // falls back to the first screen that is not primary, here HDMI-1 at x 1920. With one screen
    // there are no bounds at all, whatever is named.
    const Case cases[] = {
        { "automatic", &two, std::nullopt, QRect(1920, 0, 1280, 800) },
        { "named", &two, s("DP:2"), QRect(0, 0, 1024, 768) },
        { "named but gone", &two, s("VGA-1"), QRect(1920, 0, 1280, 800) },
        { "the primary screen named", &two, s("eDP-1"), QRect(0, 0, 1920, 1050) },
        { "one screen only", &one, std::nullopt, std::nullopt },
        { "one screen, another named", &one, s("HDMI-1"), std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(displayWindowBounds(*c.listing, c.screen), c.bounds);
    }
    QWidget window;
    // False means no screen was found for the window, yet the size and title checked next must
    // have been set all the same.
    EXPECT_FALSE(prepareWindow(window, { 1, QString(32, u'a'), 0, std::nullopt, true }))
        << "the offscreen platform has a single screen";
    EXPECT_EQ(window.size(), QSize(1024, 640));
    EXPECT_EQ(window.windowTitle(), s("Tarlex · Display"));
}

// The program started as the display, its exit code and what it wrote.
struct DisplayProcess {
    explicit DisplayProcess(const QString& launch)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(s("QT_QPA_PLATFORM"), s("offscreen"));
        env.insert(s("QT_LOGGING_RULES"), s("tarlex.customerdisplay.debug=true"));
        env.insert(QString::fromLatin1(platform::kCustomerDisplayVariable), launch);
        process.setProcessEnvironment(env);
        // Qt's log normally goes to standard error. Merging the channels lets readAll() return it
        // together with standard output.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QString::fromUtf8(TARLEX_PROGRAM), {});
        // A constructor cannot hold a fatal gtest assertion, so a failed start is recorded and the
        // test runs on.
        EXPECT_TRUE(process.waitForStarted(10000));
    }
    ~DisplayProcess()
    {
        // Reached with a live child when a test stops early; the child must not outlive the test.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    bool said(const QString& text)
    {
        return test::processEventsUntil(
            [&] {
                // Output is gathered and decoded as a whole on each pass, so a line or a UTF-8
                // character split over two reads is still found. Text from before the call counts
                // too.
                output += process.readAll();
                return QString::fromUtf8(output).contains(text);
            },
            20000);
    }
    bool ended()
    {
        return test::processEventsUntil([&] { return process.state() == QProcess::NotRunning; }, 20000);
    }
    QProcess process;
    QByteArray output;
};

// The total is passed through and not summed from the lines. The callers' 3000 agrees with the one
// line: 2 times 1500.
DisplayState stateOf(DisplayPhase phase, int64_t total)
{
    DisplayStateContent content;
    if (phase == DisplayPhase::selling)
        content.lines = { { s("l1"), s("Tea"), s("2"), 1500, 3000 } };
    content.totalMinor = total;
    return buildDisplayState(s("IQD"), s("en"), DisplayMode::prices, phase, s("Nord Market"), content);
}

TEST(CustomerDisplayProcess, TheProgramLinksShowsTheSaleAndEndsOnBye)
{
    // The host starts the display as the till does, with a process the test can watch.
    std::unique_ptr<DisplayProcess> display;
    std::vector<QString> launches;
    platform::DesktopDisplayConfig config;
    config.executable = QString::fromUtf8(TARLEX_PROGRAM);
    // The program path and arguments are ignored because DisplayProcess supplies its own; just the
    // launch value is taken over. The lambda refers to launches and display, which are declared
    // before the host and so outlive it.
    config.start = [&](const QString&, const QStringList&, const QHash<QString, QString>& env) {
        launches.push_back(env.value(QString::fromLatin1(platform::kCustomerDisplayVariable)));
        display = std::make_unique<DisplayProcess>(launches.back());
        return true;
    };
    config.screens = [] { return ScreenListing {}; };
    platform::DesktopCustomerDisplayHost host(config);

    // An earlier display, hidden again: the host has replaced its token since.
    std::optional<bool> first;
    host.show(std::nullopt, true, [&](bool ok) { first = ok; });
    // No events have run yet, so this also requires show() to call the starter directly; only its
    // result comes later.
    ASSERT_EQ(launches.size(), 1u);
    ASSERT_TRUE(test::processEventsUntil([&] { return first.has_value(); }, 30000));
    EXPECT_EQ(first, true);
    host.hide({});
    EXPECT_TRUE(display->ended());
    EXPECT_EQ(display->process.exitCode(), 0);
    const QString stale = launches.front();

    // No display is linked at this moment. The host has to keep the state and deliver it once the
    // second display has connected, which the check for "selling 3000" proves.
    host.send(stateOf(DisplayPhase::selling, 3000), {});
    std::optional<bool> shown;
    host.show(std::nullopt, true, [&](bool ok) { shown = ok; });
    ASSERT_EQ(launches.size(), 2u);
    ASSERT_TRUE(test::processEventsUntil([&] { return shown.has_value(); }, 30000));
    EXPECT_EQ(shown, true) << "hello on loopback";
    EXPECT_TRUE(display->said(s("Kundenanzeige: Zustand selling 3000"))) << display->output.toStdString();

    // A second display with the earlier token is cut off and ends; the first link stays.
    DisplayProcess intruder(stale);
    EXPECT_TRUE(intruder.ended()) << intruder.output.toStdString();
    EXPECT_EQ(intruder.process.exitCode(), 0);
    EXPECT_TRUE(host.isLinked());

    host.send(stateOf(DisplayPhase::thanks, 3000), {});
    EXPECT_TRUE(display->said(s("Kundenanzeige: Zustand thanks 3000"))) << display->output.toStdString();
    bool hidden = false;
    // The callback may already run while ended() processes events, so the last check can succeed
    // at once.
    host.hide([&] { hidden = true; });
    EXPECT_TRUE(display->ended());
    EXPECT_EQ(display->process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(display->process.exitCode(), 0);
    EXPECT_TRUE(test::processEventsUntil([&] { return hidden; }, 5000));
}

TEST(CustomerDisplayProcess, ABadLaunchValueEndsAtOnceAndTheRealStarterLinks)
{
    // Ending on an unusable launch value gives exit code 0, the same as an ordinary end after
    // hide().
    DisplayProcess bad(s("80:NOTATOKEN:0::0"));
    EXPECT_TRUE(bad.ended());
    EXPECT_EQ(bad.process.exitCode(), 0);
    EXPECT_FALSE(QString::fromUtf8(bad.output).contains(s("bereit")));

    // The detached start of the program itself, as the till runs it.
    platform::DesktopDisplayConfig config;
    config.executable = QString::fromUtf8(TARLEX_PROGRAM);
    // The environment is taken by value so that the platform can be added before the start. The
    // test has no handle on a detached process and follows it through the host's callbacks alone.
    config.start = [](const QString& exe, const QStringList& args, QHash<QString, QString> env) {
        env.insert(s("QT_QPA_PLATFORM"), s("offscreen"));
        return platform::startDetachedProcess(exe, args, env);
    };
    platform::DesktopCustomerDisplayHost host(config);
    std::optional<bool> shown;
    host.show(std::nullopt, true, [&](bool ok) { shown = ok; });
    ASSERT_TRUE(test::processEventsUntil([&] { return shown.has_value(); }, 30000));
    EXPECT_EQ(shown, true);
    bool hidden = false;
    host.hide([&] { hidden = true; });
    EXPECT_TRUE(test::processEventsUntil([&] { return hidden; }, 5000));
}

} // namespace
} // namespace customer_display_process_test
} // namespace tarlex::host
