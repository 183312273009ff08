/*
 * Covers the checking half of the update service, from the address it asks to the state it
 * publishes. Tests set the manifest that the local peer answers with, start the service, run a
 * check and compare phase, issue, error and version. A loud check (silent false) may show a
 * failure to the user, while a silent one records only the error text. Time moves through fake
 * timers, but the answers arrive through the event loop, so tests wait for them by processing
 * events.
 */
#include "update_service_fixture.h"

#include <QUrlQuery>

namespace tarlex::update_test {
namespace update_check_test {
namespace {

// The base address keeps its port and path but loses its query and fragment, and its trailing
// slash is not doubled: /api/ becomes /api/v1/version.json. An empty build or device leaves its
// parameter out, as the missing build in the first address and the missing device in the second
// show. The blank in the version appears as such because toString() gives the readable form of the
// URL.
TEST(VersionCheckUri, PathAndQuery)
{
    const UpdateTarget target { DevicePlatform::macos, s("2.3.0 beta"), s(""), s("fp/1"), s("stable") };
    EXPECT_EQ(versionCheckUri(QUrl(s("https://cloud.example:8443/api/?x=1#f")), target).toString(),
        s("https://cloud.example:8443/api/v1/version.json?platform=macos&channel=stable&current=2.3.0 beta&device=fp/1"));
    const UpdateTarget withBuild { DevicePlatform::windows, s("1"), s("7"), s(""), s("stable") };
    EXPECT_EQ(versionCheckUri(QUrl(s("https://cloud.example")), withBuild).toString(),
        s("https://cloud.example/v1/version.json?platform=windows&channel=stable&current=1&build=7"));
}

TEST_F(UpdateServiceTest, AVerifiedOfferIsPublishedWithItsPackage)
{
    serveSigned(offer());
    start();
    checkAndWait(false);
    const UpdateState& state = service->state();
    EXPECT_EQ(state.phase, UpdatePhase::available) << state.toString().toStdString();
    EXPECT_EQ(state.currentVersion, s("2.3.0"));
    EXPECT_EQ(state.version, s("2.4.0"));
    EXPECT_EQ(state.notes, s("Faster till"));
    EXPECT_TRUE(state.important);
    EXPECT_TRUE(state.packageForPlatform);
    EXPECT_EQ(state.tier(), UpdateTier::important);
    // A fixed instant can be compared only because the service takes its time from the fixture and
    // not from the system clock.
    EXPECT_EQ(state.lastCheckedAt, QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC));
    ASSERT_EQ(savedContacts.size(), 1u);
    EXPECT_EQ(savedContacts[0].phoneE164, s("+9647501234567"));
    ASSERT_TRUE(service->pendingPackage());
    EXPECT_EQ(service->pendingPackage()->sha256, artifactSha());

    const std::vector<test::PeerRequest> asked = peer.requestsTo("/api/v1/version.json");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].headers.at("accept"), QByteArray("application/json"));
    EXPECT_EQ(QUrlQuery(QString::fromLatin1(asked[0].query())).queryItemValue(s("platform")), s("windows"));
    EXPECT_EQ(QUrlQuery(QString::fromLatin1(asked[0].query())).queryItemValue(s("build")), s("230"));
}

// Runs one check per row, each on a newly started service. Rows differ in what is served and
// whether the check is silent; the expected phase and issue follow from that.
TEST_F(UpdateServiceTest, OutcomesOfChecks)
{
    nlohmann::ordered_json unsignedOffer = offer();
    unsignedOffer["unsigned_reason"] = "Signierdienst aus";
    nlohmann::ordered_json otherApp = offer();
    otherApp["app_name"] = "tarlex-kds";
    // The offered 2.3.0 equals the running version while the minimum is 2.5. The device is too
    // old, yet there is nothing newer to install, so the phase is required without a package and
    // the tier stays none.
    nlohmann::ordered_json mandatoryNotNewer = offer("2.3.0");
    mandatoryNotNewer["min_required_version"] = "2.5";
    // Shares the key id with the expected signer but has a different key. The signature is
    // therefore present and fails its check, which gives "invalid" where a missing one gives
    // "unsigned".
    const test::ManifestSigner stranger(s("release-1"));

    struct Case {
        const char* name;
        std::function<void()> serveIt;
        bool silent;
        UpdatePhase phase;
        std::optional<UpdateIssue> issue;
        // Compared as a prefix, so details may follow it. A null pointer means that the row makes
        // no statement about the error.
        const char* errorStart;
    };
    // The first two rows serve the same 503. Loud, it ends as failed with an issue; silent, the
    // phase returns to idle without an issue, but the error text is kept in both.
    const std::vector<Case> cases {
        { "503, loud", [&] { serve(offer(), 503); }, false, UpdatePhase::failed, UpdateIssue::checkFailed, "HTTP 503" },
        { "503, silent", [&] { serve(offer(), 503); }, true, UpdatePhase::idle, std::nullopt, "HTTP 503" },
        { "not JSON", [&] { peer.route("GET", "/api/v1/version.json", test::PeerAnswer::json(200, "<html>")); }, false,
            UpdatePhase::failed, UpdateIssue::checkFailed, "kein Manifest" },
        { "unsigned offer", [&] { serve(unsignedOffer); }, false, UpdatePhase::failed, UpdateIssue::checkInvalid,
            "Manifest nicht vertrauenswürdig (unsigned): Signierdienst aus" },
        { "signed by a key of the same id that is not ours", [&] { serve(stranger.sign(offer())); }, false,
            UpdatePhase::failed, UpdateIssue::checkInvalid, "Manifest nicht vertrauenswürdig (invalid)" },
        { "unsigned without an offer",
            [&] {
                // Nothing is offered here, so the missing signature is no error and the result is
                // up to date.
                serve({ { "channel", "stable" } });
            },
            false, UpdatePhase::upToDate, std::nullopt, nullptr },
        { "verified, another app", [&] { serveSigned(otherApp); }, false, UpdatePhase::upToDate, std::nullopt,
            nullptr },
        { "verified, not newer", [&] { serveSigned(offer("2.3.0")); }, false, UpdatePhase::upToDate, std::nullopt,
            nullptr },
        { "mandatory but not newer", [&] { serveSigned(mandatoryNotNewer); }, false, UpdatePhase::required,
            std::nullopt, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.serveIt();
        start();
        checkAndWait(c.silent);
        const UpdateState state = service->state();
        EXPECT_EQ(state.phase, c.phase) << state.toString().toStdString();
        EXPECT_EQ(state.issue, c.issue);
        if (c.errorStart) {
            EXPECT_TRUE(state.error.value_or(QString()).startsWith(s(c.errorStart)))
                << state.error.value_or(QString()).toStdString();
        }
        if (c.phase == UpdatePhase::upToDate) {
            // The manifest's latest version, else the running one.
            EXPECT_EQ(state.version, s(std::string_view(c.name) == "verified, another app" ? "2.4.0" : "2.3.0"));
            EXPECT_EQ(state.tier(), UpdateTier::none);
        }
        if (c.phase == UpdatePhase::required) {
            EXPECT_FALSE(state.packageForPlatform);
            EXPECT_EQ(state.tier(), UpdateTier::none);
        }
        // A disposed service answers checks without doing them, so the next row depends on its own
        // start().
        service->dispose();
    }
}

// With an offer at hand a failed check does not move the phase to failed. The silent failure
// leaves just the error text, the loud one adds the issue, and the package stays ready to install
// after both.
TEST_F(UpdateServiceTest, AFailedCheckKeepsTheOffer)
{
    serveSigned(offer());
    start();
    checkAndWait(true);
    ASSERT_EQ(service->state().phase, UpdatePhase::available);
    serve(offer(), 503);
    checkAndWait(true);
    EXPECT_EQ(service->state().phase, UpdatePhase::available);
    EXPECT_EQ(service->state().issue, std::nullopt);
    EXPECT_EQ(service->state().error, s("HTTP 503"));
    checkAndWait(false);
    EXPECT_EQ(service->state().phase, UpdatePhase::available);
    EXPECT_EQ(service->state().issue, UpdateIssue::checkFailed);
    EXPECT_TRUE(service->pendingPackage());
}

TEST_F(UpdateServiceTest, ChecksJoinAndRepeatEverySixHours)
{
    serveSigned(offer());
    start();
    // Counts finished callbacks. Both callers must be told of the end although they share a single
    // request.
    int ended = 0;
    service->check(true, [&ended] { ++ended; });
    service->check(false, [&ended] { ++ended; });
    EXPECT_EQ(service->state().phase, UpdatePhase::checking) << "a loud call makes the silent one loud";
    ASSERT_TRUE(test::processEventsUntil([&ended] { return ended == 2; }));
    EXPECT_EQ(peer.requestsTo("/api/v1/version.json").size(), 1u);

    // Reaching the interval only starts the second request; its arrival at the peer still needs
    // the event loop.
    timers->advance(std::chrono::hours(6));
    ASSERT_TRUE(test::processEventsUntil([this] { return peer.requestsTo("/api/v1/version.json").size() == 2; }));

    service->dispose();
    // The number of states published so far. It must be unchanged after the late check and after
    // all pending events have run.
    const size_t published = states.size();
    bool done = false;
    service->check(false, [&done] { done = true; });
    // No events are processed before this line, so the callback must have run inside check()
    // itself.
    EXPECT_TRUE(done) << "after dispose a check ends at once";
    test::drainEvents();
    EXPECT_EQ(states.size(), published);
}

} // namespace
} // namespace update_check_test
} // namespace tarlex::update_test
