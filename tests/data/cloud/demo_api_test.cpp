/*
 * Checks the demo client at two levels. Plain tests hand statuses, bodies and drafts straight to
 * the parsing and JSON code, while the fixture tests send real requests to a scripted HTTP peer.
 * In those, the peer's answer is set before the call, the callback stores its result in an
 * optional, and the event loop runs until that optional is filled. The requests the peer recorded
 * are then compared with the expected address, headers and fields. Several checks compare dumped
 * JSON text, so the order of the fields counts as well as their values.
 */
#include "data/cloud/demo_api.h"
#include "support/event_loop.h"
#include "support/http_peer.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

namespace demo_api_test {

using namespace tarlex;
using json = nlohmann::ordered_json;

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

TEST(DemoResponse, SuccessAndFailureMapping)
{
    struct Case {
        const char* name;
        int status;
        const char* body;
        std::optional<DemoApiError> error; // none: success
    };
    // The rows pin down which of status and body decides. A 429 is rateLimited whatever error the
    // body names, and a 400 becomes rateLimited through its body alone. A 404 that names
    // validation is validation; only the bare 404 means notSupported. A 200 needs either ok true
    // or a demoId to pass.
    const Case cases[] = {
        { "ok true", 200, R"({"ok":true})", std::nullopt },
        { "demoId without ok", 200, R"({"demoId":"d1"})", std::nullopt },
        { "200 with neither", 200, R"({"ok":false})", DemoApiError::unexpected },
        { "200 not JSON", 200, "<html>", DemoApiError::unexpected },
        { "demo_unknown", 401, R"({"error":"demo_unknown"})", DemoApiError::demoUnknown },
        { "404 validation", 404, R"({"error":"validation"})", DemoApiError::validation },
        { "404 bare", 404, "", DemoApiError::notSupported },
        { "429 any error", 429, R"({"error":"demo_unknown_x"})", DemoApiError::rateLimited },
        { "400 rate_limited", 400, R"({"error":"rate_limited"})", DemoApiError::rateLimited },
        { "409", 409, R"({"error":"conflict"})", DemoApiError::unexpected },
        { "503 html", 503, "<html>down</html>", DemoApiError::server },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = parseDemoResponse(c.status, s(c.body));
        if (!c.error) {
            EXPECT_TRUE(std::holds_alternative<json>(result));
            continue;
        }
        // Asserted rather than expected, because std::get on the other alternative would throw and
        // hide which row went wrong.
        ASSERT_TRUE(std::holds_alternative<DemoApiFailure>(result));
        const DemoApiFailure& failure = std::get<DemoApiFailure>(result);
        EXPECT_EQ(failure.error, *c.error);
        EXPECT_EQ(failure.status, c.status);
        // None of the rows carries a details list, so the failure must hold an empty one.
        EXPECT_TRUE(failure.details.empty());
    }
}

TEST(DemoResponse, DetailsKeepEntriesWithAPath)
{
    // Six entries go in and two come out. An entry stays if it has a path: the number 3 becomes
    // the text "3", and a missing message becomes an empty one. Entries with a null path, with no
    // path, or that are not objects at all are dropped.
    const auto result = parseDemoResponse(
        400, s(R"({"error":"validation","details":[{"message":"bad","path":"contact.email"},{"message":"no path"},
            {"path":3},{"path":null,"message":"x"},"text",7]})"));
    ASSERT_TRUE(std::holds_alternative<DemoApiFailure>(result));
    const std::vector<DemoApiDetail> expected { { .message = s("bad"), .path = s("contact.email") },
        { .message = QString(), .path = s("3") } };
    EXPECT_EQ(std::get<DemoApiFailure>(result).details, expected);
}

TEST(DemoContactJson, TrimmedNonBlankFieldsOnly)
{
    DemoContactDraft draft { .contact
        = { .name = s("  Aso  "), .email = s("   "), .phone = s("0750"), .phoneCountry = s("IQ") },
        .sourceKey = s("other"),
        .sourceNote = s(" a friend "),
        .referralCode = s(" P-1 ") };
    // Encoding trims each text and leaves out what is blank afterwards, so the e-mail made of
    // spaces does not appear while "  Aso  " is written as "Aso".
    const QString text = draft.encode();
    EXPECT_EQ(text,
        s(R"({"name":"Aso","phone":"0750","phoneCountry":"IQ","sourceKey":"other",)"
          R"("sourceNote":"a friend","referralCode":"P-1"})"));
    const DemoContactDraft back = DemoContactDraft::decode(text);
    EXPECT_EQ(back.contact.name, s("Aso"));
    // The blank e-mail was never written, so it comes back as unset and not as an empty text.
    EXPECT_FALSE(back.contact.email);
    EXPECT_EQ(back.referralCode, s("P-1"));
    // The draft is const, so withoutReferral must hand back a changed draft: the code is gone
    // there, while the note beside it stays.
    EXPECT_FALSE(back.withoutReferral().referralCode);
    EXPECT_EQ(back.withoutReferral().sourceNote, s("a friend"));

    // Stored text that is no JSON object, or that has a field of the wrong type, gives a blank
    // draft. An exception out of decode would fail the test.
    for (const char* unreadable : { "", "[1,2]", "not json", R"({"name":5})" }) {
        SCOPED_TRACE(unreadable);
        EXPECT_EQ(DemoContactDraft::decode(s(unreadable)), DemoContactDraft {});
    }
    EXPECT_EQ(DemoContactDraft::decode(std::nullopt), DemoContactDraft {});
}

TEST(DemoContactJson, RegisterRequestLeavesOutWhatIsEmpty)
{
    DemoRegisterRequest request { .device = { { "fingerprint", "f" } },
        .businessTypeKey = s("SUPERMARKET"),
        .locale = s("ar"),
        .contact = { .phoneCountry = s("IQ") },
        .sourceKey = s("Other"),
        .sourceNote = s("note"),
        .referralCode = s("  ") };
    // Because the contact counts as empty, toJson leaves out the whole object, country included.
    // The note is left out too: it goes along only with the exact key "other", and "Other" with a
    // capital does not match.
    EXPECT_TRUE(request.contact.isEmpty()) << "the country alone is no contact";
    EXPECT_EQ(request.toJson().dump(),
        R"({"device":{"fingerprint":"f"},"businessTypeKey":"SUPERMARKET","locale":"ar","sourceKey":"Other"})");
    request.sourceKey = s("other");
    // One real contact field is enough to bring the contact object back, and the phone country
    // then goes with it. The referral code is still blank and stays out.
    request.contact.email = s(" a@b.c ");
    EXPECT_EQ(request.toJson().dump(),
        R"({"device":{"fingerprint":"f"},"businessTypeKey":"SUPERMARKET","locale":"ar",)"
        R"("contact":{"email":"a@b.c","phoneCountry":"IQ"},"sourceKey":"other",)"
        R"("sourceNote":"note"})");
}

TEST(DemoContactJson, CountersAreClamped)
{
    // Each counter is held between 0 and 10,000,000: -3 is sent as 0 and 20,000,000 as 10,000,000,
    // while 4 and 0 pass unchanged.
    const DemoCounters counters { .sales = -3, .itemsAdded = 20'000'000, .itemsDeleted = 4, .customersAdded = 0 };
    EXPECT_EQ(counters.toJson().dump(), R"({"sales":0,"itemsAdded":10000000,"itemsDeleted":4,"customersAdded":0})");
}

class DemoApiTest : public ::testing::Test {
protected:
    DemoApi api(std::chrono::milliseconds timeout = std::chrono::seconds(20))
    {
        // The base address ends in a slash, yet the targets checked below hold a single one, so
        // the client has to join the two parts without doubling it.
        return DemoApi(peer.url(QStringLiteral("/pos/")), std::make_shared<QNetworkAccessManager>(), timeout);
    }
    // Runs the event loop until the callback has filled the slot. If it never does, the
    // expectation fails and a default R is returned, so the test goes on to its other checks
    // instead of reading an empty optional. R therefore needs a default constructor.
    template <class R> R wait(std::optional<R>& slot)
    {
        EXPECT_TRUE(test::processEventsUntil([&] { return slot.has_value(); }));
        return slot.value_or(R {});
    }
    // The index counts the requests the peer received in this test, from 0. A missing request or a
    // body that is no JSON throws, which fails the test.
    json sentBody(size_t index = 0) const { return json::parse(peer.requests().at(index).body.toStdString()); }

    test::HttpPeer peer;
};

TEST_F(DemoApiTest, RegisterPostsTheRequestAndReadsTheAnswer)
{
    struct Case {
        const char* name;
        const char* body;
        DemoRegisterResult expected;
    };
    // A 200 is not enough for a registration: without a token, or with an empty one, the result is
    // an unexpected failure with status 0, not 200. A referral word the client does not know, such
    // as "maybe", is read as "none".
    const Case cases[] = {
        { "registered", R"({"ok":true,"demoId":"d1","token":"t1","referral":"unknown"})",
            DemoRegistered { .demoId = s("d1"), .token = s("t1"), .referral = s("unknown") } },
        { "odd referral", R"({"demoId":"d1","token":"t1","referral":"maybe"})",
            DemoRegistered { .demoId = s("d1"), .token = s("t1"), .referral = s("none") } },
        { "empty token", R"({"ok":true,"demoId":"d1","token":""})",
            DemoApiFailure { .error = DemoApiError::unexpected, .status = 0 } },
        { "no token", R"({"ok":true,"demoId":"d1"})",
            DemoApiFailure { .error = DemoApiError::unexpected, .status = 0 } },
    };
    const DemoApi client = api();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        peer.answer(test::PeerAnswer::json(200, c.body));
        std::optional<DemoRegisterResult> result;
        client.registerDemo(
            { .businessTypeKey = s("CAFE"), .locale = s("en") }, [&](const DemoRegisterResult& r) { result = r; });
        EXPECT_EQ(wait(result), c.expected);
    }
    // Every row posts the same request, so checking the first one covers them all.
    const test::PeerRequest& sent = peer.requests().front();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.target, "/pos/api/v1/demo/register");
    EXPECT_EQ(sent.headers.at("content-type"), "application/json");
    EXPECT_EQ(sent.headers.at("accept"), "application/json");
    EXPECT_FALSE(sent.headers.contains("authorization"));
    // The device object is sent even when it is empty, while the unset contact, source and
    // referral fields are left out.
    EXPECT_EQ(sentBody(), json::parse(R"({"device":{},"businessTypeKey":"CAFE","locale":"en"})"));
}

TEST_F(DemoApiTest, PingAndForgetSendTheirFields)
{
    const DemoApi client = api();
    std::optional<DemoResult> pinged;
    client.ping({ .appVersion = s("2.3.0+41"),
                    .counters = { .sales = 2 },
                    .demoId = s("d1"),
                    .osVersion = s("linux"),
                    .token = s("t1") },
        [&](const DemoResult& r) { pinged = r; });
    EXPECT_TRUE(std::holds_alternative<DemoOk>(wait(pinged)));
    EXPECT_EQ(peer.requests().at(0).target, "/pos/api/v1/demo/ping");
    EXPECT_EQ(sentBody(0),
        json::parse(R"({"demoId":"d1","token":"t1","appVersion":"2.3.0+41","osVersion":"linux",)"
                    R"("counters":{"sales":2,"itemsAdded":0,"itemsDeleted":0,"customersAdded":0}})"));

    // Must be set before forget is called, since the peer would otherwise give the answer it gave
    // to the ping.
    peer.answer(test::PeerAnswer::json(404, R"({"error":"demo_unknown"})"));
    std::optional<DemoResult> forgotten;
    client.forget(s("d1"), s("t1"), [&](const DemoResult& r) { forgotten = r; });
    // The error text decides here and not the status: demo_unknown means the same with a 404 as
    // with the 401 in the table above, and the status is kept beside it.
    EXPECT_EQ(wait(forgotten), DemoResult(DemoApiFailure { .error = DemoApiError::demoUnknown, .status = 404 }));
    EXPECT_EQ(peer.requests().at(1).target, "/pos/api/v1/demo/forget");
    EXPECT_EQ(sentBody(1), json::parse(R"({"demoId":"d1","token":"t1"})"));
}

TEST_F(DemoApiTest, NoAnswerIsANetworkFailure)
{
    struct Case {
        const char* name;
        test::PeerAnswer answer;
    };
    const Case cases[] = {
        { "connection dropped", { .kind = test::PeerAnswer::Kind::close } },
        { "no answer in time", { .kind = test::PeerAnswer::Kind::silent } },
        { "body never completes", { .kind = test::PeerAnswer::Kind::headersOnly, .body = "{\"ok\":" } },
    };
    // The silent and the unfinished answer end only through the client's own time limit, so it is
    // cut from 20 seconds to 300 ms.
    const DemoApi client = api(std::chrono::milliseconds(300));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        peer.answer(c.answer);
        std::optional<DemoResult> result;
        client.forget(s("d1"), s("t1"), [&](const DemoResult& r) { result = r; });
        // A dropped connection and a time-out give the same failure here. The status is 0 even in
        // the row where headers did arrive, because the answer never became complete.
        EXPECT_EQ(wait(result), DemoResult(DemoApiFailure { .error = DemoApiError::network, .status = 0 }));
    }
}

} // namespace

} // namespace demo_api_test
