/*
 * Drives the DeviceApi calls for accounts, profiles, branches, store switching and product
 * movements against an HttpPeer, and checks both the request that leaves and the value or
 * DeviceApiException that comes back. The table from endpoints() feeds the request, failure and
 * TLS cases, which pass its rows to run(); that starts a call and processes events until the
 * callback has reported. Cases about the content of an answer use answerOf() to keep the whole
 * variant and valueOf() to unwrap it. Calls are asynchronous, so the peer gets its answer or route
 * before the call meant to receive it starts.
 */
#include "data/cloud/device_api.h"
#include "support/event_loop.h"
#include "support/http_peer.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

namespace device_endpoints_test {

using namespace tarlex;
using json = nlohmann::ordered_json;
using std::chrono::milliseconds;
using test::HttpPeer;
using test::PeerAnswer;

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// Handed out by the deviceSecret callback in api() and expected behind "Bearer " in the
// authorization header. The failure cases also search the exception text for it, so it has to be a
// text that would not turn up there by chance.
const QString kSecret = QStringLiteral("s3cr3t-device-credential");
// The expected JSON bodies in endpoints() spell this value out again, so a change here has to be
// made there too.
const QString kPassword = QStringLiteral("Pa55-word!");

// One endpoint call: it reports the failure, or none for a success (whose reading the case
// checks through `read`).
using Outcome = std::optional<DeviceApiException>;
using Call = std::function<void(const DeviceApi&, std::function<void(Outcome)>)>;

// Turns a typed answer into an Outcome: get_if gives a pointer when the variant holds the
// exception and null otherwise, and a success value is dropped. T cannot be deduced from done, so
// the caller names the record type.
template <class T> std::function<void(const DeviceApiAnswer<T>&)> report(std::function<void(Outcome)> done)
{
    // The closure owns done, because the answer arrives from the event loop after the function
    // that started the call has returned.
    return [done = std::move(done)](const DeviceApiAnswer<T>& answer) {
        const auto* failure = std::get_if<DeviceApiException>(&answer);
        done(failure ? Outcome(*failure) : Outcome());
    };
}

// Counterpart of report() for the endpoints that take a DeviceApiDone and so have no record type
// to name.
DeviceApiDone reportRaw(std::function<void(Outcome)> done)
{
    return [done = std::move(done)](const DeviceApiResult& result) {
        const auto* failure = std::get_if<DeviceApiException>(&result);
        // Success is the empty optional, which is why the tests read EXPECT_FALSE(outcome) as "no
        // failure".
        done(failure ? Outcome(*failure) : Outcome());
    };
}

// One row holds a call together with the exact request it must produce; the name only labels the
// trace of a failed check.
struct Endpoint {
    const char* name;
    // The type-erased callable lets endpoints with different record types share one vector; the
    // record type stays hidden inside the report<T>() of the row.
    Call call;
    QByteArray method;
    // Path and query as the peer receives them, still percent-encoded and including the "/pos"
    // prefix of the base URL.
    QByteArray target;
    // The exact request body, none for a GET.
    std::optional<json> body;
};

// A row added here is run by three tests at once. Its reader must therefore accept the shared
// success answer of the request test, and its call must leave the errors in the failure table as
// failures.
std::vector<Endpoint> endpoints()
{
    // The lambdas capture this by value, since they run after this function has returned.
    const QString u = s("u-1");
    return {
        { "getAccount", [u](const DeviceApi& api, auto done) { api.getAccount(u, report<cloud::AccountInfo>(done)); },
            "GET", "/pos/api/v1/device/account?actorUserId=u-1", std::nullopt },
        { "updateAccountProfile",
            [u](const DeviceApi& api, auto done) {
                api.updateAccountProfile(u, s("Aso"), s("+9647501234567"), report<cloud::AccountInfo>(done));
            },
            "POST", "/pos/api/v1/device/account/profile",
            json::parse(R"({"actorUserId":"u-1","name":"Aso","phone":"+9647501234567"})") },
        { "resendAccountEmail",
            [u](const DeviceApi& api, auto done) { api.resendAccountEmail(u, s("verify"), reportRaw(done)); }, "POST",
            "/pos/api/v1/device/account/email/resend", json::parse(R"({"actorUserId":"u-1","what":"verify"})") },
        { "cancelAccountEmailChange",
            [u](const DeviceApi& api, auto done) { api.cancelAccountEmailChange(u, reportRaw(done)); }, "POST",
            "/pos/api/v1/device/account/email/cancel", json::parse(R"({"actorUserId":"u-1"})") },
        { "changeAccountEmail",
            [u](const DeviceApi& api, auto done) {
                // The record is itself optional: a success may carry no pending address, as the
                // shared success answer of the request test does.
                api.changeAccountEmail(u, s("new@example.com"), kPassword, report<std::optional<QString>>(done));
            },
            "POST", "/pos/api/v1/device/account/email",
            json::parse(R"({"actorUserId":"u-1","newEmail":"new@example.com","password":"Pa55-word!"})") },
        { "changeAccountPassword",
            [u](const DeviceApi& api, auto done) {
                // Both passwords are plain strings, so swapped arguments would still compile; the
                // body comparison is what catches it.
                api.changeAccountPassword(u, kPassword, s("N3w-password"), reportRaw(done));
            },
            "POST", "/pos/api/v1/device/account/password",
            json::parse(R"({"actorUserId":"u-1","currentPassword":"Pa55-word!","newPassword":"N3w-password"})") },
        { "accountPartner",
            [u](const DeviceApi& api, auto done) { api.accountPartner(u, report<AccountPartner>(done)); }, "GET",
            "/pos/api/v1/device/account/partner?actorUserId=u-1", std::nullopt },
        { "setAccountPartner",
            [u](const DeviceApi& api, auto done) {
                // The call takes the code before the password, while the body has the password
                // first.
                api.setAccountPartner(u, s("RAFA-12"), kPassword, report<std::optional<PartnerInfo>>(done));
            },
            "POST", "/pos/api/v1/device/account/partner",
            json::parse(R"({"actorUserId":"u-1","password":"Pa55-word!","code":"RAFA-12"})") },
        { "deleteInfo", [u](const DeviceApi& api, auto done) { api.deleteInfo(u, report<DeleteInfo>(done)); }, "GET",
            "/pos/api/v1/device/account/delete-info?actorUserId=u-1", std::nullopt },
        { "deleteAccount without a code",
            [u](const DeviceApi& api, auto done) { api.deleteAccount(u, std::nullopt, kPassword, reportRaw(done)); },
            "POST", "/pos/api/v1/device/account/delete",
            json::parse(R"({"actorUserId":"u-1","password":"Pa55-word!","codeCapable":true})") },
        { "deleteOwnAccount with a code",
            [u](const DeviceApi& api, auto done) {
                // The code is appended as the last key. In the row above, where none is given, the
                // key is missing altogether rather than null, and codeCapable is sent in both.
                api.deleteOwnAccount(u, s("123456"), kPassword, report<AccountDeleteResult>(done));
            },
            "POST", "/pos/api/v1/device/account/delete",
            json::parse(R"({"actorUserId":"u-1","password":"Pa55-word!","codeCapable":true,"code":"123456"})") },
        { "memberPassword",
            [](const DeviceApi& api, auto done) {
                // No acting user is sent here: the member is named by the identifier in the body,
                // so the lambda captures nothing.
                api.memberPassword(s("lina@example.com"), kPassword, reportRaw(done));
            },
            "POST", "/pos/api/v1/device/member-password",
            json::parse(R"({"identifier":"lina@example.com","password":"Pa55-word!"})") },
        { "setProfile",
            [u](const DeviceApi& api, auto done) {
                // The profile comes before actorUserId here, unlike the other bodies that carry an
                // actor; the text comparison makes that order binding.
                api.setProfile(u, s("terminal"), report<DeviceProfileAnswer>(done));
            },
            "POST", "/pos/api/v1/device/profile", json::parse(R"({"profile":"terminal","actorUserId":"u-1"})") },
        { "branches", [u](const DeviceApi& api, auto done) { api.branches(s("2580"), u, report<BranchTicket>(done)); },
            "POST", "/pos/api/v1/device/branches", json::parse(R"({"userId":"u-1","secret":"2580"})") },
        { "switchStore",
            [](const DeviceApi& api, auto done) {
                // The arguments run fingerprint, store, ticket and the body runs ticket, store,
                // fingerprint. All three are strings, so only the distinct sample values reveal a
                // mix-up.
                api.switchStore(s("fp-64"), s("store-1"), s("tk-1"), report<Registration>(done));
            },
            "POST", "/pos/api/v1/device/switch-store",
            json::parse(R"({"ticket":"tk-1","storeId":"store-1","fingerprint":"fp-64"})") },
        { "productMovements",
            [u](const DeviceApi& api, auto done) {
                // The id contains a slash and a space to prove that it is escaped as a single path
                // segment: "p/1 x" becomes "p%2F1%20x". An unescaped slash would split it into two
                // segments and address another path. The limit of 50 is not an argument; the
                // client adds it.
                api.productMovements(u, s("p/1 x"), report<std::vector<json>>(done));
            },
            "GET", "/pos/api/v1/products/p%2F1%20x/movements?actorUserId=u-1&limit=50", std::nullopt },
    };
}

// GoogleTest builds a new fixture for each test, so the answers, routes and recorded requests of
// one test do not reach the next.
class DeviceEndpointsTest : public ::testing::Test {
protected:
    // Builds a client whose clock is fixed and whose measured offset is thrown away, so no result
    // depends on the time of the machine. The base may end in a slash or not; the tests use both
    // forms.
    std::unique_ptr<DeviceApi> api(const QUrl& base, milliseconds timeout = milliseconds(20000))
    {
        return std::make_unique<DeviceApi>(DeviceApiConfig {
            .baseUrl = base,
            .network = std::make_shared<QNetworkAccessManager>(),
            .deviceSecret = [] { return std::optional<QString>(kSecret); },
            .recordOffset = [](int64_t) {},
            .nowMillis = [] { return int64_t(1'772'357'400'000); },
            .timeout = timeout,
        });
    }
    // Makes an asynchronous call look synchronous. The outer optional tells whether the callback
    // has run, the inner one whether it reported a failure: outer set and inner empty means
    // success.
    static Outcome run(const DeviceApi& client, const Call& call)
    {
        std::optional<Outcome> outcome;
        call(client, [&](Outcome o) { outcome = std::move(o); });
        // EXPECT and not ASSERT, because an ASSERT returns without a value and this function has
        // to return an Outcome.
        EXPECT_TRUE(test::processEventsUntil([&] { return outcome.has_value(); }));
        // Reached without an answer only after the check above has failed. The placeholder is a
        // failure with status -1, which no case table lists, so a missing answer cannot pass for a
        // success.
        return outcome.value_or(Outcome(DeviceApiException(DeviceApiErrorKind::unexpected, -1)));
    }
    // The answer of an endpoint read into its record.
    template <class T, class Start> DeviceApiAnswer<T> answerOf(Start start)
    {
        // Same waiting scheme as run(), but the full answer is kept. The start function receives
        // the callback, so the test chooses the endpoint and its arguments while T fixes the
        // record to read.
        std::optional<DeviceApiAnswer<T>> answer;
        start([&](const DeviceApiAnswer<T>& a) { answer = a; });
        EXPECT_TRUE(test::processEventsUntil([&] { return answer.has_value(); }));
        return answer.value_or(DeviceApiAnswer<T>(DeviceApiException(DeviceApiErrorKind::unexpected, -1)));
    }
    // Unwraps a success. A failure is recorded with its text and a default T is returned, so the
    // test goes on and its later comparisons fail normally instead of std::get throwing. T must be
    // default constructible.
    template <class T> static T valueOf(const DeviceApiAnswer<T>& answer)
    {
        if (const auto* failure = std::get_if<DeviceApiException>(&answer)) {
            ADD_FAILURE() << "failed: " << failure->what();
            return T {};
        }
        return std::get<T>(answer);
    }

    HttpPeer peer;
};

TEST_F(DeviceEndpointsTest, EveryEndpointSendsItsRequestWithTheDeviceCredential)
{
    // One success answer that every reader accepts.
    peer.answer(PeerAnswer::json(200,
        R"({"ok":true,"account":{"userId":"u-1","email":"a@b.c"},"ticket":"t","branches":[],"movements":[],)"
        R"("device":{"id":"d","secret":"x"},"store":{"id":"store-1"},"user":{"id":"u-1"}})"));
    // The trailing slash is deliberate: the expected targets start with "/pos/api", so joining
    // base and path must not double it.
    const auto client = api(peer.url(s("/pos/")));
    const std::vector<Endpoint> all = endpoints();
    for (const Endpoint& e : all) {
        SCOPED_TRACE(e.name);
        // The peer keeps its requests across the loop, so each row is measured against the count
        // before it. Expecting exactly one more also catches a call that sends twice.
        const size_t before = peer.requests().size();
        const Outcome outcome = run(*client, e.call);
        EXPECT_FALSE(outcome) << (outcome ? outcome->what() : "");
        // Has to stop the test: without a new request, back() would return the one of the previous
        // row, or read an empty list on the first.
        ASSERT_EQ(peer.requests().size(), before + 1);
        const test::PeerRequest& sent = peer.requests().back();
        EXPECT_EQ(sent.method, e.method);
        EXPECT_EQ(sent.target, e.target);
        EXPECT_EQ(sent.headers.at("authorization"), "Bearer " + kSecret.toUtf8());
        EXPECT_EQ(sent.headers.at("accept"), "application/json");
        // The json alias is ordered_json, which keeps keys as they were written; plain
        // nlohmann::json would sort them, and dump() could no longer be compared with the sent
        // text.
        if (e.body) {
            EXPECT_EQ(sent.headers.at("content-type"), "application/json");
            // Compared as text: the key order is part of the request.
            EXPECT_EQ(sent.body.toStdString(), e.body->dump());
        } else {
            EXPECT_TRUE(sent.body.isEmpty());
            EXPECT_FALSE(sent.headers.contains("content-type"));
        }
    }
}

// Crosses the endpoints with the answers, so an endpoint that handles errors in its own way is
// noticed. That includes deleteOwnAccount, which turns some error codes into results; none of
// those codes may appear in this table.
TEST_F(DeviceEndpointsTest, EveryEndpointFailsWithTheKindOfItsAnswer)
{
    // The label is the error text of the body if there is one, otherwise "http_" plus the status:
    // the 429 body has no error and gives "http_429". A 200 that cannot be read gives
    // "unexpected".
    struct Case {
        const char* name;
        PeerAnswer answer;
        DeviceApiErrorKind kind;
        int status;
        const char* label;
    };
    // The two time-out rows cover different waits: one stops inside the body, so the limit must
    // also run while the body is read, and the other holds the answer back altogether. Both report
    // status 0, since no complete answer was received.
    const Case cases[] = {
        { "502 HTML", { .status = 502, .contentType = "text/html", .body = "<html><body>Bad gateway</body></html>" },
            DeviceApiErrorKind::server, 502, "http_502" },
        { "200 not JSON", { .status = 200, .contentType = "text/plain", .body = "ok" }, DeviceApiErrorKind::unexpected,
            200, "unexpected" },
        { "302 not followed", { .status = 302, .headers = { "Location: /elsewhere" }, .body = "" },
            DeviceApiErrorKind::unexpected, 302, "http_302" },
        { "401 revoked", PeerAnswer::json(401, R"({"ok":false,"error":"device_revoked"})"), DeviceApiErrorKind::revoked,
            401, "device_revoked" },
        { "403", PeerAnswer::json(403, R"({"ok":false,"error":"forbidden"})"), DeviceApiErrorKind::forbidden, 403,
            "forbidden" },
        { "429", { .status = 429, .headers = { "Retry-After: 90" }, .body = R"({"ok":false})" },
            DeviceApiErrorKind::rateLimited, 429, "http_429" },
        { "400 validation", PeerAnswer::json(400, R"({"ok":false,"error":"validation"})"),
            DeviceApiErrorKind::validation, 400, "validation" },
        { "stall inside the body", { .body = R"({"ok":true,"account":{}})", .stallAfter = 8 },
            DeviceApiErrorKind::timeout, 0, "timeout" },
        { "answer after the limit", { .body = R"({"ok":true})", .delay = milliseconds(1500) },
            DeviceApiErrorKind::timeout, 0, "timeout" },
    };
    // Only the cases about the time limit run against a short one: an answer that comes at
    // once must not turn into a time-out on a loaded machine.
    const auto patient = api(peer.url(s("/pos")), milliseconds(10000));
    // 250 ms is far below the 1500 ms delay of the late answer, so the client gives up first. The
    // price is the running time: 16 endpoints with two time-out cases each wait about 8 seconds in
    // total.
    const auto hasty = api(peer.url(s("/pos")), milliseconds(250));
    for (const Endpoint& e : endpoints()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(e.name) + ": " + c.name);
            peer.answer(c.answer);
            // The expected kind selects the client, so a new time-out row gets the short limit
            // without further changes.
            const Outcome outcome = run(c.kind == DeviceApiErrorKind::timeout ? *hasty : *patient, e.call);
            // The checks below dereference the outcome, which is undefined for an empty optional,
            // so an unexpected success has to end the test here.
            ASSERT_TRUE(outcome);
            EXPECT_EQ(outcome->kind(), c.kind);
            EXPECT_EQ(outcome->status(), c.status);
            EXPECT_EQ(outcome->label(), s(c.label));
            // The text of a failure must not repeat what was sent: the password is part of several
            // request bodies and the credential is in the header of each request.
            EXPECT_FALSE(outcome->toString().contains(kPassword));
            EXPECT_FALSE(outcome->toString().contains(kSecret));
        }
    }
}

// Two phases on one peer: first the certificate is unknown and each endpoint must fail, then it is
// trusted and one call must pass. The order matters, because the first phase needs the trust
// object not to exist yet.
TEST_F(DeviceEndpointsTest, OverTlsOnlyATrustedCertificateCarriesTheCredential)
{
    // Without a certificate the calls below would fail for the wrong reason and the first phase
    // would prove nothing.
    ASSERT_TRUE(test::throwAwayCertificate().valid()) << "openssl made no certificate";
    HttpPeer tls(HttpPeer::Transport::tls);
    const auto client = api(tls.url(s("/pos")));
    for (const Endpoint& e : endpoints()) {
        SCOPED_TRACE(e.name);
        const Outcome outcome = run(*client, e.call);
        ASSERT_TRUE(outcome);
        // The handshake fails before any HTTP is exchanged, hence the network kind and no status.
        EXPECT_EQ(outcome->kind(), DeviceApiErrorKind::network);
        EXPECT_EQ(outcome->status(), 0);
    }
    // Checked at the peer, because a failure seen by the client alone would not show that the
    // credential stayed unsent.
    EXPECT_TRUE(tls.requests().empty()) << "an untrusted server never sees a request";

    // A named object, so it lives until the end of the test; an unnamed temporary would be
    // destroyed before the call below starts.
    const test::TrustThrowAwayCertificate trust;
    tls.answer(PeerAnswer::json(200, R"({"ok":true,"userId":"cashier"})"));
    // A new client brings its own QNetworkAccessManager, so nothing is carried over from the
    // refused connections. The temporary lives to the end of the full expression, and run() waits
    // inside it.
    const Outcome trusted = run(*api(tls.url(s("/pos"))),
        [](const DeviceApi& a, auto done) { a.memberPassword(s("lina@example.com"), kPassword, reportRaw(done)); });
    EXPECT_FALSE(trusted);
    // Exactly one request also shows that none of the refused calls got through late.
    ASSERT_EQ(tls.requests().size(), 1u);
    EXPECT_EQ(tls.requests()[0].headers.at("authorization"), "Bearer " + kSecret.toUtf8());
}

// The peer in the other tests is reached over plain http too, so the refusal depends on the host
// and not on the scheme alone. The host is from a range reserved for documentation. An attempt
// left without a reply would end as a time-out instead of a network failure.
TEST_F(DeviceEndpointsTest, PlainHttpToAnotherHostIsNeverSent)
{
    const auto client = api(QUrl(s("http://192.0.2.10:8080/pos")));
    const Outcome outcome = run(*client,
        [](const DeviceApi& a, auto done) { a.memberPassword(s("lina@example.com"), kPassword, reportRaw(done)); });
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->kind(), DeviceApiErrorKind::network);
}

TEST_F(DeviceEndpointsTest, AccountAnswersAreRead)
{
    const auto client = api(peer.url());
    // The route is named without the query, although getAccount appends the acting user to the
    // target. The base has no "/pos" prefix here, so routes start at "/api".
    peer.route("GET", "/api/v1/device/account", PeerAnswer::fixture(200, s("data/fixtures/cloud/account.json")));
    const cloud::AccountInfo account
        = valueOf(answerOf<cloud::AccountInfo>([&](auto done) { client->getAccount(s("u-owner"), std::move(done)); }));
    EXPECT_EQ(account.userId, s("u-owner"));
    EXPECT_EQ(account.pendingEmail, s("aso.new@example.com"));
    EXPECT_EQ(account.locale, s("ckb"));

    peer.answer(PeerAnswer::json(200, R"({"ok":true,"account":{"userId":"u-owner"}})"));
    // The answer is a 200 with ok set to true, so it is the missing field alone that makes the
    // record unreadable.
    const auto noEmail = answerOf<cloud::AccountInfo>(
        [&](auto done) { client->updateAccountProfile(s("u-owner"), s("A"), std::nullopt, std::move(done)); });
    ASSERT_TRUE(std::holds_alternative<DeviceApiException>(noEmail)) << "an account without e-mail is unreadable";
    EXPECT_EQ(std::get<DeviceApiException>(noEmail).kind(), DeviceApiErrorKind::unexpected);
    // An absent phone is sent as null and not left out, unlike the code of the delete call, whose
    // key disappears.
    EXPECT_EQ(peer.requests().back().body, R"({"actorUserId":"u-owner","name":"A","phone":null})");

    // An empty text counts as no pending address, so callers have a single form of "none" to test
    // for.
    peer.answer(PeerAnswer::json(200, R"({"ok":true,"pendingEmail":""})"));
    EXPECT_EQ(valueOf(answerOf<std::optional<QString>>(
                  [&](auto done) { client->changeAccountEmail(s("u"), s("n@x.y"), kPassword, std::move(done)); })),
        std::nullopt);

    struct PartnerCase {
        const char* name;
        QByteArray body;
        AccountPartner expected;
    };
    // The name is tested for blankness but stored untouched: " Rafa " keeps its spaces, while
    // three spaces mean no partner. canSet is true only for a JSON true; the text "true" and a
    // missing key both give false. An empty phone becomes none.
    const PartnerCase partners[] = {
        { "partner with phone", R"({"ok":true,"canSet":true,"partner":{"name":" Rafa ","phoneE164":"+964750"}})",
            { PartnerInfo { s(" Rafa "), s("+964750") }, true } },
        { "blank name, canSet as text", R"({"ok":true,"canSet":"true","partner":{"name":"   "}})",
            { std::nullopt, false } },
        { "empty phone", R"({"ok":true,"partner":{"name":"Rafa","phoneE164":""}})",
            { PartnerInfo { s("Rafa"), std::nullopt }, false } },
    };
    for (const PartnerCase& c : partners) {
        SCOPED_TRACE(c.name);
        peer.answer(PeerAnswer::json(200, c.body));
        EXPECT_EQ(
            valueOf(answerOf<AccountPartner>([&](auto done) { client->accountPartner(s("u"), std::move(done)); })),
            c.expected);
    }
    // A missing phone reads the same as the empty one in the table above.
    peer.answer(PeerAnswer::json(200, R"({"ok":true,"partner":{"name":"Rafa"}})"));
    EXPECT_EQ(valueOf(answerOf<std::optional<PartnerInfo>>(
                  [&](auto done) { client->setAccountPartner(s("u"), s("C"), kPassword, std::move(done)); })),
        (PartnerInfo { s("Rafa"), std::nullopt }));

    peer.answer(PeerAnswer::json(200,
        R"({"ok":true,"needsCode":1,"maskedEmail":"a***@b.c","emailVerified":true,"blockedUntil":"2026-03-02T10:00:00Z"})"));
    const DeleteInfo info
        = valueOf(answerOf<DeleteInfo>([&](auto done) { client->deleteInfo(s("u"), std::move(done)); }));
    EXPECT_FALSE(info.needsCode) << "a number is not true";
    EXPECT_EQ(info.maskedEmail, s("a***@b.c"));
    EXPECT_TRUE(info.emailVerified);
    // The trailing Z is read as UTC. QDateTime compares instants, so a reading as local time would
    // fail on any machine not running at UTC.
    EXPECT_EQ(info.blockedUntil, QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC));
}

// Some refusals are steps of the deletion dialogue, such as asking for a code, and arrive as
// alternatives of AccountDeleteResult. The others, here a plain 403 and a 500, stay exceptions.
TEST_F(DeviceEndpointsTest, DeleteFailuresBecomeResults)
{
    struct Case {
        const char* name;
        PeerAnswer answer;
        std::optional<AccountDeleteResult> result; // none: the failure reaches the caller
    };
    // Missing or mistyped details fall back instead of failing: without resendInSeconds the wait
    // is 60, attemptsLeft sent as text counts as 0, and the date "soon" becomes none. A wait of
    // 29.6 seconds gives 30, where cutting off the fraction would give 29.
    const Case cases[] = {
        { "deleted", PeerAnswer::json(200, R"({"ok":true})"), AccountDeleted {} },
        { "code required, defaults", PeerAnswer::json(400, R"({"ok":false,"error":"code_required"})"),
            AccountDeleteCodeRequired { std::nullopt, false, 60, false } },
        { "code required, real wait",
            PeerAnswer::json(400,
                R"({"ok":false,"error":"code_required","maskedEmail":"a***@b.c","emailVerified":true,"resendInSeconds":29.6,"sent":true})"),
            AccountDeleteCodeRequired { s("a***@b.c"), true, 30, true } },
        { "code wrong, attempts as text",
            PeerAnswer::json(400, R"({"ok":false,"error":"code_wrong","attemptsLeft":"2"})"),
            AccountDeleteCodeWrong { 0 } },
        { "code wrong", PeerAnswer::json(400, R"({"ok":false,"error":"code_wrong","attemptsLeft":2})"),
            AccountDeleteCodeWrong { 2 } },
        { "code expired", PeerAnswer::json(400, R"({"ok":false,"error":"code_expired"})"),
            AccountDeleteCodeExpired {} },
        { "recent change",
            PeerAnswer::json(409, R"({"ok":false,"error":"delete_recent_change","until":"2026-03-05T00:00:00Z"})"),
            AccountDeleteRecentChange { QDateTime(QDate(2026, 3, 5), QTime(0, 0), Qt::UTC) } },
        { "recent change, no date",
            PeerAnswer::json(409, R"({"ok":false,"error":"delete_recent_change","until":"soon"})"),
            AccountDeleteRecentChange { std::nullopt } },
        { "forbidden", PeerAnswer::json(403, R"({"ok":false})"), std::nullopt },
        { "server", PeerAnswer::json(500, R"({"ok":false,"error":"boom"})"), std::nullopt },
    };
    const auto client = api(peer.url());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        peer.answer(c.answer);
        // The request is the same for each row, with no code, so the result can only come from the
        // answer.
        const auto answer = answerOf<AccountDeleteResult>(
            [&](auto done) { client->deleteOwnAccount(s("u"), std::nullopt, kPassword, std::move(done)); });
        if (c.result) {
            EXPECT_EQ(valueOf(answer), *c.result);
        } else {
            EXPECT_TRUE(std::holds_alternative<DeviceApiException>(answer));
        }
    }
}

TEST_F(DeviceEndpointsTest, DeviceAnswersAreRead)
{
    const auto client = api(peer.url());
    struct ProfileCase {
        QByteArray body;
        DeviceProfileAnswer expected;
    };
    // Both rounds ask for "owner", but the second answer says "manager" and must give false: the
    // result follows the answer, not the request. The text "true" for repull does not count as
    // true.
    for (const ProfileCase& c : { ProfileCase { R"({"ok":true,"profile":"owner","repull":true})", { true, true } },
             ProfileCase { R"({"ok":true,"profile":"manager","repull":"true"})", { false, false } } }) {
        peer.answer(PeerAnswer::json(200, c.body));
        EXPECT_EQ(valueOf(answerOf<DeviceProfileAnswer>(
                      [&](auto done) { client->setProfile(s("u"), s("owner"), std::move(done)); })),
            c.expected);
    }

    peer.route("POST", "/api/v1/device/branches", PeerAnswer::fixture(200, s("data/fixtures/cloud/branches.json")));
    const BranchTicket ticket
        = valueOf(answerOf<BranchTicket>([&](auto done) { client->branches(s("2580"), s("u"), std::move(done)); }));
    EXPECT_EQ(ticket.ticket, s("tk-1"));
    // Stops the test on a wrong size, because the lines below index both entries.
    ASSERT_EQ(ticket.branches.size(), 2u) << "a text and an entry without id are skipped";
    EXPECT_TRUE(ticket.branches[0].current) << "named by currentStoreId";
    EXPECT_FALSE(ticket.branches[1].current);
    EXPECT_EQ(ticket.branches[1].businessTypeKey, s("RESTAURANT"));
    EXPECT_EQ(ticket.expiresAt, QDateTime(QDate(2026, 3, 1), QTime(9, 40), Qt::UTC));

    // Registering the same method and path again replaces the earlier answer. An empty branch list
    // with a ticket is accepted in the request test, so the missing ticket is what fails here.
    peer.route("POST", "/api/v1/device/branches", PeerAnswer::json(200, R"({"ok":true,"branches":[]})"));
    const auto noTicket
        = answerOf<BranchTicket>([&](auto done) { client->branches(s("2580"), s("u"), std::move(done)); });
    ASSERT_TRUE(std::holds_alternative<DeviceApiException>(noTicket));
    EXPECT_EQ(std::get<DeviceApiException>(noTicket).kind(), DeviceApiErrorKind::unexpected);

    peer.route("POST", "/api/v1/device/branches",
        PeerAnswer::json(429, R"({"ok":false,"error":"rate_limited","key":"branchSwitchRate"})"));
    const auto rate = answerOf<BranchTicket>([&](auto done) { client->branches(s("9999"), s("u"), std::move(done)); });
    ASSERT_TRUE(std::holds_alternative<DeviceApiException>(rate));
    EXPECT_EQ(std::get<DeviceApiException>(rate).key(), s("branchSwitchRate"));
    // Without minutes in the answer the wait falls back to 15; a value that was sent, such as 4,
    // is passed through.
    EXPECT_EQ(branchSwitchWaitMinutes(std::get<DeviceApiException>(rate).minutes()), 15) << "no minutes sent";
    EXPECT_EQ(branchSwitchWaitMinutes(4), 4);

    peer.route(
        "POST", "/api/v1/device/switch-store", PeerAnswer::fixture(200, s("data/fixtures/cloud/registration.json")));
    const Registration switched = valueOf(answerOf<Registration>(
        [&](auto done) { client->switchStore(s("fp"), s("store-1"), s("tk-1"), std::move(done)); }));
    EXPECT_EQ(switched.storeId, s("store-1"));
    EXPECT_EQ(switched.secret, s("reg-secret-7Q"));
    // The route still answers with the registration of store-1 while store-2 is asked for. The
    // mismatch must be refused, and the credential in that answer must not leak into the text of
    // the failure.
    const auto other = answerOf<Registration>(
        [&](auto done) { client->switchStore(s("fp"), s("store-2"), s("tk-1"), std::move(done)); });
    ASSERT_TRUE(std::holds_alternative<DeviceApiException>(other)) << "a registration for another store";
    EXPECT_FALSE(std::get<DeviceApiException>(other).toString().contains(s("reg-secret-7Q")));

    peer.route(
        "GET", "/api/v1/products/p1/movements", PeerAnswer::fixture(200, s("data/fixtures/cloud/movements.json")));
    const std::vector<json> movements = valueOf(
        answerOf<std::vector<json>>([&](auto done) { client->productMovements(s("u"), s("p1"), std::move(done)); }));
    // Guards the access to the first element below.
    ASSERT_EQ(movements.size(), 1u);
    EXPECT_EQ(movements[0].at("typeKey"), "SALE");
}

} // namespace

} // namespace device_endpoints_test
