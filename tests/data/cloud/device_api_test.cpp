/*
 * Checks the device client against real sockets: a scripted HTTP peer for most tests, and a server
 * that floods or drips its body for the limits on size and time. The fixture gives the client
 * callbacks that read the test's secret and clock and that record measured time offsets, so a test
 * steers the client by changing those members between calls. Requests finish through callbacks,
 * and the helpers run the event loop until one has come and then unpack the result. The health
 * check stands apart: it needs no secret and reports only a bool.
 */
#include "data/cloud/device_api.h"
#include "support/event_loop.h"
#include "support/http_peer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace device_api_test {

using namespace tarlex;
using json = nlohmann::ordered_json;
using std::chrono::seconds;

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// The header test expects this value after "Bearer ", and the mapping test searches the texts of
// each failure to make sure it does not turn up there.
const QString kSecret = QStringLiteral("s3cr3t-device-credential");

class DeviceApiTest : public ::testing::Test {
protected:
    // The callbacks capture the fixture, so the client must not outlive the test. They read the
    // members when called, which lets a test change the secret after the client has been made.
    std::unique_ptr<DeviceApi> api(std::chrono::milliseconds timeout = seconds(20))
    {
        return std::make_unique<DeviceApi>(DeviceApiConfig {
            .baseUrl = peer.url(QStringLiteral("/pos/")),
            .network = std::make_shared<QNetworkAccessManager>(),
            .deviceSecret = [this] { return secret; },
            .recordOffset = [this](int64_t offset) { offsets.push_back(offset); },
            .nowMillis =
                [this] {
                    // Each read of the device clock moves it on by 800 ms.
                    const int64_t now = clockMs;
                    // The value from before the step is returned, so two reads around one exchange
                    // give t and t + 800.
                    clockMs += 800;
                    return now;
                },
            .timeout = timeout,
        });
    }
    // Sends one request and blocks in the event loop until its callback has run. If no answer
    // comes, the expectation fails and an unexpected failure is returned, so callers can inspect
    // the result either way.
    DeviceApiResult call(const DeviceApi& client, const QByteArray& method, const QString& path,
        const DeviceHeaders& headers = {}, const DeviceSendOptions& options = {})
    {
        std::optional<DeviceApiResult> result;
        client.send(method, path, headers, options, [&](const DeviceApiResult& r) { result = r; });
        EXPECT_TRUE(test::processEventsUntil([&] { return result.has_value(); }));
        return result.value_or(DeviceApiResult(DeviceApiException(DeviceApiErrorKind::unexpected)));
    }
    static DeviceApiException failureOf(const DeviceApiResult& result)
    {
        const auto* failure = std::get_if<DeviceApiException>(&result);
        EXPECT_TRUE(failure) << "expected a failure";
        // For a success this gives an exception with status -1 and the label "no failure", so the
        // checks that follow fail with a readable value instead of going through a null pointer.
        return failure ? *failure : DeviceApiException(DeviceApiErrorKind::unexpected, -1, s("no failure"));
    }

    test::HttpPeer peer;
    // Set to nullopt or to an empty text, this makes the device count as not registered.
    std::optional<QString> secret = kSecret;
    // One entry for each answer whose server time was measured; an empty list shows that no
    // measurement was made.
    std::vector<int64_t> offsets;
    int64_t clockMs = 1'700'000'000'000;
};

TEST_F(DeviceApiTest, AnswersMapToTheirFailureKinds)
{
    struct Case {
        const char* name;
        test::PeerAnswer answer;
        std::optional<DeviceApiErrorKind> kind; // none: success
        int status;
        const char* label;
        std::optional<seconds> retryAfter = std::nullopt;
    };
    using test::PeerAnswer;
    // The label is the body's error if it names one and otherwise "http_" with the status, except
    // for a 200 that is refused, which is labelled "unexpected". The two 400 rows differ only in
    // "ok":false: without it the error still becomes the label, but the kind is unexpected and not
    // validation.
    const Case cases[] = {
        { "200 ok", PeerAnswer::json(200, R"({"ok":true,"n":1})"), std::nullopt, 200, "" },
        { "200 without ok", PeerAnswer::json(200, R"({"ok":false})"), DeviceApiErrorKind::unexpected, 200,
            "unexpected" },
        { "200 not JSON", PeerAnswer::json(200, "ok"), DeviceApiErrorKind::unexpected, 200, "unexpected" },
        { "400 validation", PeerAnswer::json(400, R"({"ok":false,"error":"validation"})"),
            DeviceApiErrorKind::validation, 400, "validation" },
        { "400 validation without ok", PeerAnswer::json(400, R"({"error":"validation"})"),
            DeviceApiErrorKind::unexpected, 400, "validation" },
        { "401 device_revoked", PeerAnswer::json(401, R"({"error":"device_revoked"})"), DeviceApiErrorKind::revoked,
            401, "device_revoked" },
        { "401 other", PeerAnswer::json(401, "{}"), DeviceApiErrorKind::unexpected, 401, "http_401" },
        { "403", PeerAnswer::json(403, R"({"error":"not_owner"})"), DeviceApiErrorKind::forbidden, 403, "not_owner" },
        { "404", PeerAnswer::json(404, ""), DeviceApiErrorKind::unexpected, 404, "http_404" },
        { "429 retryAfterSeconds 2.2", PeerAnswer::json(429, R"({"retryAfterSeconds":2.2})"),
            DeviceApiErrorKind::rateLimited, 429, "http_429", seconds(3) },
        { "429 retry-after header",
            { .status = 429, .headers = { "Retry-After: 90" }, .body = R"({"error":"rate_limited"})" },
            DeviceApiErrorKind::rateLimited, 429, "rate_limited", seconds(90) },
        { "429 HTTP-date header",
            { .status = 429, .headers = { "Retry-After: Wed, 21 Oct 2015 07:28:00 GMT" }, .body = "{}" },
            DeviceApiErrorKind::rateLimited, 429, "http_429", seconds(30) },
        { "429 neither", PeerAnswer::json(429, "{}"), DeviceApiErrorKind::rateLimited, 429, "http_429", seconds(30) },
        { "429 zero", PeerAnswer::json(429, R"({"retryAfterSeconds":0})"), DeviceApiErrorKind::rateLimited, 429,
            "http_429", seconds(1) },
        { "429 two hours", PeerAnswer::json(429, R"({"retryAfterSeconds":7200})"), DeviceApiErrorKind::rateLimited, 429,
            "http_429", seconds(3600) },
        { "500", PeerAnswer::json(500, R"({"error":"boom"})"), DeviceApiErrorKind::server, 500, "boom" },
        { "502 html", { .status = 502, .contentType = "text/html", .body = "<html>bad gateway</html>" },
            DeviceApiErrorKind::server, 502, "http_502" },
        { "redirect not followed", { .status = 302, .headers = { "Location: http://127.0.0.1:1/x" }, .body = "" },
            DeviceApiErrorKind::unexpected, 302, "http_302" },
    };
    const auto client = api();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        peer.answer(c.answer);
        const DeviceApiResult result = call(*client, "GET", s("/api/v1/sync/head"));
        if (!c.kind) {
            ASSERT_TRUE(std::holds_alternative<json>(result));
            EXPECT_EQ(std::get<json>(result).at("n"), 1);
            continue;
        }
        const DeviceApiException failure = failureOf(result);
        EXPECT_EQ(failure.kind(), *c.kind);
        EXPECT_EQ(failure.status(), c.status);
        EXPECT_EQ(failure.label(), s(c.label));
        // Compared in every failing row, so kinds other than rateLimited must carry no wait. For a
        // 429 the body's 2.2 seconds are rounded up to 3, 0 is raised to 1 and 7200 is cut to
        // 3600. A header counts only as a number of seconds: 90 is taken, while a date falls back
        // to 30, as does having neither.
        EXPECT_EQ(failure.retryAfter(), c.retryAfter);
        EXPECT_FALSE(failure.toString().contains(kSecret));
        EXPECT_EQ(std::string(failure.what()).find(kSecret.toStdString()), std::string::npos);
    }
    // One request for each row shows that no failure, a 429 or a 5xx included, makes the client
    // try again by itself.
    EXPECT_EQ(peer.requests().size(), std::size(cases));
}

TEST_F(DeviceApiTest, NoAnswerIsATimeOutOrANetworkFailure)
{
    struct Case {
        const char* name;
        test::PeerAnswer answer;
        DeviceApiErrorKind kind;
    };
    const Case cases[] = {
        { "no answer in time", { .kind = test::PeerAnswer::Kind::silent }, DeviceApiErrorKind::timeout },
        { "body not read in time", { .kind = test::PeerAnswer::Kind::headersOnly, .body = R"({"ok":)" },
            DeviceApiErrorKind::timeout },
        { "connection closed", { .kind = test::PeerAnswer::Kind::close }, DeviceApiErrorKind::network },
    };
    // Two rows end only when the client gives up, so its limit is shortened to 300 ms.
    const auto client = api(std::chrono::milliseconds(300));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        peer.answer(c.answer);
        const DeviceApiException failure = failureOf(call(*client, "GET", s("/api/v1/sync/head")));
        EXPECT_EQ(failure.kind(), c.kind);
        // No HTTP status is reported without a whole answer, not even in the row whose headers
        // came in. With no status and no error text to draw on, the label is the name of the kind.
        EXPECT_EQ(failure.status(), 0);
        EXPECT_EQ(failure.label(), deviceApiErrorKindName(c.kind));
    }
    // Nothing answers on a port nobody listens on.
    QTcpServer closed;
    // Port 0 lets the system pick a free port. Closing the server again leaves an address where a
    // connection is refused, which must count as a network failure and not as a time-out.
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 port = closed.serverPort();
    closed.close();
    // The clock and offset callbacks are left unset here, so the client has to do without them.
    DeviceApi refused({ .baseUrl = QUrl(QStringLiteral("http://127.0.0.1:") + QString::number(port)),
        .network = std::make_shared<QNetworkAccessManager>(),
        .deviceSecret = [] { return kSecret; } });
    EXPECT_EQ(failureOf(call(refused, "GET", s("/api/v1/health"))).kind(), DeviceApiErrorKind::network);
}

// Qt's client would send a request again by itself when the connection closes before an
// answer; a request with a body reaches the server once and the caller hears of the failure.
TEST_F(DeviceApiTest, ARequestWithABodyIsNotSentAgainWhenTheConnectionClosesUnanswered)
{
    using test::PeerAnswer;
    const auto client = api(std::chrono::milliseconds(3000));
    // The fresh round must come first, since no request has yet opened a connection. The second
    // round starts with an answered GET, so that the POST can go out on a connection that has
    // already served one.
    for (const bool reused : { false, true }) {
        SCOPED_TRACE(reused ? "on a connection used before" : "on a fresh connection");
        if (reused) {
            peer.answers({ PeerAnswer::json(200, R"({"ok":true})") });
            call(*client, "GET", s("/api/v1/sync/head"));
        }
        // Taken after the GET that opens the connection, so the difference below counts the POST
        // alone.
        const size_t before = peer.requests().size();
        // The second answer is there to expose a repeat: if the POST were sent again it would meet
        // a 200, and both the count and the failure kind would be wrong.
        peer.answers({ PeerAnswer { .kind = PeerAnswer::Kind::close }, PeerAnswer::json(200, R"({"ok":true})") });
        DeviceSendOptions options;
        // A braced list of pairs that start with a text becomes a JSON object, here
        // {"batchId":"b1"}, and not an array.
        options.body = json { { "batchId", "b1" } };
        const DeviceApiResult result
            = call(*client, "POST", s("/api/v1/sync/push"), { { "idempotency-key", "b1" } }, options);
        EXPECT_EQ(peer.requests().size() - before, 1u) << "sent once";
        EXPECT_EQ(failureOf(result).kind(), DeviceApiErrorKind::network);
        EXPECT_EQ(peer.requests().back().body, R"({"batchId":"b1"})");
    }
    // The next send is a request of its own and is answered.
    peer.answers({ PeerAnswer::json(200, R"({"ok":true})") });
    DeviceSendOptions options;
    options.body = json { { "batchId", "b1" } };
    EXPECT_TRUE(std::holds_alternative<json>(call(*client, "POST", s("/api/v1/sync/push"), {}, options)));
}

TEST_F(DeviceApiTest, WithoutASecretNothingIsSentButHealthStillWorks)
{
    const auto client = api();
    // A missing secret and an empty one are treated alike: the caller gets notRegistered through
    // the callback, with status 0, and the peer sees no request.
    for (const std::optional<QString>& none : { std::optional<QString>(), std::optional<QString>(QString()) }) {
        secret = none;
        const DeviceApiException failure = failureOf(call(*client, "POST", s("/api/v1/sync/push")));
        EXPECT_EQ(failure.kind(), DeviceApiErrorKind::notRegistered);
        EXPECT_EQ(failure.status(), 0);
        EXPECT_EQ(failure.label(), s("notRegistered"));
    }
    EXPECT_TRUE(peer.requests().empty());

    std::optional<bool> healthy;
    // The secret is still empty from the last round of the loop, so this passes only if the health
    // check does not ask for one.
    client->health([&](bool ok) { healthy = ok; });
    ASSERT_TRUE(test::processEventsUntil([&] { return healthy.has_value(); }));
    EXPECT_TRUE(*healthy);
    ASSERT_EQ(peer.requests().size(), 1u);
    EXPECT_EQ(peer.requests()[0].target, "/pos/api/v1/health");
    EXPECT_FALSE(peer.requests()[0].headers.contains("authorization"));

    peer.answer(test::PeerAnswer::json(503, "{}"));
    // Without the reset the wait below would end at once on the earlier answer, and the 503 would
    // not be checked.
    healthy.reset();
    client->health([&](bool ok) { healthy = ok; });
    ASSERT_TRUE(test::processEventsUntil([&] { return healthy.has_value(); }));
    EXPECT_FALSE(*healthy);
}

TEST_F(DeviceApiTest, HeadersAddressAndBody)
{
    const auto client = api();
    call(*client, "GET", s("/api/v1/sync/head"), {}, { .query = {} });
    // The header names come in mixed case and must still match the client's own. The caller's
    // content type wins over the default, while its authorization is replaced by the device's. In
    // the query value "u 1&x" the space and the ampersand are encoded, because a bare ampersand
    // would start another parameter.
    call(*client, "POST", s("/api/v1/device/member-password"),
        { { "Content-Type", "application/json; v=2" }, { "authorization", "Bearer forged" },
            { "idempotency-key", "b1" } },
        { .query = { { s("actorUserId"), s("u 1&x") } }, .body = json { { "a", 1 } } });

    const test::PeerRequest& get = peer.requests().at(0);
    EXPECT_EQ(get.target, "/pos/api/v1/sync/head") << "no '?' without a query, no doubled '/'";
    EXPECT_EQ(get.headers.at("authorization"), "Bearer " + kSecret.toUtf8());
    EXPECT_EQ(get.headers.at("accept"), "application/json");
    EXPECT_FALSE(get.headers.contains("content-type")) << "no body, no content type";

    const test::PeerRequest& post = peer.requests().at(1);
    EXPECT_EQ(post.target, "/pos/api/v1/device/member-password?actorUserId=u%201%26x");
    EXPECT_EQ(post.headers.at("content-type"), "application/json; v=2") << "the caller's type replaces the default";
    EXPECT_EQ(post.headers.at("authorization"), "Bearer " + kSecret.toUtf8()) << "a caller cannot replace it";
    EXPECT_EQ(post.headers.at("idempotency-key"), "b1");
    EXPECT_EQ(post.body, R"({"a":1})");
}

TEST_F(DeviceApiTest, FailureCarriesDetailsKeyAndMinutes)
{
    // Of the four entries in details the two objects are kept, even the one with no message. The
    // 2.1 minutes are rounded up to 3, so that a caller who waits that long has not come back too
    // early.
    peer.answer(test::PeerAnswer::json(409,
        R"({"error":"switch_blocked","key":"branchWait","minutes":2.1,)"
        R"("details":[{"path":"Authorization","message":"m"},3,"x",{"path":"a"}]})"));
    const auto client = api();
    const DeviceApiException failure = failureOf(call(*client, "GET", s("/x")));
    EXPECT_EQ(failure.details().size(), 2u) << "entries that are no objects are dropped";
    // True because one entry has the path "Authorization"; the second answer yields no entries,
    // and there it is false.
    EXPECT_TRUE(failure.isAuthTransport());
    EXPECT_EQ(failure.key(), s("branchWait"));
    EXPECT_EQ(failure.minutes(), 3);
    // The parsed body stays with the failure, but toString shows only the kind, the status and the
    // label.
    ASSERT_TRUE(failure.body());
    EXPECT_EQ(failure.toString(), s("DeviceApiException(unexpected, status 409, switch_blocked)"));

    // Values of the wrong type are treated as missing: the text "5" is not turned into a number,
    // and a lone object is not taken as a list of one.
    peer.answer(test::PeerAnswer::json(400, R"({"details":{"path":"a"},"minutes":"5"})"));
    const DeviceApiException other = failureOf(call(*client, "GET", s("/x")));
    EXPECT_TRUE(other.details().empty()) << "details that are no list";
    EXPECT_FALSE(other.minutes()) << "minutes as text";
    EXPECT_FALSE(other.isAuthTransport());
}

TEST_F(DeviceApiTest, ServerTimeIsMeasuredFromEveryAnswer)
{
    // Sent at clockMs, received 800 ms later: the midpoint is 400 ms after sending.
    const QDateTime midpoint = QDateTime::fromMSecsSinceEpoch(clockMs + 400, Qt::UTC);
    // The offset is the server's time minus the midpoint, here 5000. The text needs its
    // milliseconds: cut to whole seconds it would lose 400 ms and the offset would come out as
    // 4600. It is also built before the call, since sending moves the clock on.
    const QString ahead = midpoint.addMSecs(5000).toString(Qt::ISODateWithMs);
    peer.answer(test::PeerAnswer::json(500, R"({"serverTime":")" + ahead.toUtf8() + R"("})"));
    const auto client = api();
    EXPECT_EQ(failureOf(call(*client, "GET", s("/x"))).kind(), DeviceApiErrorKind::server);
    EXPECT_EQ(offsets, std::vector<int64_t> { 5000 }) << "measured even for a 500";

    peer.answer(test::PeerAnswer::json(200, R"({"ok":true,"serverTime":"yesterday"})"));
    call(*client, "GET", s("/x"));
    // The list still holds only the entry from the first answer.
    EXPECT_EQ(offsets.size(), 1u) << "a server time that does not parse is ignored";
}

TEST_F(DeviceApiTest, MemberPasswordPostsTheCredentials)
{
    peer.answer(test::PeerAnswer::json(200, R"({"ok":true,"userId":"u7"})"));
    const auto client = api();
    std::optional<DeviceApiResult> result;
    // The quote inside the password checks the escaping: put into the body as it is, it would end
    // the JSON text early and the parse below would throw.
    client->memberPassword(s("aso@example.com"), s("pa\"ss"), [&](const DeviceApiResult& r) { result = r; });
    ASSERT_TRUE(test::processEventsUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(std::holds_alternative<json>(*result));
    EXPECT_EQ(std::get<json>(*result).at("userId"), "u7");
    const test::PeerRequest& sent = peer.requests().at(0);
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.target, "/pos/api/v1/device/member-password");
    EXPECT_EQ(
        json::parse(sent.body.toStdString()), json::parse(R"({"identifier":"aso@example.com","password":"pa\"ss"})"));
}

TEST_F(DeviceApiTest, NotModifiedOnlyWhereTheCallerAllowsIt)
{
    const QString serverTime = QDateTime::fromMSecsSinceEpoch(clockMs, Qt::UTC).toString(Qt::ISODateWithMs);
    // The route carries an etag, so the same address answers 304 to a request whose if-none-match
    // equals it and sends the full body to one without that header.
    peer.route("GET", "/pos/api/v1/sync/head",
        { .body = R"({"ok":true,"serverTime":")" + serverTime.toUtf8() + R"("})", .etag = "\"h42\"" });
    const auto client = api();
    std::optional<std::variant<DeviceRawAnswer, DeviceApiException>> raw;
    // sendRaw hands over the status and body without judging them, and allowNotModified lets the
    // 304 through as an answer with no body.
    client->sendRaw("GET", s("/api/v1/sync/head"), { { "if-none-match", "\"h42\"" } }, { .allowNotModified = true },
        [&](const std::variant<DeviceRawAnswer, DeviceApiException>& r) { raw = r; });
    ASSERT_TRUE(test::processEventsUntil([&] { return raw.has_value(); }));
    ASSERT_TRUE(std::holds_alternative<DeviceRawAnswer>(*raw));
    EXPECT_EQ(std::get<DeviceRawAnswer>(*raw).status, 304);
    EXPECT_FALSE(std::get<DeviceRawAnswer>(*raw).body);
    EXPECT_TRUE(offsets.empty()) << "no measurement on a 304";

    // The same exchange through send, without that option, is a failure, because a caller there
    // expects JSON and a 304 has none.
    const DeviceApiException judged
        = failureOf(call(*client, "GET", s("/api/v1/sync/head"), { { "if-none-match", "\"h42\"" } }));
    EXPECT_EQ(judged.kind(), DeviceApiErrorKind::unexpected);
    EXPECT_EQ(judged.label(), s("http_304"));

    // With no if-none-match the full body comes back, and its server time gives the first and only
    // offset of this test.
    EXPECT_TRUE(std::holds_alternative<json>(call(*client, "GET", s("/api/v1/sync/head"))));
    EXPECT_EQ(offsets.size(), 1u) << "a full answer is measured";
}

// Holds every thread of Qt's global pool until released (or destroyed), so that work handed to
// the pool waits where the test can see it.
class HeldPool {
public:
    HeldPool()
    {
        // Queues one blocking task for each thread the pool may run, so that anything queued later
        // has to wait. The tasks use this object's members, which is why it cannot be copied.
        QThreadPool& pool = *QThreadPool::globalInstance();
        for (int i = 0; i < pool.maxThreadCount(); ++i)
            pool.start([this] {
                // Counted before the task blocks, so held() turns true once every task has its
                // thread.
                ++m_started;
                std::unique_lock lock(m_mutex);
                m_released.wait(lock, [this] { return m_free; });
            });
    }
    HeldPool(const HeldPool&) = delete;
    HeldPool& operator=(const HeldPool&) = delete;
    // The release has to come first, or waitForDone would wait forever for the blocked tasks.
    // Waiting afterwards keeps the mutex and the condition alive until the last task has let go of
    // them.
    ~HeldPool()
    {
        release();
        QThreadPool::globalInstance()->waitForDone();
    }
    // Starting a task only queues it, so a test must wait for this before it relies on the pool
    // being full.
    bool held() const { return m_started.load() == QThreadPool::globalInstance()->maxThreadCount(); }
    void release()
    {
        {
            std::lock_guard lock(m_mutex);
            // Set under the mutex, so that a task which has just found the flag false cannot miss
            // the wake-up before it sleeps. The flag stays true, so a second release, such as the
            // destructor's, does no harm.
            m_free = true;
        }
        m_released.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_free = false;
    // Atomic because pool threads raise it without the mutex while the test's thread reads it.
    std::atomic<int> m_started = 0;
};

// An answer of tens of thousands of keys is read off the screens' thread: once it has come in,
// the thread goes on with its events while the answer waits for a worker, and the caller has
// it whole, in order, once a worker has read it.
TEST_F(DeviceApiTest, AnAnswerIsReadOffTheScreensThread)
{
    QByteArray body = R"({"ok":true)";
    constexpr int kKeys = 40'000;
    for (int i = 0; i < kKeys; ++i)
        body += ",\"k" + QByteArray::number(i) + "\":" + QByteArray::number(i);
    body += "}";
    peer.answer(test::PeerAnswer::json(200, body));
    auto network = std::make_shared<QNetworkAccessManager>();
    bool received = false;
    // Tells the test that the reply has finished on the network side, which happens before the
    // client has a result to deliver.
    QObject::connect(network.get(), &QNetworkAccessManager::finished, network.get(), [&] { received = true; });
    DeviceApi client(
        { .baseUrl = peer.url(QStringLiteral("/pos/")), .network = network, .deviceSecret = [] { return kSecret; } });

    HeldPool pool;
    ASSERT_TRUE(test::processEventsUntil([&] { return pool.held(); }));
    std::optional<DeviceApiResult> result;
    client.send("GET", s("/api/v1/account"), {}, {}, [&](const DeviceApiResult& r) { result = r; });
    ASSERT_TRUE(test::processEventsUntil([&] { return received; }));
    // Gives the client the chance to handle the finished reply. Without this the check below could
    // pass merely because the client had not got to it yet.
    test::drainEvents();
    EXPECT_FALSE(result) << "read on the screens' thread as it came in";

    pool.release();
    ASSERT_TRUE(test::processEventsUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(std::holds_alternative<json>(*result));
    const json& answer = std::get<json>(*result);
    // The 40,000 numbered keys and "ok" make 40,001. The checks on the first, second and last
    // entry show that the order of the text survived the trip through the worker.
    ASSERT_EQ(answer.size(), std::size_t(kKeys + 1));
    EXPECT_EQ(answer.begin().key(), "ok");
    EXPECT_EQ(std::next(answer.begin()).key(), "k0");
    EXPECT_EQ(answer.back(), kKeys - 1);
}

TEST_F(DeviceApiTest, HealthOverTlsNeedsATrustedCertificate)
{
    ASSERT_TRUE(test::throwAwayCertificate().valid()) << "openssl made no certificate";
    test::HttpPeer tls(test::HttpPeer::Transport::tls);
    // A client of its own for each trust: an HTTP client keeps the TLS settings it connected with.
    const auto healthy = [&tls] {
        DeviceApi client({ .baseUrl = tls.url(s("/pos")), .network = std::make_shared<QNetworkAccessManager>() });
        std::optional<bool> ok;
        client.health([&](bool answer) { ok = answer; });
        EXPECT_TRUE(test::processEventsUntil([&] { return ok.has_value(); }));
        // If no answer came this gives true, so that a check which expects a refusal cannot pass
        // on silence.
        return ok.value_or(true);
    };
    EXPECT_FALSE(healthy());
    // No request arrived, so the check failed while connecting and not on an answer.
    EXPECT_TRUE(tls.requests().empty());
    // From here on the peer's certificate is accepted, so the refusal has to be checked before
    // this line.
    const test::TrustThrowAwayCertificate trust;
    EXPECT_TRUE(healthy());
    ASSERT_EQ(tls.requests().size(), 1u);
    EXPECT_EQ(tls.requests()[0].target, "/pos/api/v1/health");
}

// A server on 127.0.0.1 that answers every request with a body of `total` bytes: as fast as
// the client takes it, or a small piece every 20 ms (steady, so that no inactivity time-out
// would end it). It never writes more than `total`, nor more than half a megabyte ahead.
class FloodPeer final : public QObject {
public:
    // With declared, the client can tell the size from the content-length header. With undeclared,
    // the body ends when the connection closes, so the size shows only as the bytes arrive.
    enum class Length { declared, undeclared };
    FloodPeer(qint64 total, Length length, bool drip = false)
        : m_total(total)
        , m_length(length)
        , m_drip(drip)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the loop takes them all.
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/pos").arg(m_server.serverPort())); }
    // Counts what was handed to the sockets, which can be more than the client has taken.
    qint64 sent() const { return m_sent; }

private:
    void serve(QTcpSocket* socket)
    {
        socket->setParent(this);
        // A request may arrive in pieces over several readyRead signals. The buffer is shared with
        // the handler so that it outlives this call and collects them until the blank line that
        // ends the headers.
        auto request = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
            request->append(socket->readAll());
            if (!request->contains("\r\n\r\n") || socket->property("answering").toBool())
                return;
            // Marks the socket so that later bytes of the request do not start a second answer.
            socket->setProperty("answering", true);
            QByteArray head = "HTTP/1.1 200 OK\r\ncontent-type: application/json\r\n";
            head += m_length == Length::declared ? "content-length: " + QByteArray::number(m_total) + "\r\n"
                                                 : QByteArray("connection: close\r\n");
            socket->write(head + "\r\n{\"ok\":true,\"pad\":\"");
            if (m_drip) {
                // The timer belongs to the socket and so stops when the socket is destroyed.
                auto* timer = new QTimer(socket);
                connect(timer, &QTimer::timeout, socket, [this, socket] { write(socket, 2048); });
                timer->start(20);
            } else {
                // Each time the socket has passed bytes on, the queue is filled up again, so the
                // pace follows the client and the whole body is never held here at once.
                connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket] { feed(socket); });
                feed(socket);
            }
        });
    }
    void feed(QTcpSocket* socket)
    {
        while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 512 * 1024
            && m_sent < m_total)
            write(socket, 64 * 1024);
    }
    void write(QTcpSocket* socket, qint64 size)
    {
        // The last piece is cut to what is left of the total. Once nothing is left or the client
        // has gone, the call does nothing, which matters for the drip timer that keeps ticking.
        const qint64 n = std::min(size, m_total - m_sent);
        if (n <= 0 || socket->state() != QAbstractSocket::ConnectedState)
            return;
        socket->write(QByteArray(n, 'x'));
        m_sent += n;
    }

    QTcpServer m_server;
    qint64 m_total;
    Length m_length;
    bool m_drip;
    qint64 m_sent = 0;
};

} // namespace

// A server's answer is held in memory only up to a cap, and only until its time-out: a huge or
// endless body ends the exchange with a failure the sync reports, not with the till's memory.
TEST(DeviceApiAnswers, AHugeOrEndlessBodyEndsAsAFailure)
{
    constexpr qint64 kMiB = 1024 * 1024;
    struct Case {
        const char* name;
        qint64 total;
        FloodPeer::Length length;
        bool drip;
        DeviceApiErrorKind kind;
        const char* label;
    };
    // The first two rows must reach the size cap whether or not the length is announced. The third
    // stays small but slow: 2048 bytes every 20 ms need about 41 seconds for 4 MiB, far beyond the
    // limit of 1.5 seconds, though data never stops coming.
    const Case cases[] = {
        { "400 MB declared", 400 * kMiB, FloodPeer::Length::declared, false, DeviceApiErrorKind::unexpected,
            "answer_too_large" },
        { "100 MB without a length", 100 * kMiB, FloodPeer::Length::undeclared, false, DeviceApiErrorKind::unexpected,
            "answer_too_large" },
        { "a small body that never ends in time", 4 * kMiB, FloodPeer::Length::declared, true,
            DeviceApiErrorKind::timeout, "timeout" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each row, so that its count of sent bytes starts at 0.
        FloodPeer peer(c.total, c.length, c.drip);
        DeviceApi client({ .baseUrl = peer.url(),
            .network = std::make_shared<QNetworkAccessManager>(),
            .deviceSecret = [] { return kSecret; },
            .timeout = std::chrono::milliseconds(1500) });
        std::optional<DeviceApiResult> result;
        client.send("GET", s("/api/v1/sync/pull"), {}, {}, [&](const DeviceApiResult& r) { result = r; });
        ASSERT_TRUE(test::processEventsUntil([&] { return result.has_value(); }, 60000));
        const auto* failure = std::get_if<DeviceApiException>(&*result);
        ASSERT_NE(failure, nullptr);
        EXPECT_EQ(failure->kind(), c.kind);
        EXPECT_EQ(failure->label(), s(c.label));
        // For the 100 and 400 MiB bodies this shows that the client broke off early, with room for
        // bytes still queued in the sockets. The slow row offers only 4 MiB and meets it in any
        // case.
        EXPECT_LT(peer.sent(), 48 * kMiB) << "the client stopped taking the body";
    }
}

} // namespace device_api_test
