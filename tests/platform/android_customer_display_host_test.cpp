/*
 * Runs AndroidCustomerDisplayHost against a scripted channel and a clock set by hand, so no
 * Android side and no waiting are needed. A test first queues the replies, then calls the host,
 * then looks at the recorded calls and at showing() and wanted(). The channel answers before
 * invoke returns, so a whole chain of frame, new show and second frame has ended when send comes
 * back.
 */
#include "core/pos/customer_display.h"
#include "platform/customer_display/android_customer_display_host.h"
#include "platform/customer_display/display_method_channel.h"

#include <gtest/gtest.h>

#include <QVariantList>
#include <QVariantMap>

#include <deque>

namespace tarlex::platform {
namespace android_customer_display_host_test {
namespace {

using Outcome = DisplayChannelReply::Outcome;

// The platform side, scripted: each method answers with the next reply queued for it (an
// empty answer when none is queued), and every call is recorded.
class ScriptedChannel final : public DisplayMethodChannel {
public:
    struct Call {
        QString method;
        QVariant argument;
    };
    void invoke(const QString& method, const QVariant& argument, std::function<void(DisplayChannelReply)> done) override
    {
        calls.push_back({ method, argument });
        DisplayChannelReply reply;
        // The reply is copied out and removed before done runs, because done may lead the host to
        // invoke the same method again. A repeated frame must then meet the next reply in the
        // queue, not the one just used.
        if (auto it = replies.find(method); it != replies.end() && !it->second.empty()) {
            reply = it->second.front();
            it->second.pop_front();
        }
        // A caller that does not care about the answer may pass an empty function.
        if (done)
            done(reply);
    }
    // Replies are kept per method, first in, first out. The order between a "show" and a "frame"
    // queued here does not matter, only the order within each.
    void queue(const QString& method, DisplayChannelReply reply) { replies[method].push_back(std::move(reply)); }
    int count(const QString& method) const
    {
        return static_cast<int>(
            std::count_if(calls.begin(), calls.end(), [&](const Call& c) { return c.method == method; }));
    }

    std::vector<Call> calls;
    std::map<QString, std::deque<DisplayChannelReply>> replies;
};

DisplayChannelReply answer(QVariant value)
{
    return { Outcome::answered, std::move(value) };
}

// Gives the same state on each call, so a test can build it again to compare its JSON with what
// was sent.
DisplayState sample()
{
    return buildDisplayState(QStringLiteral("IQD"), QStringLiteral("ar"), DisplayMode::prices, DisplayPhase::selling,
        QStringLiteral("Shop"), { .totalMinor = 100 });
}

// The host's clock reads now through this, so a Rig must stay where it was built: the clock of a
// copy would still read the first one. host comes last because its initialiser uses channel. Time
// moves only when a test adds to now.
struct Rig {
    std::shared_ptr<ScriptedChannel> channel = std::make_shared<ScriptedChannel>();
    std::chrono::milliseconds now { 100000 };
    AndroidCustomerDisplayHost host { channel, [this] { return now; } };
};

TEST(AndroidCustomerDisplayHost, ShowsOnTheAskedDisplayAndReportsWhatThePlatformSays)
{
    struct Case {
        const char* name;
        std::optional<QString> screen;
        // Empty means that nothing is queued, so the channel answers with its default reply.
        std::optional<DisplayChannelReply> reply;
        bool expected;
    };
    const Case cases[] = {
        { "shown on auto", std::nullopt, answer(true), true },
        { "shown on an id", QStringLiteral("7"), answer(true), true },
        { "refused", std::nullopt, answer(false), false },
        { "no answer", std::nullopt, std::nullopt, false },
        { "not a boolean", std::nullopt, answer(QStringLiteral("yes")), false },
        { "platform error", std::nullopt, DisplayChannelReply { Outcome::platformError, {} }, false },
        { "no platform side", std::nullopt, DisplayChannelReply { Outcome::missing, {} }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        if (c.reply)
            rig.channel->queue(QStringLiteral("show"), *c.reply);
        // Starts empty, so a callback that never ran differs from one that reported false.
        std::optional<bool> shown;
        rig.host.show(c.screen, true, [&](bool ok) { shown = ok; });
        EXPECT_EQ(shown, c.expected);
        EXPECT_EQ(rig.host.showing(), c.expected);
        // A failed show still counts as wanted, whatever the reason. Only showing() follows the
        // platform's answer.
        EXPECT_TRUE(rig.host.wanted());
        // One call per case also shows that a failed show is not repeated by itself. It must hold
        // before calls[0] is read.
        ASSERT_EQ(rig.channel->calls.size(), 1u);
        EXPECT_EQ(rig.channel->calls[0].argument.toMap().value(QStringLiteral("display")).toString(),
            c.screen.value_or(QStringLiteral("auto")));
    }
}

TEST(AndroidCustomerDisplayHost, ALostPresentationIsReshownAtMostEveryFiveSeconds)
{
    Rig rig;
    rig.channel->queue(QStringLiteral("show"), answer(true));
    rig.host.show(QStringLiteral("2"), false, {});
    // The customer screen was switched off: the frame does not arrive, the host shows again.
    rig.channel->queue(QStringLiteral("frame"), answer(false));
    rig.channel->queue(QStringLiteral("show"), answer(true));
    rig.channel->queue(QStringLiteral("frame"), answer(true));
    bool sent = false;
    rig.host.send(sample(), [&] { sent = true; });
    EXPECT_TRUE(sent);
    // One show from the test and one after the refused frame. The second comes at the same clock
    // time as the first, so the five seconds do not start with the test's own show.
    EXPECT_EQ(rig.channel->count(QStringLiteral("show")), 2);
    EXPECT_EQ(rig.channel->count(QStringLiteral("frame")), 2);
    EXPECT_EQ(rig.channel->calls.back().argument.toMap().value(QStringLiteral("json")).toString(),
        QString::fromStdString(sample().toJsonText()));
    // The calls are show, frame, show, frame, so index 2 is the repeated show. It must ask for
    // display "2" again, which the host kept from the first request.
    EXPECT_EQ(rig.channel->calls[2].argument.toMap().value(QStringLiteral("display")).toString(), QStringLiteral("2"));

    // Failing again within five seconds: no new show.
    rig.now += std::chrono::milliseconds(4999);
    rig.channel->queue(QStringLiteral("frame"), answer(false));
    rig.host.send(sample(), {});
    EXPECT_EQ(rig.channel->count(QStringLiteral("show")), 2);
    // The show was repeated at 100000 ms. At 104999 a further one is held back, at 105000 it is
    // allowed: the limit itself counts as passed.
    rig.now += std::chrono::milliseconds(1);
    rig.channel->queue(QStringLiteral("frame"), answer(false));
    rig.channel->queue(QStringLiteral("show"), answer(false));
    rig.host.send(sample(), {});
    EXPECT_EQ(rig.channel->count(QStringLiteral("show")), 3);
    EXPECT_EQ(rig.channel->count(QStringLiteral("frame")), 4) << "no second frame after a failed show";

    // After hide nothing is shown again.
    rig.host.hide({});
    EXPECT_FALSE(rig.host.wanted());
    // Moves well past the five seconds, so that only the hide can be what keeps the host from
    // showing again.
    rig.now += std::chrono::milliseconds(60000);
    rig.host.send(sample(), {});
    EXPECT_EQ(rig.channel->count(QStringLiteral("show")), 3);
}

TEST(AndroidCustomerDisplayHost, AMissingPlatformSideStopsTheTriesAndAPlatformErrorKeepsTheState)
{
    Rig rig;
    rig.channel->queue(QStringLiteral("show"), answer(true));
    rig.host.show(std::nullopt, false, {});
    // Unlike an answer of false, an error does not say that the presentation is gone, so it leads
    // to no new show.
    rig.channel->queue(QStringLiteral("frame"), DisplayChannelReply { Outcome::platformError, {} });
    rig.host.send(sample(), {});
    EXPECT_TRUE(rig.host.showing()) << "an error keeps what was known";
    EXPECT_EQ(rig.channel->count(QStringLiteral("show")), 1);

    // A missing platform side during a frame clears wanted() as well, and so the send a minute
    // later does not try another show.
    rig.channel->queue(QStringLiteral("frame"), DisplayChannelReply { Outcome::missing, {} });
    rig.host.send(sample(), {});
    EXPECT_FALSE(rig.host.showing());
    EXPECT_FALSE(rig.host.wanted());
    rig.now += std::chrono::milliseconds(60000);
    rig.host.send(sample(), {});
    EXPECT_EQ(rig.channel->count(QStringLiteral("show")), 1);

    // Hide ignores whatever the platform answers.
    rig.channel->queue(QStringLiteral("hide"), DisplayChannelReply { Outcome::platformError, {} });
    bool hidden = false;
    // The callback must run although nothing is wanted any more and the platform reports an error.
    rig.host.hide([&] { hidden = true; });
    EXPECT_TRUE(hidden);
}

TEST(AndroidCustomerDisplayHost, ListsTheDisplaysThePlatformReports)
{
    Rig rig;
    // Five entries give three screens. The one without an id and the one that is no map are
    // dropped. The number 3 becomes the id "3", and a missing or blank name becomes "Display "
    // plus the id. A missing width is 0, and so is 12.5, which is no whole number; an int and a
    // qlonglong are both taken.
    const QVariantList displays {
        QVariantMap { { QStringLiteral("id"), 3 } },
        QVariantMap { { QStringLiteral("id"), QStringLiteral("HDMI") },
            { QStringLiteral("name"), QStringLiteral("Sunmi D2") }, { QStringLiteral("width"), 1920 },
            { QStringLiteral("height"), qlonglong(1080) } },
        QVariantMap { { QStringLiteral("name"), QStringLiteral("no id") } },
        QVariantMap { { QStringLiteral("id"), 5 }, { QStringLiteral("name"), QStringLiteral("  ") },
            { QStringLiteral("width"), 12.5 } },
        QVariant(QStringLiteral("not a map")),
    };
    rig.channel->queue(QStringLiteral("displays"), answer(displays));
    std::vector<DisplayScreen> listed;
    rig.host.screens([&](std::vector<DisplayScreen> list) { listed = std::move(list); });
    const std::vector<DisplayScreen> expected {
        { QStringLiteral("3"), QStringLiteral("Display 3"), 0, 0 },
        { QStringLiteral("HDMI"), QStringLiteral("Sunmi D2"), 1920, 1080 },
        { QStringLiteral("5"), QStringLiteral("Display 5"), 0, 0 },
    };
    EXPECT_EQ(listed, expected);

    for (const DisplayChannelReply& reply :
        { DisplayChannelReply { Outcome::missing, {} }, DisplayChannelReply { Outcome::platformError, {} },
            answer(QVariant()), answer(QStringLiteral("nonsense")) }) {
        rig.channel->queue(QStringLiteral("displays"), reply);
        // Filled with one entry first, so an empty list afterwards proves that the callback ran
        // and delivered it.
        listed = { DisplayScreen {} };
        rig.host.screens([&](std::vector<DisplayScreen> list) { listed = std::move(list); });
        EXPECT_TRUE(listed.empty());
    }
}

} // namespace
} // namespace android_customer_display_host_test
} // namespace tarlex::platform
