/*
 * Checks how registration requests are built, how the server's answers are read and how failures
 * are reported. The first tests need no network: they hand status, body and headers straight to
 * the parser, or compare the JSON a request object produces. The fixture tests send through a peer
 * and run the event loop until the callback delivers a RegisterOutcome, which holds a finished
 * registration, a list of stores to choose from, or a failure. A choice of store is answered by
 * sending the same request again with the store's id.
 */
#include "data/cloud/registration_client.h"
#include "support/event_loop.h"
#include "support/http_peer.h"

#include <gtest/gtest.h>

namespace registration_client_test {

using namespace tarlex;
using json = nlohmann::ordered_json;
using test::HttpPeer;
using test::PeerAnswer;

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// The fixed present moment handed to the parser, so that expected times can be compared exactly.
const QDateTime kNow(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC);

RegisterOutcome parse(int status, const char* body, std::map<QByteArray, QByteArray> headers = {})
{
    return parseRegisterResponse(status, s(body), headers, kNow);
}

// Any other outcome is recorded as a test failure and then returned as a network failure with
// status -1. A caller that expects the network code would match that value, so there only the
// EXPECT_TRUE reports the mistake.
RegisterFailed failedOf(const RegisterOutcome& outcome)
{
    const auto* failed = std::get_if<RegisterFailed>(&outcome);
    EXPECT_TRUE(failed) << "expected a failure";
    return failed ? *failed : RegisterFailed { .code = RegisterErrorCode::network, .status = -1 };
}

TEST(RegisterResponse, FailuresByCodeAndStatus)
{
    struct Case {
        const char* name;
        int status;
        const char* body;
        std::map<QByteArray, QByteArray> headers;
        RegisterErrorCode code;
        // The expected wait in seconds. Rows that leave it out assert that no wait is reported.
        std::optional<int64_t> retryAfter = std::nullopt;
    };
    // A known error code in the body decides first, even under 404 or 200; otherwise the status
    // does. A rate limit always gets a wait: 2.2 is rounded up to 3, 7200 is cut to 3600, 0 is
    // raised to 1, and with no value at all it is 30. The last row offers a wait in both body and
    // header, but it is dropped because the code is not a rate limit.
    const Case cases[] = {
        { "500 not JSON", 500, "<html>oops</html>", {}, RegisterErrorCode::serverError },
        { "404 empty", 404, "", {}, RegisterErrorCode::serverNotReady },
        { "403 without a code", 403, "{}", {}, RegisterErrorCode::unexpected },
        { "401 without a code", 401, "{}", {}, RegisterErrorCode::invalidCredentials },
        { "unknown code, status decides", 502, R"({"error":"teapot"})", {}, RegisterErrorCode::serverError },
        { "code wins over status", 404, R"({"ok":false,"error":"email_taken"})", {}, RegisterErrorCode::emailTaken },
        { "ok as text", 200, R"({"ok":"true","error":"role_not_allowed"})", {}, RegisterErrorCode::roleNotAllowed },
        { "rate 2.2", 429, R"({"retryAfterSeconds":2.2})", {}, RegisterErrorCode::rateLimited, 3 },
        { "rate header 7200", 429, "{}", { { "retry-after", "7200" } }, RegisterErrorCode::rateLimited, 3600 },
        { "rate neither", 400, R"({"error":"rate_limited"})", {}, RegisterErrorCode::rateLimited, 30 },
        { "rate zero", 429, R"({"retryAfterSeconds":0})", {}, RegisterErrorCode::rateLimited, 1 },
        { "a wait on another code", 401, R"({"error":"invalid_credentials","retryAfterSeconds":5})",
            { { "retry-after", "9" } }, RegisterErrorCode::invalidCredentials },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RegisterFailed failed = failedOf(parse(c.status, c.body, c.headers));
        EXPECT_EQ(failed.code, c.code);
        EXPECT_EQ(failed.status, c.status);
        EXPECT_EQ(failed.retryAfter, c.retryAfter);
    }

    // Of the five details, three are kept: both for phone and the one whose path is the number 3.
    // The entry without a path and the bare text are dropped.
    const RegisterFailed validation = failedOf(parse(200,
        R"({"ok":false,"error":"validation","reason":"passwordTooLong","details":[{"path":"phone","message":"phoneInvalid"},)"
        R"({"message":"no path"},{"path":3},"text",{"path":"phone","message":"second"}]})"));
    EXPECT_EQ(validation.code, RegisterErrorCode::validation);
    EXPECT_EQ(validation.status, 200);
    // With two entries for one path, the first message wins.
    EXPECT_EQ(validation.detailFor(s("phone")), s("phoneInvalid"));
    EXPECT_EQ(validation.detailFor(s("3")), QString()) << "a numeric path as text, no message";
    // An unknown path gives nullopt, unlike the entry above, which exists but has no message.
    EXPECT_EQ(validation.detailFor(s("email")), std::nullopt);
    EXPECT_EQ(validation.details.size(), 3u);
    EXPECT_EQ(validation.reason, s("passwordTooLong"));
    // The text form carries the code and status, but not the reason or the details.
    EXPECT_EQ(validation.toString(), s("RegisterFailed(validation, status 200)"));
}

TEST(RegisterResponse, SuccessesAndChoices)
{
    const RegisterOutcome done = parse(200,
        R"({"ok":true,"device":{"id":"d1","secret":"","profile":" owner ","code":"  "},"store":{"id":"s1"},)"
        R"("user":{"id":"u1","roleKey":""},"account":{"email":"a@b.c"}})");
    ASSERT_TRUE(std::holds_alternative<RegisterDone>(done));
    const Registration& r = std::get<RegisterDone>(done).registration;
    // QString treats null and empty as equal, so these checks do not tell the two apart.
    EXPECT_EQ(r.secret, QString()) << "an empty secret passes";
    EXPECT_EQ(r.profile, s(" owner ")) << "kept as sent";
    EXPECT_EQ(r.code, QString()) << "blank gives the default";
    // The empty roleKey in the answer falls back to OWNER, and the business type, which the store
    // does not name, to SUPERMARKET.
    EXPECT_EQ(r.roleKey, s("OWNER"));
    EXPECT_EQ(r.businessTypeKey, s("SUPERMARKET"));
    EXPECT_EQ(r.serverTime, kNow) << "no server time: now";
    EXPECT_EQ(r.email, s("a@b.c"));
    // The account is present but lacks the flag, so the value stays unknown and does not become
    // false.
    EXPECT_EQ(r.emailVerified, std::nullopt);

    // The secret may be empty, as above, but the key itself must be there.
    EXPECT_EQ(failedOf(parse(200, R"({"ok":true,"device":{"id":"d1"},"store":{"id":"s1"},"user":{"id":"u1"}})")).code,
        RegisterErrorCode::unexpected)
        << "no secret";
    // A choice without stores leaves the user nothing to pick, so it counts as a failure; the
    // failure keeps the status of the answer, here 201.
    EXPECT_EQ(failedOf(parse(201, R"({"ok":true,"step":"choose_store","stores":[]})")).status, 201);
    EXPECT_EQ(
        failedOf(parse(200, R"({"ok":true,"step":"choose_store","stores":[]})")).code, RegisterErrorCode::unexpected);

    // Only s2 survives: the first store has no name and the second has a number as its id. One bad
    // entry does not spoil the rest, and the blank organization name is read as none.
    const RegisterOutcome choose = parse(200,
        R"({"ok":true,"step":"choose_store","stores":[{"id":"s1"},{"id":2,"name":"x"},{"id":"s2","name":"B","organizationName":" "}]})");
    ASSERT_TRUE(std::holds_alternative<RegisterChooseStore>(choose));
    EXPECT_EQ(std::get<RegisterChooseStore>(choose).stores,
        (std::vector<StoreChoice> { { s("s2"), s("B"), s("SUPERMARKET"), QString() } }));
}

TEST(RegisterRequests, Bodies)
{
    const RegisterRequest first {
        .email = s(" aso@example.com "), .password = s(" pw "), .device = json { { "fingerprint", "f" } }
    };
    // The e-mail is trimmed but the password is sent exactly as typed, since its spaces may be
    // part of it. An unset store is written as null, while an unset profile is left out. The text
    // comparison relies on ordered_json keeping keys in insertion order.
    EXPECT_EQ(first.toJson().dump(),
        R"({"email":"aso@example.com","password":" pw ","storeId":null,"device":{"fingerprint":"f"}})");
    RegisterRequest again = first;
    again.profile = s("terminal");
    EXPECT_EQ(again.withStore(s("s2")).toJson().dump(),
        R"({"email":"aso@example.com","password":" pw ","storeId":"s2","profile":"terminal","device":{"fingerprint":"f"}})");

    AccountRegisterRequest signUp { .name = s(" Aso "),
        .shopName = s(" Corner "),
        .businessTypeKey = s("SUPERMARKET"),
        .reservationsEnabled = true,
        .phone = s("  "),
        .email = s(" a@b.c "),
        .password = s("pw"),
        .locale = s("ckb"),
        .device = json::object(),
        .referralCode = s(" R1 "),
        .sourceKey = s("friend"),
        .sourceNote = s("my cousin"),
        .demoId = s("demo-1") };
    // The country code is not set above, so IQ is its default. The blank phone is left out, and so
    // is sourceNote, because the source is "friend".
    EXPECT_EQ(signUp.toJson().dump(),
        R"({"name":"Aso","shopName":"Corner","businessTypeKey":"SUPERMARKET","countryCode":"IQ","email":"a@b.c",)"
        R"("password":"pw","locale":"ckb","reservationsEnabled":true,"device":{},"referralCode":"R1","sourceKey":"friend","demoId":"demo-1"})");
    // The note is sent with the source "other", and even then only if it is not blank.
    signUp.sourceKey = s("other");
    EXPECT_EQ(signUp.toJson().at("sourceNote"), "my cousin");
    signUp.sourceNote = s("  ");
    EXPECT_FALSE(signUp.toJson().contains("sourceNote"));
}

// GoogleTest builds a new fixture for each test, so the peer's queue and log never carry over from
// one test to the next.
class RegistrationClientTest : public ::testing::Test {
protected:
    // Turns the callback into a return value by running the event loop until it fires. If it never
    // does, the result is a failure with status -1, which differs from the empty status of a real
    // network failure.
    RegisterOutcome call(const RegistrationClient& client, const RegisterRequest& request)
    {
        std::optional<RegisterOutcome> outcome;
        client.registerDevice(request, [&](const RegisterOutcome& o) { outcome = o; });
        EXPECT_TRUE(test::processEventsUntil([&] { return outcome.has_value(); }));
        return outcome.value_or(RegisterOutcome(RegisterFailed { .status = -1 }));
    }

    HttpPeer peer;
    RegisterRequest request {
        .email = s("aso@example.com"), .password = s("Pa55-word!"), .device = json { { "hwid", "H" } }
    };
};

TEST_F(RegistrationClientTest, ChooseAStoreThenRegister)
{
    // The queue is used in order, so the first call gets the store list and the second the
    // registration.
    peer.answers({ PeerAnswer::fixture(200, s("data/fixtures/cloud/choose_store.json")),
        PeerAnswer::fixture(200, s("data/fixtures/cloud/registration.json")) });
    // The base address has a path and a trailing slash: the API path goes after /pos without
    // doubling the slash.
    const RegistrationClient client(peer.url(s("/pos/")), [] { return kNow; });
    EXPECT_EQ(client.registerUri().path(), s("/pos/api/v1/device/register"));
    EXPECT_EQ(client.accountUri().path(), s("/pos/api/v1/account/register"));

    const RegisterOutcome choose = call(client, request);
    ASSERT_TRUE(std::holds_alternative<RegisterChooseStore>(choose));
    const std::vector<StoreChoice>& stores = std::get<RegisterChooseStore>(choose).stores;
    ASSERT_EQ(stores.size(), 2u);
    EXPECT_EQ(stores[1].businessTypeKey, s("SUPERMARKET"));

    const RegisterOutcome done = call(client, request.withStore(stores[0].id));
    ASSERT_TRUE(std::holds_alternative<RegisterDone>(done));
    const Registration& r = std::get<RegisterDone>(done).registration;
    EXPECT_EQ(r.deviceId, s("dev-1"));
    EXPECT_EQ(r.storeId, s("store-1"));
    // The answer's time is 1.5 seconds after kNow, which shows that the server's value was used
    // and not the clock's.
    EXPECT_EQ(r.serverTime, QDateTime(QDate(2026, 3, 1), QTime(9, 30, 1, 500), Qt::UTC));
    EXPECT_EQ(r.emailVerified, true);

    ASSERT_EQ(peer.requests().size(), 2u);
    for (const test::PeerRequest& sent : peer.requests()) {
        EXPECT_EQ(sent.method, "POST");
        EXPECT_EQ(sent.target, "/pos/api/v1/device/register");
        EXPECT_EQ(sent.headers.at("content-type"), "application/json");
        EXPECT_EQ(sent.headers.at("accept"), "application/json");
        // The e-mail and password travel in the body; registration sends no authorization header.
        EXPECT_FALSE(sent.headers.contains("authorization"));
    }
    EXPECT_EQ(peer.requests()[0].body,
        R"({"email":"aso@example.com","password":"Pa55-word!","storeId":null,"device":{"hwid":"H"}})");
    EXPECT_EQ(json::parse(peer.requests()[1].body.toStdString()).at("storeId"), "store-1");
}

TEST_F(RegistrationClientTest, NoAnswerIsANetworkFailure)
{
    struct Case {
        const char* name;
        PeerAnswer answer;
    };
    const Case cases[] = {
        { "silent", { .kind = PeerAnswer::Kind::silent } },
        { "stall inside the body", { .body = R"({"ok":true,"device":{})", .stallAfter = 5 } },
        { "dropped", { .kind = PeerAnswer::Kind::close } },
    };
    // The 300 ms limit ends the silent and stalled rows; the dropped one ends when the connection
    // closes.
    const RegistrationClient client(peer.url(), {}, std::chrono::milliseconds(300));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        peer.answer(c.answer);
        const RegisterFailed failed = failedOf(call(client, request));
        EXPECT_EQ(failed.code, RegisterErrorCode::network);
        // An answer cut off midway reports no status either, so a status means that a whole answer
        // came.
        EXPECT_EQ(failed.status, std::nullopt);
        EXPECT_FALSE(failed.toString().contains(request.password));
    }

    // Plain http to a host like this is reported with the ordinary network code; there is no
    // separate one for it.
    const RegistrationClient elsewhere(QUrl(s("http://192.0.2.10")));
    EXPECT_EQ(failedOf(call(elsewhere, request)).code, RegisterErrorCode::network) << "no password in the clear";

    RegistrationClient closed(peer.url());
    closed.close();
    // The rows above have already filled the log, so the count is taken just before the call. A
    // closed client still runs the callback, and the unchanged count shows that it sent nothing.
    const size_t before = peer.requests().size();
    EXPECT_EQ(failedOf(call(closed, request)).code, RegisterErrorCode::network);
    EXPECT_EQ(peer.requests().size(), before);
}

TEST_F(RegistrationClientTest, SignUpOverTls)
{
    ASSERT_TRUE(test::throwAwayCertificate().valid()) << "openssl made no certificate";
    HttpPeer tls(HttpPeer::Transport::tls);
    tls.route("POST", "/api/v1/account/register", PeerAnswer::fixture(200, s("data/fixtures/cloud/registration.json")));
    const AccountRegisterRequest signUp { .name = s("Aso"),
        .shopName = s("Corner"),
        .businessTypeKey = s("SUPERMARKET"),
        .email = s("a@b.c"),
        .password = s("pw"),
        .locale = s("ar") };
    // Does for createAccount what the fixture's call does for registerDevice. A client passed as a
    // temporary lives until the end of the full expression, so it outlasts the wait in here.
    const auto create = [&](const RegistrationClient& client) {
        std::optional<RegisterOutcome> outcome;
        client.createAccount(signUp, [&](const RegisterOutcome& o) { outcome = o; });
        EXPECT_TRUE(test::processEventsUntil([&] { return outcome.has_value(); }));
        return outcome.value_or(RegisterOutcome(RegisterFailed {}));
    };
    EXPECT_EQ(failedOf(create(RegistrationClient(tls.url()))).code, RegisterErrorCode::network) << "untrusted";
    EXPECT_TRUE(tls.requests().empty());

    // Must come after the refused attempt. The next call builds a new client, and the single
    // logged request is then the trusted one.
    const test::TrustThrowAwayCertificate trust;
    EXPECT_TRUE(std::holds_alternative<RegisterDone>(create(RegistrationClient(tls.url()))));
    ASSERT_EQ(tls.requests().size(), 1u);
    EXPECT_EQ(tls.requests()[0].target, "/api/v1/account/register");
}

} // namespace

} // namespace registration_client_test
