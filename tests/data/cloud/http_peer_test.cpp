/*
 * Sends real requests through the program's HTTP code to a test peer and checks both ends: the
 * answer the caller gets and the requests the peer logged. Each test sets up routes or queued
 * answers, sends through one helper that runs the event loop until the callback fires, then
 * compares status, body, headers or outcome. Together the tests cover the choice of answer, time
 * limits, byte ranges with entity tags, and trust in a TLS certificate.
 */
#include "data/cloud/http_exchange.h"
#include "support/event_loop.h"
#include "support/http_peer.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

namespace http_peer_test {

using namespace tarlex;
using std::chrono::milliseconds;
using test::HttpPeer;
using test::PeerAnswer;

namespace {

// One exchange through the program's own HTTP path.
HttpAnswer exchange(const QUrl& url, std::vector<std::pair<QByteArray, QByteArray>> headers = {},
    milliseconds timeout = milliseconds(5000))
{
    std::optional<HttpAnswer> answer;
    HttpRequest request;
    request.url = url;
    request.headers = std::move(headers);
    // One number limits both phases, so a case catches a delay before the headers and a stall
    // within the body alike.
    request.headerTimeout = timeout;
    request.bodyTimeout = timeout;
    sendHttp(std::make_shared<QNetworkAccessManager>(), std::move(request), [&](const HttpAnswer& a) { answer = a; });
    EXPECT_TRUE(test::processEventsUntil([&] { return answer.has_value(); }));
    // When the wait fails, the check above has recorded it; a default answer lets the caller's own
    // checks run on instead of reading an empty optional.
    return answer.value_or(HttpAnswer {});
}

TEST(HttpPeer, RoutesAnswerBeforeTheQueueAndTheLogKeepsPathAndQuery)
{
    HttpPeer peer;
    peer.route(
        "GET", "/api/v1/device/account", PeerAnswer::fixture(200, QStringLiteral("data/fixtures/cloud/account.json")));
    // If the queue were asked first, the account request would take the 404 and each later status
    // would be off by one.
    peer.answers({ PeerAnswer::json(404, "{}"), PeerAnswer::json(500, "{}") });

    const HttpAnswer routed = exchange(peer.url(QStringLiteral("/api/v1/device/account?actorUserId=u1")));
    EXPECT_EQ(routed.status, 200);
    EXPECT_TRUE(routed.body.contains("\"account\""));
    EXPECT_EQ(exchange(peer.url(QStringLiteral("/other"))).status, 404);
    EXPECT_EQ(exchange(peer.url(QStringLiteral("/other"))).status, 500);
    EXPECT_EQ(exchange(peer.url(QStringLiteral("/other"))).status, 500) << "the last queued answer repeats";
    EXPECT_EQ(exchange(peer.url(QStringLiteral("/api/v1/device/account"))).status, 200) << "routes do not run out";

    // Two account requests and three to /other. This is an ASSERT because the indexes below need
    // the entries.
    ASSERT_EQ(peer.requests().size(), 5u);
    // The route was given without a query and still matched, so matching goes by the path alone.
    EXPECT_EQ(peer.requests()[0].path(), "/api/v1/device/account");
    EXPECT_EQ(peer.requests()[0].query(), "actorUserId=u1");
    EXPECT_EQ(peer.requestsTo("/other").size(), 3u);
}

TEST(HttpPeer, DelaysAndStallsRunIntoTheTimeLimits)
{
    struct Case {
        const char* name;
        PeerAnswer answer;
        milliseconds limit;
        HttpAnswer::Outcome outcome;
    };
    // The first row has 2900 ms to spare and the second overshoots by 1300 ms, so a slow machine
    // hardly changes the outcome. In the third, the 17-byte body stops at 6, so it never completes
    // and the 300 ms limit ends it.
    const Case cases[] = {
        { "delay within the limit", { .body = R"({"ok":true})", .delay = milliseconds(100) }, milliseconds(3000),
            HttpAnswer::Outcome::answered },
        { "delay past the limit", { .body = R"({"ok":true})", .delay = milliseconds(1500) }, milliseconds(200),
            HttpAnswer::Outcome::timeout },
        { "stall inside the body", { .body = R"({"ok":true,"n":1})", .stallAfter = 6 }, milliseconds(300),
            HttpAnswer::Outcome::timeout },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpPeer peer;
        peer.answer(c.answer);
        const HttpAnswer answer = exchange(peer.url(QStringLiteral("/x")), {}, c.limit);
        EXPECT_EQ(answer.outcome, c.outcome);
        if (c.outcome == HttpAnswer::Outcome::answered) {
            EXPECT_EQ(answer.body, R"({"ok":true})");
        }
    }
}

TEST(HttpPeer, RangesAndEntityTags)
{
    HttpPeer peer;
    peer.route("GET", "/file",
        { .contentType = "application/octet-stream", .body = "0123456789", .etag = "\"v7\"", .ranges = true });
    struct Case {
        const char* name;
        std::vector<std::pair<QByteArray, QByteArray>> headers;
        int status;
        QByteArray body;
        QByteArray contentRange;
    };
    // Offsets count from zero and include the end: 0-3 is four bytes, and -2 means the last two, 8
    // to 9 of 10. A start of 10 equals the length, so nothing is left to send and the answer is
    // 416.
    const Case cases[] = {
        { "whole", {}, 200, "0123456789", "" },
        { "first bytes", { { "range", "bytes=0-3" } }, 206, "0123", "bytes 0-3/10" },
        { "open end", { { "range", "bytes=7-" } }, 206, "789", "bytes 7-9/10" },
        { "last bytes", { { "range", "bytes=-2" } }, 206, "89", "bytes 8-9/10" },
        { "past the end", { { "range", "bytes=10-" } }, 416, "", "bytes */10" },
        { "unchanged", { { "if-none-match", "\"v7\"" } }, 304, "", "" },
        { "changed", { { "if-none-match", "\"v6\"" } }, 200, "0123456789", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HttpAnswer answer = exchange(peer.url(QStringLiteral("/file")), c.headers);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.body, c.body);
        // The tag is expected on each row, including 206, 304 and 416.
        EXPECT_EQ(answer.header("etag"), std::optional<QByteArray>("\"v7\""));
        EXPECT_EQ(answer.header("content-range").value_or(""), c.contentRange);
    }
}

TEST(HttpPeer, TheTlsVariantServesHttpsOnlyToAClientThatTrustsItsCertificate)
{
    ASSERT_TRUE(test::throwAwayCertificate().valid()) << "openssl made no certificate";
    HttpPeer peer(HttpPeer::Transport::tls);
    EXPECT_EQ(peer.url().scheme(), QStringLiteral("https"));

    // This exchange has to come before the trust object exists, or it would connect.
    const HttpAnswer untrusted = exchange(peer.url(QStringLiteral("/api/v1/health")));
    EXPECT_EQ(untrusted.outcome, HttpAnswer::Outcome::network);
    EXPECT_TRUE(peer.requests().empty()) << "nothing is sent over an untrusted connection";

    // A named object, so it lasts to the end of the test; a temporary would be gone before the
    // next exchange.
    const test::TrustThrowAwayCertificate trust;
    const HttpAnswer trusted = exchange(peer.url(QStringLiteral("/api/v1/health")));
    EXPECT_EQ(trusted.outcome, HttpAnswer::Outcome::answered);
    EXPECT_EQ(trusted.status, 200);
    ASSERT_EQ(peer.requests().size(), 1u);
    EXPECT_EQ(peer.requests()[0].path(), "/api/v1/health");
}

} // namespace

} // namespace http_peer_test
