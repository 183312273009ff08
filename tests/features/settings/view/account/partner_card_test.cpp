// The partner card of the account page against the loopback cloud: only the shop's owner sees
// it (and nothing is asked for anyone else), the owner enters the partner's code once with the
// account password, refusals keep the sheet open with the typed values, and the partner then
// shows with call and WhatsApp; loading failures stay inside the card with a retry.

#include "data/db/table_access.h"
#include "features/settings/account_page.h"
#include "features/settings/view/account/partner_card.h"
#include "platform/store_rules.h"
#include "services/account/account_partner.h"

#include <QTest>
#include <QToolButton>

namespace partner_card_test {

using namespace tarlex;
using settings_account::PartnerCard;
using settings_account::account_page::AccountPage;
using settings_account::account_page::PageOptions;
using Json = nlohmann::ordered_json;

namespace {

constexpr const char* kPartnerPath = "/api/v1/device/account/partner";

// Shared ground for the tests here: one member per role and one referral code, each member with a
// password of its own. The first member names no role and so takes the default of the desk; the
// tests treat it as the owner. The manager and the cashier share an email, so the user id, not the
// email, tells them apart.
void seatOwner(test::LoopbackCloud& cloud)
{
    test::LoopbackAccountDesk& desk = cloud.accountDesk();
    desk.addMember({ .userId = QStringLiteral("m-owner"),
        .password = QStringLiteral("owner pass"),
        .email = QStringLiteral("omar@example.com") });
    desk.addMember({ .userId = QStringLiteral("m-manager"),
        .role = QStringLiteral("MANAGER"),
        .password = QStringLiteral("manager pass"),
        .email = QStringLiteral("staff@example.com") });
    desk.addMember({ .userId = QStringLiteral("m-cash"),
        .role = QStringLiteral("CASHIER"),
        .password = QStringLiteral("cash pass"),
        .email = QStringLiteral("staff@example.com") });
    desk.addReferral(
        QStringLiteral("KX7-P4Q"), Json { { "name", "Karim Adviser" }, { "phoneE164", "+9647501112233" } });
}

// What reached the code endpoint (the reads of the partner carry no body).
std::vector<Json> codesSent(const test::LoopbackCloud& cloud)
{
    // Keeps just the requests with a JSON object as body, so the size of the result counts
    // attempts to set a code, however often the card has read the partner in between.
    std::vector<Json> sent;
    for (const Json& body : cloud.bodiesTo(kPartnerPath))
        if (body.is_object())
            sent.push_back(body);
    return sent;
}

// Looks the card up again on each call, so a condition that polls it also follows a card that is
// built late.
PartnerCard* card(AccountPage& p)
{
    return p.find<PartnerCard>("partner-card");
}

} // namespace

// One sheet stays open from the first press through all refusals to the accepted code. The steps
// depend on each other: the count of three requests near the end holds only if the blank attempt
// sent nothing and both refusals did reach the server.
TEST(PartnerCard, TheOwnerEntersTheCodeOnceAndThenSeesThePartner)
{
    test::LoopbackCloud cloud;
    seatOwner(cloud);
    AccountPage p(cloud, PageOptions {});
    p.open();
    // The card may not be built yet while this polls, so the pointer is tested before shown() is
    // called on it.
    ASSERT_TRUE(p.waitFor([&] { return card(p) && card(p)->shown() == QStringLiteral("empty"); }));
    p.press("partner-enter-code");
    ASSERT_TRUE(p.field("partner-code"));

    p.type("partner-code", QStringLiteral("kx7-p4q"));
    EXPECT_EQ(p.field("partner-code")->text(), QStringLiteral("KX7-P4Q")) << "typed letters turn upper case";
    // These are the 17 letters A to Q. Typing replaces what the field held, so 16 is the limit of
    // the field and not a sum with the earlier code.
    p.type("partner-code", QStringLiteral("ABCDEFGHIJKLMNOPQ"));
    EXPECT_EQ(p.field("partner-code")->text().size(), 16) << "a 17th character is refused";

    // Two blanks count as no code. The password was never typed, and an empty one shows the same
    // text as a wrong one; both fields report at once, not just the first.
    p.type("partner-code", QStringLiteral("  "));
    p.press("partner-sheet-save");
    EXPECT_EQ(p.field("partner-code")->errorShown(), QStringLiteral("Please enter the code."));
    EXPECT_EQ(p.field("partner-password")->errorShown(), QStringLiteral("The password is not correct."));
    EXPECT_EQ(codesSent(cloud).size(), 0u) << "nothing is sent before the fields pass";

    // Each row has one thing wrong: an unknown code with the right password, then a known code
    // with a wrong password. The text shown therefore tells which of the two the server refused.
    const struct {
        const char* code;
        const char* password;
        const char* error;
    } refusals[] = {
        { "ZZZ-999", "owner pass", "This code doesn't exist. Check it or leave the field empty." },
        { "KX7-P4Q", "wrong", "The password is not correct." },
    };
    for (const auto& r : refusals) {
        p.type("partner-code", QString::fromLatin1(r.code));
        p.type("partner-password", QString::fromLatin1(r.password));
        p.press("partner-sheet-save");
        ASSERT_TRUE(p.waitFor([&] { return !p.note("partner-sheet-error").isEmpty(); })) << r.code;
        EXPECT_EQ(p.note("partner-sheet-error"), QString::fromLatin1(r.error));
        EXPECT_EQ(p.field("partner-code")->text(), QString::fromLatin1(r.code)) << "the typed values stay";
        EXPECT_EQ(p.field("partner-password")->text(), QString::fromLatin1(r.password));
    }
    EXPECT_FALSE(cloud.accountDesk().partner());

    // Nine characters with the blanks, so the limit of 16 cuts nothing. Typing makes the letters
    // upper case and sending drops the blanks, which gives KX7-P4Q.
    p.type("partner-code", QStringLiteral(" kx7-p4q "));
    p.type("partner-password", QStringLiteral("owner pass"));
    p.press("partner-sheet-save");
    // The code field goes away with its sheet, and that is the sign that the code was accepted. It
    // also means the request has been recorded, so back() below has an element to return.
    ASSERT_TRUE(p.waitFor([&] { return !p.field("partner-code"); }));
    const Json sent = codesSent(cloud).back();
    // ZZZ-999, the wrong password and the accepted attempt make three.
    EXPECT_EQ(codesSent(cloud).size(), 3u);
    EXPECT_EQ(sent["actorUserId"], "m-owner");
    EXPECT_EQ(sent["code"], "KX7-P4Q") << "the code goes trimmed";
    EXPECT_EQ(sent["password"], "owner pass") << "the password goes as typed";
    EXPECT_EQ(p.w.notice(), QStringLiteral("Saved. Your TARLEX partner is now set."));

    // The closed sheet does not yet mean that the card has the partner, so this is awaited
    // separately.
    ASSERT_TRUE(p.waitFor([&] { return card(p)->shown() == QStringLiteral("partner"); }));
    EXPECT_EQ(p.find<QLabel>("partner-name")->text(), QStringLiteral("Karim Adviser"));
    p.press("partner-whatsapp");
    p.press("partner-call");
    // Must hold before the list is indexed. The order of the urls is the order of the two presses.
    ASSERT_EQ(p.links->urls.size(), 2u);
    // A wa.me link takes the number without its plus sign, so +9647501112233 becomes
    // 9647501112233, while the tel link keeps the plus.
    EXPECT_EQ(p.links->urls[0].toString(), QStringLiteral("https://wa.me/9647501112233")) << "digits alone";
    EXPECT_EQ(p.links->urls[1].toString(), QStringLiteral("tel:+9647501112233")) << "the phone as stored";

    // Nothing of the partner is kept on the device.
    for (const KvRow& row : selectRows(p.w.app().db(), p.w.app().kvEntries()))
        EXPECT_FALSE(row.value.contains(QStringLiteral("Karim")) || row.value.contains(QStringLiteral("owner pass")))
            << row.key.toStdString();
}

// The last row is an owner too, so it shows that the role alone is not enough: a member who has
// just a PIN does not get the card.
TEST(PartnerCard, OnlyTheOwnerWithAnAccountSeesIt)
{
    const struct {
        const char* role;
        bool pinOnly;
        bool visible;
    } cases[] = {
        { "OWNER", false, true },
        { "MANAGER", false, false },
        { "CASHIER", false, false },
        { "OWNER", true, false },
    };
    for (const auto& c : cases) {
        // A new cloud for each row lets the request count start at zero; otherwise the requests of
        // the owner's row would count against the manager's.
        test::LoopbackCloud cloud;
        seatOwner(cloud);
        const bool pinOnly = c.pinOnly;
        AccountPage p(cloud, PageOptions { .role = c.role, .seed = [pinOnly](AppDatabase& app) {
                                              // Without a WHERE clause this marks every seeded
                                              // member, so whichever one is signed in has no
                                              // account.
                                              if (pinOnly)
                                                  app.db().execute(QStringLiteral("UPDATE members SET pin_only = 1"));
                                          } });
        // Read before the page is opened, so the decision is tested apart from the widgets.
        EXPECT_EQ(p.w.container->read(partnerCardVisibleProvider), c.visible) << c.role << c.pinOnly;
        if (!c.pinOnly) {
            p.open();
            ASSERT_TRUE(p.waitFor([&] { return p.field("account-name") != nullptr; })) << c.role;
            // The result is dropped on purpose. For the owner the wait ends as soon as the request
            // comes; for the others it has to run out, since a request that must not come can only
            // be waited for in vain. The shorter limit keeps those rows quick.
            p.waitFor([&] { return cloud.requestsTo(kPartnerPath) > 0; }, c.visible ? 20000 : 300);
            EXPECT_EQ(p.shown("partner-card"), c.visible) << c.role;
            EXPECT_EQ(cloud.requestsTo(kPartnerPath) > 0, c.visible) << c.role << ": asked only for the owner";
        }
    }
}

// The handler reads mode and answer by reference at each request, so the test steers a load by
// changing them first and then pressing retry or invalidating the provider.
TEST(PartnerCard, AFailedLoadRetriesAndAShownPartnerStaysThroughAFailedReload)
{
    test::LoopbackCloud cloud;
    seatOwner(cloud);
    // failing answers with a 502, cut closes the connection without an answer, and answering sends
    // a 200 with whatever answer holds at that moment.
    enum class Mode { failing, cut, answering } mode = Mode::failing;
    Json answer = Json { { "ok", true }, { "partner", nullptr }, { "canSet", false } };
    cloud.serve(kPartnerPath, [&](const test::PeerRequest&) {
        if (mode == Mode::failing)
            return test::PeerAnswer::json(502, R"({"ok":false,"error":"bad_gateway"})");
        if (mode == Mode::cut)
            return test::PeerAnswer { .kind = test::PeerAnswer::Kind::close };
        return test::PeerAnswer::json(200, QByteArray::fromStdString(answer.dump()));
    });
    AccountPage p(cloud, PageOptions {});
    {
        // Before any answer is in, the placeholder stands.
        PartnerCard early(*p.w.container, &p.w.window);
        EXPECT_EQ(early.shown(), QStringLiteral("loading"));
        EXPECT_TRUE(early.findChild<QWidget*>(QStringLiteral("partner-card-loading")));
    }
    // The card built by hand above went with its block, so from here on card(p) finds the one of
    // the page.
    p.open();
    ASSERT_TRUE(p.waitFor([&] { return card(p)->shown() == QStringLiteral("error"); }));
    EXPECT_EQ(p.find<QLabel>("partner-card-error-text")->text(), QStringLiteral("Couldn't load your adviser."));

    mode = Mode::cut;
    p.press("partner-card-retry");
    // The card already showed an error before the retry, so waiting for that state would pass at
    // once. The text is what changes, and the label can be missing while the card loads, hence the
    // pointer test.
    ASSERT_TRUE(p.waitFor([&] {
        QLabel* text = p.find<QLabel>("partner-card-error-text");
        return text && text->text() == QStringLiteral("Needs internet.");
    }));

    mode = Mode::answering;
    p.press("partner-card-retry");
    // No partner together with canSet false gives the support state, which offers no way to enter
    // a code.
    ASSERT_TRUE(p.waitFor([&] { return card(p)->shown() == QStringLiteral("support"); }));
    EXPECT_FALSE(p.button("partner-enter-code"));

    answer = Json { { "ok", true }, { "partner", Json { { "name", "Lana Partner" } } }, { "canSet", false } };
    p.w.container->invalidate(accountPartnerProvider);
    ASSERT_TRUE(p.waitFor([&] { return card(p)->shown() == QStringLiteral("partner"); }));
    EXPECT_FALSE(p.button("partner-call")) << "a partner without a phone shows no buttons";
    EXPECT_FALSE(p.button("partner-whatsapp"));

    mode = Mode::failing;
    // Both halves of the wait are needed: the higher count proves that a new request went out, and
    // isLoading() that its outcome is in. Either alone could be true before the reload has failed.
    const int before = cloud.requestsTo(kPartnerPath);
    p.w.container->invalidate(accountPartnerProvider);
    ASSERT_TRUE(p.waitFor([&] {
        return cloud.requestsTo(kPartnerPath) > before && !p.w.container->read(accountPartnerProvider).isLoading();
    }));
    // The provider holds the error and the earlier value side by side; the card prefers the value.
    EXPECT_TRUE(p.w.container->read(accountPartnerProvider).hasError());
    EXPECT_EQ(card(p)->shown(), QStringLiteral("partner")) << "the earlier value stays";
    EXPECT_EQ(p.find<QLabel>("partner-name")->text(), QStringLiteral("Lana Partner"));
}

TEST(PartnerCard, UnderAppStoreRulesThePartnersPhoneIsNotOffered)
{
    test::LoopbackCloud cloud;
    seatOwner(cloud);
    // Set straight on the desk, so the card starts with a partner and no code has to be entered.
    cloud.accountDesk().setPartner(Json { { "name", "Karim Adviser" }, { "phoneE164", "+9647501112233" } });
    std::vector<state::Override> rules;
    rules.push_back(platform::appStoreRulesProvider.overrideWithValue(true));
    AccountPage p(cloud, PageOptions { .extra = std::move(rules) });
    p.open();
    ASSERT_TRUE(p.waitFor([&] { return card(p) && card(p)->shown() == QStringLiteral("partner"); }));
    bool iosLine = false;
    for (QLabel* label : p.find("partner-card-set")->findChildren<QLabel*>())
        iosLine = iosLine || label->text() == QStringLiteral("Your TARLEX partner");
    EXPECT_TRUE(iosLine);
    // This partner has a phone, the same one that gives both buttons in the first test, so here
    // they are missing because of the store rules and not for want of a number.
    EXPECT_FALSE(p.button("partner-call"));
    EXPECT_FALSE(p.button("partner-whatsapp"));
}

TEST(PartnerCard, GrabsInEnglishAndArabic)
{
    for (const char* locale : { "en", "ar" }) {
        test::LoopbackCloud cloud;
        seatOwner(cloud);
        AccountPage p(cloud, PageOptions { .locale = locale });
        p.open();
        ASSERT_TRUE(p.waitFor([&] { return card(p) && card(p)->shown() == QStringLiteral("empty"); }));
        p.w.grab(QStringLiteral("partner_card_empty_%1").arg(QString::fromLatin1(locale)));
        p.press("partner-enter-code");
        p.type("partner-code", QStringLiteral("ZZZ-999"));
        p.type("partner-password", QStringLiteral("owner pass"));
        p.press("partner-sheet-save");
        ASSERT_TRUE(p.waitFor([&] { return !p.note("partner-sheet-error").isEmpty(); }));
        p.w.grab(QStringLiteral("partner_code_sheet_%1").arg(QString::fromLatin1(locale)));
        // Only the code is typed again. The sheet has kept the password through the refusal, so
        // the second save succeeds with it.
        p.type("partner-code", QStringLiteral("KX7-P4Q"));
        p.press("partner-sheet-save");
        ASSERT_TRUE(p.waitFor([&] { return card(p)->shown() == QStringLiteral("partner"); }));
        p.w.settle();
        p.w.grab(QStringLiteral("partner_card_set_%1").arg(QString::fromLatin1(locale)));
    }
}

} // namespace partner_card_test
