/*
 * Follows a server address from typed text to use: parsing it into one normal form, saving it as
 * an override that others watch, and probing its health check. The parser test is a plain table,
 * the override test runs a provider container over a database in a temporary directory, and the
 * probe test sends to a peer and runs the event loop until the callback fires. A base path such as
 * /pos is kept by the parser and put before the API path by the probe.
 */
#include "data/cloud/server_probe.h"
#include "data/cloud/server_url.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "support/event_loop.h"
#include "support/http_peer.h"

#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace server_url_test {

using namespace tarlex;

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

TEST(ServerAddress, TypedAddressesAreNormalised)
{
    struct Case {
        const char* text;
        const char* address; // nullptr: not usable
    };
    const Case cases[] = {
        { "  api.example.com  ", "https://api.example.com" },
        { "API.Example.COM/", "https://api.example.com" },
        { "http://127.0.0.1:8080/pos//", "http://127.0.0.1:8080/pos" },
        { "https://api.example.com:443", "https://api.example.com" },
        { "https://api.example.com:8443/v1", "https://api.example.com:8443/v1" },
        { "api.example.com/api?x=1#top", "https://api.example.com/api" },
        { "HTTPS://api.example.com///", "https://api.example.com" },
        { "http://localhost:80", "http://localhost" },
        { "http://api.example.com", nullptr },
        { "ftp://api.example.com", nullptr },
        { "https://user@api.example.com", nullptr },
        { "api.example .com", nullptr },
        { "https://", nullptr },
        { "", nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<QUrl> url = parseServerUrl(s(c.text));
        if (!c.address) {
            // GoogleTest evaluates the message only when the check fails, which is when url holds
            // a value, so reading it here is valid.
            EXPECT_FALSE(url) << url->toString().toStdString();
            continue;
        }
        ASSERT_TRUE(url);
        EXPECT_EQ(url->toString(), s(c.address));
    }
    // https can be hidden because the parser adds it back; http has to stay visible, or retyping
    // the shown text would give a different address.
    EXPECT_EQ(displayServerUrl(*parseServerUrl(s("api.example.com/pos"))), s("api.example.com/pos"));
    EXPECT_EQ(displayServerUrl(*parseServerUrl(s("http://127.0.0.1:8080"))), s("http://127.0.0.1:8080"));
}

TEST(ServerAddress, TheOverrideRebuildsItsWatchers)
{
    // Declared before the container so that it is destroyed after it; the database file sits in
    // this directory.
    QTemporaryDir dir;
    state::ProviderContainer container(
        { databasePathProvider.overrideWithValue(dir.filePath(QStringLiteral("t.sqlite"))) });
    std::vector<QUrl> seen;
    // The listener hears of changes only: the built-in address it starts with does not appear in
    // seen, which ends with two entries.
    auto watch = container.listen(serverBaseUrlProvider, [&](const QUrl*, const QUrl& next) { seen.push_back(next); });
    EXPECT_EQ(container.read(serverBaseUrlProvider), builtInServerUrl());
    EXPECT_EQ(builtInServerUrl().scheme(), s("https"));
    EXPECT_TRUE(builtInServerUrl().path().isEmpty());

    ServerUrlOverride& chosen = container.notifier(serverUrlOverrideProvider);
    chosen.save(QUrl(s("https://pos.example.com/v2")));
    EXPECT_EQ(container.read(serverBaseUrlProvider), QUrl(s("https://pos.example.com/v2")));
    EXPECT_EQ(container.read(kvRepositoryProvider)->read(s("serverUrl")), s("https://pos.example.com/v2"));
    // Saving the built-in address deletes the stored key, and watchers are told as for any other
    // change.
    chosen.save(builtInServerUrl());
    EXPECT_FALSE(container.read(kvRepositoryProvider)->read(s("serverUrl"))) << "the built-in address is no override";
    EXPECT_EQ(container.read(serverBaseUrlProvider), builtInServerUrl());
    EXPECT_EQ(seen, (std::vector<QUrl> { QUrl(s("https://pos.example.com/v2")), builtInServerUrl() }));
}

TEST(ServerProbe, AnswersByTheHealthCheck)
{
    using test::PeerAnswer;
    struct Case {
        const char* name;
        PeerAnswer answer;
        ServerProbeResult result;
    };
    // Only a 200 with the expected body is ok; an empty 200 counts as an error. A 404 means
    // notReady, a 503 is an error, and having no answer at all, through silence or a closed
    // connection, is unreachable.
    const Case cases[] = {
        { "ok", PeerAnswer::json(200, R"({"ok":true})"), ServerProbeResult::ok },
        { "200 empty", PeerAnswer::json(200, ""), ServerProbeResult::error },
        { "404", PeerAnswer::json(404, "not found"), ServerProbeResult::notReady },
        { "503", PeerAnswer::json(503, R"({"ok":false})"), ServerProbeResult::error },
        { "no answer in time", { .kind = PeerAnswer::Kind::silent }, ServerProbeResult::unreachable },
        { "connection closed", { .kind = PeerAnswer::Kind::close }, ServerProbeResult::unreachable },
    };
    test::HttpPeer peer;
    auto client = std::make_shared<QNetworkAccessManager>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        peer.answer(c.answer);
        std::optional<ServerProbeResult> result;
        probeServer(
            peer.url(QStringLiteral("/pos/")), [&](ServerProbeResult r) { result = r; }, client,
            std::chrono::milliseconds(300));
        // An ASSERT, because the next line reads the optional, and the callback writes to a local
        // that ends with this pass of the loop.
        ASSERT_TRUE(test::processEventsUntil([&] { return result.has_value(); }));
        EXPECT_EQ(*result, c.result);
    }
    const test::PeerRequest& first = peer.requests().front();
    EXPECT_EQ(first.target, "/pos/api/v1/health");
    EXPECT_EQ(first.headers.at("accept"), "application/json");
    EXPECT_FALSE(first.headers.contains("authorization"));
}

} // namespace

} // namespace server_url_test
