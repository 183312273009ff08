/*
 * Drives the demo registration service through its register, ping and forget requests against a
 * loopback HTTP peer, with a real temporary database and fake clocks. The service keeps its
 * progress in key-value rows, so tests prepare a state by writing rows, queue the peer's answer,
 * call run and wait for its callback. They then check both the request that went out and the rows
 * left behind. Those rows decide what the next run does: a pending registration comes before a
 * ping, and a stored forget request is sent outside demo mode too.
 */
#include "core/json_text.h"
#include "core/state/provider_container.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "services/demo/demo_register_service.h"
#include "support/event_loop.h"
#include "support/fake_clock.h"
#include "support/fake_monotonic_clock.h"
#include "support/http_peer.h"

#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace tarlex::services {
namespace demo_register_service_test {
namespace {

using json = nlohmann::ordered_json;
using test::PeerAnswer;

// In milliseconds, the unit of the stored ping time, so six hours are 21,600,000.
constexpr int64_t kHour = 60LL * 60 * 1000;

// A demo device over a real database, its service talking to a loopback peer, at a time
// the test sets.
class DemoRegisterTest : public ::testing::Test {
protected:
    // The container is declared after the directory and the clock because this initializer reads
    // both; it is also destroyed before them.
    DemoRegisterTest()
        : container({ databasePathProvider.overrideWithValue(dir.filePath(QStringLiteral("t.sqlite"))),
            appClockProvider.overrideWithValue(clock) })
    {
        kv().identity().appMode().set(QStringLiteral("demo"));
    }

    KvRepository& kv() { return *container.read(kvRepositoryProvider); }
    std::optional<QString> key(const char* name) { return kv().read(QString::fromLatin1(name)); }
    void set(const char* name, const std::optional<QString>& value) { kv().write(QString::fromLatin1(name), value); }
    std::shared_ptr<DemoRegisterService> service(bool appStoreRules = false)
    {
        // Each call makes a new service over the same database and peer, so what carries over
        // between runs is in the stored rows. The device facts are answered at once, and the
        // counters are read when the callback is called, not when the service is built.
        return std::make_shared<DemoRegisterService>(
            container.read(kvRepositoryProvider), std::make_shared<DemoApi>(peer.url(), network),
            [](std::function<void(const DemoDeviceFacts&)> done) {
                done({ .description = json { { "name", "Test device" } },
                    .appVersion = QStringLiteral("1.2.3"),
                    .osVersion = QStringLiteral("14.1") });
            },
            clock, appStoreRules, [this] { return counters; });
    }
    // One run to its end.
    void runOnce(DemoRegisterService& registration)
    {
        // The answer comes through the event loop, so events are processed until the callback has
        // set the flag. A failed ASSERT here leaves this helper only; the calling test goes on.
        bool done = false;
        registration.run([&done] { done = true; });
        ASSERT_TRUE(test::processEventsUntil([&] { return done; }));
    }
    int64_t now() const { return wall.nowMillis(); }
    // The JSON body of the request at `index`.
    json body(size_t index) const { return readJsonText(QString::fromUtf8(peer.requests().at(index).body)).value(); }
    QByteArray path(size_t index) const { return peer.requests().at(index).target; }
    // Leaves an identity with no registration pending, the state in which a run sends a ping. The
    // time of the last ping is not touched.
    void registered()
    {
        set("demo.id", QStringLiteral("d1"));
        set("demo.token", QStringLiteral("t1"));
        set("demo.registerPending", std::nullopt);
    }

    QTemporaryDir dir;
    FakeClock wall { QDateTime(QDate(2027, 5, 1), QTime(10, 0), Qt::UTC) };
    FakeMonotonicClock elapsed;
    std::shared_ptr<AppClock> clock = std::make_shared<AppClock>(wall, elapsed);
    std::shared_ptr<QNetworkAccessManager> network = std::make_shared<QNetworkAccessManager>();
    // What the demo's usage counts read when a ping goes out; the last is past the limit.
    DemoCounters counters { .sales = 3, .itemsAdded = 2, .itemsDeleted = 1, .customersAdded = 20'000'000 };
    test::HttpPeer peer;
    state::ProviderContainer container;
};

TEST_F(DemoRegisterTest, RegistersWithWhatTheVisitorGave)
{
    struct Case {
        const char* name;
        const char* contact;
        json expected;
    };
    // Without contact fields the contact object is left out, not sent empty. The name " Sara "
    // goes out trimmed, and the source and referral code sit beside the contact, not in it.
    // Comparing ordered_json also compares the order of the keys, so reordering them in the
    // service fails these cases.
    const Case cases[] = {
        { "nothing given", "{}",
            json {
                { "device", { { "name", "Test device" } } }, { "businessTypeKey", "PHARMACY" }, { "locale", "en" } } },
        { "a contact, a source with its note and a code",
            R"({"name":" Sara ","phone":"+9647701234567","phoneCountry":"IQ","sourceKey":"other","sourceNote":"fair","referralCode":"KX7P4Q"})",
            json { { "device", { { "name", "Test device" } } }, { "businessTypeKey", "PHARMACY" }, { "locale", "en" },
                { "contact", { { "name", "Sara" }, { "phone", "+9647701234567" }, { "phoneCountry", "IQ" } } },
                { "sourceKey", "other" }, { "sourceNote", "fair" }, { "referralCode", "KX7P4Q" } } },
        { "a note without the source other is not sent", R"({"sourceKey":"google","sourceNote":"fair"})",
            json { { "device", { { "name", "Test device" } } }, { "businessTypeKey", "PHARMACY" }, { "locale", "en" },
                { "sourceKey", "google" } } },
    };
    set("demo.businessType", QStringLiteral("PHARMACY"));
    set("locale", QStringLiteral("en"));
    set("demo.contactAsked", QStringLiteral("1"));
    // The peer keeps the requests of earlier rounds, so this is both the number seen so far and
    // the index of the round's own request.
    size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set("demo.contact", QString::fromUtf8(c.contact));
        set("demo.registerPending", QStringLiteral("1"));
        peer.answer(PeerAnswer::json(200, R"({"ok":true,"demoId":"d1","token":"t1","referral":"ok"})"));
        // From the second round on an id and token are already stored, yet a registration goes
        // out: the pending flag takes precedence over an existing identity.
        runOnce(*service());
        ASSERT_EQ(peer.requests().size(), sent + 1);
        EXPECT_EQ(path(sent), QByteArrayLiteral("/api/v1/demo/register"));
        EXPECT_EQ(body(sent), c.expected);
        ++sent;
        EXPECT_EQ(key("demo.id"), QStringLiteral("d1"));
        EXPECT_EQ(key("demo.token"), QStringLiteral("t1"));
        EXPECT_FALSE(key("demo.registerPending"));
        // A registration also stamps the ping time, so the first ping falls due six hours after
        // it. That is also why the run sends one request and not two.
        EXPECT_EQ(key("demo.lastPingAt"), QString::number(now()));
    }
}

// Until the contact step was answered nothing goes out, unless the app-store rules let an
// empty contact through.
TEST_F(DemoRegisterTest, WaitsForTheContactStep)
{
    struct Case {
        const char* name;
        bool rules;
        const char* contact;
        bool sent;
    };
    // The rules excuse a missing contact step only while the contact is empty: with a name stored,
    // the registration waits as on the desktop.
    for (const Case& c : { Case { "desktop", false, "{}", false }, Case { "rules, empty contact", true, "{}", true },
             Case { "rules, a contact given", true, R"({"name":"Sara"})", false } }) {
        SCOPED_TRACE(c.name);
        peer.answer(PeerAnswer::json(200, R"({"ok":true,"demoId":"d1","token":"t1"})"));
        const size_t before = peer.requests().size();
        set("demo.contactAsked", std::nullopt);
        set("demo.contact", QString::fromLatin1(c.contact));
        set("demo.token", std::nullopt);
        runOnce(*service(c.rules));
        EXPECT_EQ(peer.requests().size(), before + (c.sent ? 1 : 0));
        // The test does not set the pending flag before the first case, so a run without a token
        // sets it itself. A registration that had to wait therefore stays on record, while a sent
        // one clears the flag.
        EXPECT_EQ(key("demo.registerPending"), c.sent ? std::nullopt : std::optional(QStringLiteral("1")));
    }
}

TEST_F(DemoRegisterTest, AFailedRegistrationIsTriedAgainAndARejectedContactAskedAgain)
{
    struct Case {
        const char* name;
        PeerAnswer answer;
        bool asked;
    };
    // Only a validation error about the contact removes the mark that the step was answered, so
    // the visitor is asked again. The path " contact.email " has spaces around it and still
    // counts. The other failures keep the mark, so a later run can retry without asking.
    const Case cases[] = {
        { "server error", PeerAnswer::json(500, "{}"), true },
        { "rate limited", PeerAnswer::json(429, "{}"), true },
        { "no answer", PeerAnswer { .kind = PeerAnswer::Kind::close }, true },
        { "a field outside the contact",
            PeerAnswer::json(400, R"({"error":"validation","details":[{"path":"locale","message":"x"}]})"), true },
        { "the contact's e-mail",
            PeerAnswer::json(400, R"({"error":"validation","details":[{"path":" contact.email ","message":"x"}]})"),
            false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set("demo.contactAsked", QStringLiteral("1"));
        set("demo.contact", QStringLiteral(R"({"name":"Sara"})"));
        set("demo.registerPending", QStringLiteral("1"));
        peer.answer(c.answer);
        runOnce(*service());
        // Whatever the failure, the registration stays pending and the contact is kept, so the
        // entered data is not lost when the step is shown again.
        EXPECT_EQ(key("demo.registerPending"), QStringLiteral("1"));
        EXPECT_FALSE(key("demo.token"));
        EXPECT_EQ(key("demo.contactAsked").has_value(), c.asked);
        EXPECT_EQ(key("demo.contact"), QStringLiteral(R"({"name":"Sara"})"));
    }
}

TEST_F(DemoRegisterTest, AnUnknownReferralDropsTheCodeAndLeadsToOneNotice)
{
    set("demo.contactAsked", QStringLiteral("1"));
    set("demo.registerPending", QStringLiteral("1"));
    set("demo.contact", QStringLiteral(R"({"name":"Sara","referralCode":"KX7P4Q"})"));
    peer.answer(PeerAnswer::json(200, R"({"ok":true,"demoId":"d1","token":"t1","referral":"unknown"})"));
    // Held in a variable because the notice is taken from the service that made the run.
    const auto registration = service();
    runOnce(*registration);
    // The stored contact loses just the rejected code; the name stays.
    EXPECT_EQ(key("demo.contact"), QStringLiteral(R"({"name":"Sara"})"));
    EXPECT_TRUE(registration->takeReferralUnknownNotice());
    // Taking the notice uses it up, so a caller that asks twice shows it once.
    EXPECT_FALSE(registration->takeReferralUnknownNotice()) << "once";
}

TEST_F(DemoRegisterTest, PingsOnlyWhenSixHoursHavePassed)
{
    struct Case {
        const char* name;
        std::optional<int64_t> sinceLast; // none: never pinged
        bool sent;
    };
    // The limit is inclusive: 21,540,000 ms is too early and 21,600,000 ms is enough. A time one
    // hour ahead gives an age of minus one hour. Waiting for that to reach six hours would silence
    // the pings for seven, so it counts as due.
    const Case cases[] = {
        { "5 h 59 min ago", 6 * kHour - 60'000, false },
        { "6 h ago", 6 * kHour, true },
        { "ahead of now (clock set back)", -kHour, true },
        { "never", std::nullopt, true },
    };
    registered();
    set("demo.businessType", QStringLiteral("CAFE"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set("demo.lastPingAt", c.sinceLast ? std::optional(QString::number(now() - *c.sinceLast)) : std::nullopt);
        const size_t before = peer.requests().size();
        peer.answer(PeerAnswer::json(200, R"({"ok":true})"));
        runOnce(*service());
        ASSERT_EQ(peer.requests().size(), before + (c.sent ? 1 : 0));
        // No request was added in this case, so the index used below would not exist.
        if (!c.sent)
            continue;
        EXPECT_EQ(path(before), QByteArrayLiteral("/api/v1/demo/ping"));
        // The counter of 20,000,000 customers goes out as 10,000,000, while the smaller ones pass
        // unchanged.
        EXPECT_EQ(body(before),
            (json { { "demoId", "d1" }, { "token", "t1" }, { "appVersion", "1.2.3" }, { "osVersion", "14.1" },
                { "businessTypeKey", "CAFE" },
                { "counters",
                    { { "sales", 3 }, { "itemsAdded", 2 }, { "itemsDeleted", 1 },
                        { "customersAdded", 10'000'000 } } } }));
        EXPECT_EQ(key("demo.lastPingAt"), QString::number(now()));
    }
}

TEST_F(DemoRegisterTest, ADemoTheServiceForgotIsRegisteredAgainAtOnce)
{
    // No ping time is stored, so the run begins with a ping, which gets the 401. The contact step
    // is marked as answered, since otherwise the new registration would wait for it.
    registered();
    set("demo.contactAsked", QStringLiteral("1"));
    peer.answers({ PeerAnswer::json(401, R"({"error":"demo_unknown"})"),
        PeerAnswer::json(200, R"({"ok":true,"demoId":"d2","token":"t2","referral":"none"})") });
    // A single run covers both requests, so the rejected ping leads straight to a registration and
    // its new token replaces t1.
    runOnce(*service());
    ASSERT_EQ(peer.requests().size(), 2u);
    EXPECT_EQ(path(0), QByteArrayLiteral("/api/v1/demo/ping"));
    EXPECT_EQ(path(1), QByteArrayLiteral("/api/v1/demo/register"));
    EXPECT_EQ(key("demo.token"), QStringLiteral("t2"));
}

// Forgetting drops the identity at once; the request to the service is repeated, also outside
// demo mode, until the service took it or will never take it.
TEST_F(DemoRegisterTest, ForgetIsSentUntilTheServiceSettlesIt)
{
    struct Case {
        const char* name;
        PeerAnswer answer;
        bool kept;
    };
    // An answer of 200, 401 or 400 settles the request, as repeating it would change nothing. A
    // 503 or a dropped connection says nothing final, so the request is kept for another run.
    const Case cases[] = {
        { "accepted", PeerAnswer::json(200, R"({"ok":true})"), false },
        { "unknown demo", PeerAnswer::json(401, R"({"error":"demo_unknown"})"), false },
        { "refused for good", PeerAnswer::json(400, R"({"error":"validation"})"), false },
        { "server error", PeerAnswer::json(503, "{}"), true },
        { "no answer", PeerAnswer { .kind = PeerAnswer::Kind::close }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kv().identity().appMode().set(QStringLiteral("demo"));
        registered();
        set("demo.contact", QStringLiteral(R"({"name":"Sara"})"));
        set("demo.lastPingAt", QString::number(now()));
        const auto registration = service();
        // Demo mode ends before the request is made, so the sending below does not depend on still
        // being in it.
        kv().identity().appMode().set(std::nullopt);
        const size_t before = peer.requests().size();
        peer.answer(c.answer);
        bool done = false;
        registration->forget();
        registration->run([&done] { done = true; });
        // Checked before any events are processed: the identity must be gone when forget returns,
        // not when the service answers.
        for (const char* gone : { "demo.contact", "demo.id", "demo.token", "demo.registerPending", "demo.lastPingAt" })
            EXPECT_FALSE(key(gone)) << gone;
        ASSERT_TRUE(test::processEventsUntil([&] { return done; }));
        // Qt sends a request once more by itself when a reused connection closes unanswered.
        const size_t sent = peer.requests().size() - before;
        const bool closed = c.answer.kind == PeerAnswer::Kind::close;
        ASSERT_TRUE(sent == 1 || (closed && sent == 2)) << sent << " requests: one run, joined by the second call";
        EXPECT_EQ(path(before), QByteArrayLiteral("/api/v1/demo/forget"));
        // The id and token are still sent although their own rows are gone, so forget has to save
        // them before it deletes those rows.
        EXPECT_EQ(body(before), (json { { "demoId", "d1" }, { "token", "t1" } }));
        EXPECT_EQ(key("demo.forgetPending").has_value(), c.kept);
        set("demo.forgetPending", std::nullopt);
    }
}

TEST_F(DemoRegisterTest, AnUnreadableForgetRequestIsDropped)
{
    // With no mode stored there is nothing to register, so an empty request list depends on the
    // forget request alone.
    kv().identity().appMode().set(std::nullopt);
    set("demo.forgetPending", QStringLiteral("[not json"));
    runOnce(*service());
    EXPECT_TRUE(peer.requests().empty());
    // Text that cannot be parsed holds no id or token to send; kept, it would fail in the same way
    // on each later run.
    EXPECT_FALSE(key("demo.forgetPending"));
}

TEST(DemoContactStep, RejectedWhenADetailPathBeginsWithContact)
{
    struct Case {
        const char* name;
        std::vector<DemoApiDetail> details;
        bool rejected;
    };
    // Spaces around the path are ignored, and the first segment must be exactly "contact":
    // "contacts.name" shares the letters but is another field. One match anywhere in the list is
    // enough.
    const Case cases[] = {
        { "none", {}, false },
        { "contact.phone", { { .message = QStringLiteral("x"), .path = QStringLiteral("contact.phone") } }, true },
        { "contact alone", { { .path = QStringLiteral(" contact ") } }, true },
        { "contacts is another field", { { .path = QStringLiteral("contacts.name") } }, false },
        { "later in the list", { { .path = QStringLiteral("locale") }, { .path = QStringLiteral("contact.name") } },
            true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(demoContactStepRejected(c.details), c.rejected);
    }
}

} // namespace
} // namespace demo_register_service_test
} // namespace tarlex::services
