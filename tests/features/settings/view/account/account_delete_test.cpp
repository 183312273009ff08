// The account deletion sheet against the loopback cloud: the password, the sum and the e-mail
// code (wrong password, wrong code, the resend wait), the server's refusals, then the device
// wiped through the reset's own wipe and the program at the welcome screen with its notice;
// a failed wipe is retried without asking the server again. Neither secret is ever stored.

#include "core/format/datetime.h"
#include "data/db/table_access.h"
#include "features/onboarding/state/onboarding_state.h"
#include "features/settings/account_page.h"
#include "features/settings/view/account/delete_account_sheet.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/confirm_challenge.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace account_delete_test {

using namespace tarlex;
using settings_account::CodeDigits;
using settings_account::DeleteAccountBody;
using settings_account::account_page::AccountPage;
using settings_account::account_page::PageOptions;
using Stage = DeleteAccountBody::Stage;
using Json = nlohmann::ordered_json;

namespace {

// The tests count requests, inject faults and replace the answer by this path, so it has to match
// the one the sheet sends to.
constexpr const char* kDeletePath = "/api/v1/device/account/delete";
constexpr const char* kPassword = "my secret pw";

// Registers the owner whom the page signs in. Without a policy the desk keeps its defaults, under
// which the sheet asks for an e-mail code.
void seatOwner(test::LoopbackCloud& cloud, test::LoopbackAccountDesk::DeletePolicy policy = {})
{
    cloud.accountDesk().addMember({ .userId = QStringLiteral("m-owner"),
        .password = QString::fromLatin1(kPassword),
        .email = QStringLiteral("omar@example.com") });
    cloud.accountDesk().setDeletePolicy(std::move(policy));
}

// Marks the device so that a wipe can be recognised: the language and the invoice sequence must
// survive it, the device code must not.
void seedShop(AppDatabase& app)
{
    KvRepository kv(app);
    kv.write(QStringLiteral("locale"), QStringLiteral("en"));
    kv.write(QStringLiteral("invoiceSeq"), QStringLiteral("88"));
    kv.write(QStringLiteral("deviceCode"), QStringLiteral("K7"));
}

// Reads the two numbers from the challenge itself, so it works for whatever sum is drawn. A failed
// ASSERT leaves just this helper, not the test that called it.
void solve(ui::ConfirmChallenge* challenge)
{
    ASSERT_NE(challenge, nullptr);
    const auto [a, b] = challenge->task();
    QTest::keyClicks(challenge->input(), QString::number(a + b));
}

// The account page with a seeded shop, opened as soon as it is built, plus the steps that the
// deletion tests share.
struct DeletePage : AccountPage {
    explicit DeletePage(test::LoopbackCloud& cloud, const char* locale = "en")
        : AccountPage(cloud, PageOptions { .locale = locale, .seed = seedShop })
    {
        open();
    }
    // Opens the sheet and waits until the server's information has arrived, because the first
    // stage depends on it: it can ask for the password or report a block. EXPECT is used since
    // ASSERT cannot leave a function that returns a value; callers check the pointer themselves.
    DeleteAccountBody* openSheet()
    {
        press("account-delete-open");
        DeleteAccountBody* body = find<DeleteAccountBody>("account-delete-sheet");
        EXPECT_TRUE(body);
        if (body)
            waitFor([body] { return !body->loadingInfo(); });
        return body;
    }
    // Null once the sheet has closed, which is how the tests notice it.
    DeleteAccountBody* sheet() { return find<DeleteAccountBody>("account-delete-sheet"); }
    // A button that is missing, hidden or disabled gives false alike, so a false result alone does
    // not tell which of these it was.
    bool enabled(const char* name)
    {
        ui::AppButton* b = button(name);
        return b && b->isVisibleTo(&w.window) && b->isEnabled();
    }
    // No key-value entry holds what was typed into the sheet.
    void expectNoSecretStored(const QString& secret)
    {
        for (const KvRow& row : selectRows(w.app().db(), w.app().kvEntries()))
            EXPECT_FALSE(row.value.contains(secret)) << row.key.toStdString();
    }
};

} // namespace

TEST(AccountDelete, AnEmailCodeDeletesTheAccountAndWipesTheDevice)
{
    test::LoopbackCloud cloud;
    // Three attempts lead to "2 tries left" after the first wrong code, and the 60 seconds drive
    // the countdown checked further down.
    seatOwner(cloud, { .resendInSeconds = 60, .attempts = 3 });
    DeletePage p(cloud);
    DeleteAccountBody* body = p.openSheet();
    ASSERT_TRUE(body);
    EXPECT_EQ(body->stage(), Stage::password);
    // The masked address stands between directional isolates, so that it keeps its order inside a
    // right-to-left sentence.
    EXPECT_TRUE(
        p.find<QLabel>("account-delete-announce")->text().contains(QStringLiteral("\u2066o***@example.com\u2069")));
    EXPECT_TRUE(p.shown("account-delete-send-code"));
    EXPECT_FALSE(p.shown("account-delete-submit")) << "a code comes first";
    EXPECT_FALSE(p.enabled("account-delete-send-code")) << "not before the sum is answered";
    solve(p.find<ui::ConfirmChallenge>("account-delete-challenge"));
    p.w.settle();
    ASSERT_TRUE(p.enabled("account-delete-send-code"));
    p.w.grab(QStringLiteral("account_delete_password_en"));

    // The sum alone enables the button. An empty password is noticed on pressing it and reported
    // at its field.
    p.press("account-delete-send-code");
    EXPECT_EQ(p.field("account-delete-password")->errorShown(), QStringLiteral("Please enter your password."));
    EXPECT_EQ(cloud.requestsTo(kDeletePath), 0) << "nothing is sent without a password";

    p.type("account-delete-password", QStringLiteral("wrong one"));
    p.press("account-delete-send-code");
    ASSERT_TRUE(p.waitFor([&] { return !p.note("account-delete-error").isEmpty(); }));
    EXPECT_EQ(p.note("account-delete-error"), QStringLiteral("The password is not correct."));
    EXPECT_EQ(p.field("account-delete-password")->text(), QStringLiteral("wrong one")) << "the typed value stays";
    EXPECT_EQ(body->stage(), Stage::password);

    p.type("account-delete-password", QString::fromLatin1(kPassword));
    p.press("account-delete-send-code");
    // Both conditions are needed: the sheet must have changed stage and also have finished the
    // request.
    ASSERT_TRUE(p.waitFor([&] { return body->stage() == Stage::code && !body->busy(); }));
    EXPECT_EQ(cloud.accountDesk().codesMailed(), 1);
    EXPECT_TRUE(p.note("account-delete-error").isEmpty()) << "a code that went out is no failure";
    EXPECT_EQ(p.note("account-delete-code-sent"), QStringLiteral("We sent a code to \u2066o***@example.com\u2069."));
    EXPECT_FALSE(p.shown("account-delete-password"));
    EXPECT_EQ(p.button("account-delete-resend")->text(), QStringLiteral("Send again in 60 s"));
    EXPECT_FALSE(p.enabled("account-delete-resend"));
    // The page's timers are moved on by hand, so the countdown needs no real waiting.
    p.advance(1);
    EXPECT_EQ(p.button("account-delete-resend")->text(), QStringLiteral("Send again in 59 s"));

    p.type("account-delete-code", QStringLiteral("12345"));
    EXPECT_FALSE(p.enabled("account-delete-submit")) << "five digits are not a code";
    const QString mailed = *cloud.accountDesk().mailedCode(QStringLiteral("m-owner"));
    // The wrong code must differ from the mailed one even if that happens to be 111111.
    const QString wrong = mailed == QStringLiteral("111111") ? QStringLiteral("222222") : QStringLiteral("111111");
    p.type("account-delete-code", wrong);
    ASSERT_TRUE(p.enabled("account-delete-submit"));
    p.w.grab(QStringLiteral("account_delete_code_en"));
    p.press("account-delete-submit");
    ASSERT_TRUE(p.waitFor([&] { return !p.note("account-delete-error").isEmpty(); }));
    EXPECT_EQ(p.note("account-delete-error"), QStringLiteral("Wrong code, 2 tries left."));
    EXPECT_EQ(body->stage(), Stage::code) << "a wrong code keeps the stage";
    EXPECT_EQ(p.field("account-delete-code")->text(), wrong) << "the typed code stays";

    // One second has passed already, so 58 more leave 1, and the next one ends the wait.
    p.advance(58);
    EXPECT_EQ(p.button("account-delete-resend")->text(), QStringLiteral("Send again in 1 s"));
    p.advance(1);
    EXPECT_EQ(p.button("account-delete-resend")->text(), QStringLiteral("Send code again"));
    ASSERT_TRUE(p.enabled("account-delete-resend"));
    EXPECT_EQ(p.timers->activeCount(), 0) << "the countdown stops itself";
    p.press("account-delete-resend");
    ASSERT_TRUE(p.waitFor([&] { return cloud.accountDesk().codesMailed() == 2 && !body->busy(); }));
    // The wrong code is still in the field at this point, but it must not travel with the request
    // for a new one.
    EXPECT_FALSE(cloud.bodiesTo(kDeletePath).back().contains("code")) << "a new code is asked for without one";
    EXPECT_EQ(p.button("account-delete-resend")->text(), QStringLiteral("Send again in 60 s"));

    // Checked while the password is still in use. After the wipe the emptied store would prove
    // nothing.
    p.expectNoSecretStored(QString::fromLatin1(kPassword));
    // The code is fetched again because the resend mailed a new one.
    p.type("account-delete-code", *cloud.accountDesk().mailedCode(QStringLiteral("m-owner")));
    p.press("account-delete-submit");
    ASSERT_TRUE(p.waitFor([&] { return p.w.router.currentLocation().path() == u"/welcome"; }, 30000));

    EXPECT_TRUE(cloud.accountDesk().deleted(QStringLiteral("m-owner")));
    // The last request is the one that deleted the account; the earlier ones asked for codes or
    // carried the wrong one.
    const Json last = cloud.bodiesTo(kDeletePath).back();
    EXPECT_EQ(last["actorUserId"], "m-owner") << "the signed-in owner's own account";
    EXPECT_EQ(last["password"], kPassword);
    EXPECT_EQ(last["codeCapable"], true);
    EXPECT_FALSE(p.sheet()) << "the sheet closed";
    EXPECT_EQ(p.w.container->read(onboarding::welcomeNoticeProvider), onboarding::WelcomeNotice::accountDeleted);
    // The values of seedShop() show that this was the reset's wipe and not an empty database: the
    // device code is gone while the sequence and the language are still there.
    KvRepository& kv = p.w.kv();
    EXPECT_EQ(kv.read(QStringLiteral("deviceCode")), std::nullopt) << "the device was wiped";
    EXPECT_EQ(kv.read(QStringLiteral("invoiceSeq")), std::optional<QString>(QStringLiteral("88")));
    EXPECT_EQ(kv.read(QStringLiteral("locale")), std::optional<QString>(QStringLiteral("en")));
    EXPECT_TRUE(p.w.app().db().select(QStringLiteral("SELECT id FROM stores")).empty());
    EXPECT_FALSE(p.w.container->read(app_state::sessionProvider).isConfigured());
}

// With no code required the sheet has one step: there is no announcement and no send button, and
// the submit button is there from the start.
TEST(AccountDelete, WithoutACodeThePasswordAndTheSumAreEnough)
{
    test::LoopbackCloud cloud;
    seatOwner(cloud, { .needsCode = false });
    DeletePage p(cloud);
    DeleteAccountBody* body = p.openSheet();
    ASSERT_TRUE(body);
    EXPECT_FALSE(p.shown("account-delete-announce"));
    EXPECT_FALSE(p.shown("account-delete-send-code"));
    EXPECT_EQ(p.button("account-delete-submit")->text(), QStringLiteral("Delete account for good"));
    // Still locked here, because neither the password nor the sum has been entered.
    EXPECT_FALSE(p.enabled("account-delete-submit"));
    p.type("account-delete-password", QString::fromLatin1(kPassword));
    solve(p.find<ui::ConfirmChallenge>("account-delete-challenge"));
    p.w.settle();
    p.press("account-delete-submit");
    ASSERT_TRUE(p.waitFor([&] { return p.w.router.currentLocation().path() == u"/welcome"; }, 30000));
    EXPECT_TRUE(cloud.accountDesk().deleted(QStringLiteral("m-owner")));
    // One request is enough, since no code had to be asked for first.
    EXPECT_EQ(cloud.requestsTo(kDeletePath), 1);
}

// Runs each way the server can refuse through the whole sheet, and checks the text, the stage
// reached and that the account still exists.
TEST(AccountDelete, EachRefusalOfTheServerHasItsOwnText)
{
    const struct {
        const char* name;
        // What the desk does by itself; fault and revoked are added from outside, once the sheet
        // is open.
        test::LoopbackAccountDesk::DeletePolicy policy;
        std::optional<test::LoopbackCloud::Fault> fault;
        bool revoked;
        // Empty for the block, which is explained by its own note instead of the error line.
        const char* error;
        // Most refusals keep the password stage. A failed mail still moves on to the code stage,
        // where sending can be tried again.
        Stage stage;
    } cases[] = {
        { "rate limited", { .needsCode = false }, test::LoopbackCloud::Fault::rateLimited, false,
            "Too many attempts. Please wait 2 minutes and try again.", Stage::password },
        { "signed out", { .needsCode = false }, std::nullopt, true,
            "This device is signed out. Sign it in again, then try once more.", Stage::password },
        { "mail fails", { .needsCode = true, .mailFails = true }, std::nullopt, false,
            "We could not send a code right now. Try again shortly or write to us.", Stage::code },
        { "blocked without a day", { .needsCode = false, .blockWithoutDay = true }, std::nullopt, false, "",
            Stage::blocked },
    };
    // Each case gets its own cloud, so the request count starts at zero and no fault is carried
    // over.
    for (const auto& c : cases) {
        test::LoopbackCloud cloud;
        seatOwner(cloud, c.policy);
        DeletePage p(cloud);
        DeleteAccountBody* body = p.openSheet();
        ASSERT_TRUE(body) << c.name;
        p.type("account-delete-password", QString::fromLatin1(kPassword));
        solve(p.find<ui::ConfirmChallenge>("account-delete-challenge"));
        p.w.settle();
        // The trouble starts after the sheet has loaded its information, so that it meets the
        // deletion request and not the opening.
        if (c.fault)
            cloud.fault(*c.fault, kDeletePath);
        cloud.revokeAll(c.revoked);
        // With a code required the first request goes out through the send button, otherwise
        // through submit.
        p.press(c.policy.needsCode ? "account-delete-send-code" : "account-delete-submit");
        // Not being busy is also true before anything was sent, so the request count has to be
        // part of the condition.
        ASSERT_TRUE(p.waitFor([&] { return !body->busy() && cloud.requestsTo(kDeletePath) > 0; })) << c.name;
        EXPECT_EQ(body->stage(), c.stage) << c.name;
        EXPECT_EQ(p.note("account-delete-error"), QString::fromUtf8(c.error)) << c.name;
        EXPECT_FALSE(cloud.accountDesk().deleted(QStringLiteral("m-owner"))) << c.name;
        // The server blocks without naming a day, so the sheet works one out: 14 × 86400 = 1209600
        // seconds from now.
        if (c.stage == Stage::blocked) {
            // Fourteen days from now, by the same clock the text reads.
            const QString day = formatDay(
                QVariant(QDateTime::currentDateTime().addSecs(1209600).toLocalTime()), QStringLiteral("en"));
            EXPECT_TRUE(p.note("account-delete-recent-change").contains(day))
                << p.note("account-delete-recent-change").toStdString();
            EXPECT_FALSE(p.shown("account-delete-submit"));
        }
        // The wait belongs to a code that was mailed. Here none was, so the button must be usable
        // at once.
        if (c.stage == Stage::code) {
            EXPECT_TRUE(p.enabled("account-delete-resend")) << "no wait when nothing went out";
        }
    }
}

TEST(AccountDelete, ABlockReportedAtOpeningHidesTheFormAndAnExpiredCodeAsksForANewOne)
{
    {
        test::LoopbackCloud cloud;
        // The block is known when the sheet opens, unlike the one in the refusal table, which
        // comes as the answer to a deletion request.
        seatOwner(cloud, { .blockedUntil = QStringLiteral("2026-04-02T10:00:00Z") });
        DeletePage p(cloud);
        DeleteAccountBody* body = p.openSheet();
        ASSERT_TRUE(body);
        EXPECT_EQ(body->stage(), Stage::blocked);
        EXPECT_FALSE(p.shown("account-delete-password"));
        EXPECT_FALSE(p.shown("account-delete-challenge"));
        EXPECT_FALSE(p.shown("account-delete-submit"));
        EXPECT_FALSE(p.shown("account-delete-send-code"));
        // Cancel has to stay usable, as the form itself is hidden.
        EXPECT_TRUE(p.enabled("account-delete-cancel"));
        // Lets opening a link fail, so that the sheet has to fall back to a notice with the number
        // in it.
        p.links->open = false;
        p.press("account-delete-recent-support");
        // Guards the access to the first link below.
        ASSERT_EQ(p.links->urls.size(), 1u);
        EXPECT_EQ(p.links->urls[0].host(), QStringLiteral("wa.me"));
        EXPECT_TRUE(p.w.notice().startsWith(QStringLiteral("WhatsApp could not be opened. Our number: ")));
        p.press("account-delete-cancel");
        EXPECT_FALSE(p.sheet());
        EXPECT_EQ(cloud.requestsTo(kDeletePath), 0);
    }
    {
        test::LoopbackCloud cloud;
        seatOwner(cloud);
        DeletePage p(cloud);
        DeleteAccountBody* body = p.openSheet();
        ASSERT_TRUE(body);
        p.type("account-delete-password", QString::fromLatin1(kPassword));
        solve(p.find<ui::ConfirmChallenge>("account-delete-challenge"));
        p.w.settle();
        p.press("account-delete-send-code");
        ASSERT_TRUE(p.waitFor([&] { return body->stage() == Stage::code && !body->busy(); }));
        // The code typed next is the right one, so the refusal can only come from its age.
        cloud.accountDesk().expireCodes();
        p.type("account-delete-code", *cloud.accountDesk().mailedCode(QStringLiteral("m-owner")));
        p.press("account-delete-submit");
        ASSERT_TRUE(p.waitFor([&] { return !p.note("account-delete-error").isEmpty(); }));
        EXPECT_EQ(p.note("account-delete-error"), QStringLiteral("Code expired — request a new one."));
        // Staying in the code stage keeps the button for a new code within reach.
        EXPECT_EQ(body->stage(), Stage::code);
    }
}

// Covers the state between the two halves: the account is deleted on the server while the shop's
// data is still on the device.
TEST(AccountDelete, AFailedWipeOffersOnlyARetryOfTheWipe)
{
    test::LoopbackCloud cloud;
    seatOwner(cloud, { .needsCode = false });
    // The trigger below runs for each row about to be deleted and aborts the statement, so
    // deleting from stores fails as long as the table holds a row.
    DeletePage p(cloud);
    // The wipe's transaction fails while this guard stands.
    p.w.app().db().execute(
        QStringLiteral("CREATE TRIGGER keep_stores BEFORE DELETE ON stores BEGIN SELECT RAISE(ABORT, 'kept'); END"));
    DeleteAccountBody* body = p.openSheet();
    ASSERT_TRUE(body);
    p.type("account-delete-password", QString::fromLatin1(kPassword));
    solve(p.find<ui::ConfirmChallenge>("account-delete-challenge"));
    p.w.settle();
    p.press("account-delete-submit");
    // The deleted stage without a running task means that the server has agreed and the wipe has
    // failed.
    ASSERT_TRUE(p.waitFor([&] { return body->stage() == Stage::deleted && !body->busy(); }, 30000));
    EXPECT_EQ(p.note("account-delete-error"),
        QStringLiteral("Your account has been deleted, but the data on this device could not be removed yet. Please "
                       "try again."));
    EXPECT_EQ(p.button("account-delete-submit")->text(), QStringLiteral("Retry"));
    EXPECT_FALSE(p.enabled("account-delete-cancel")) << "the account is gone: only the wipe remains";
    EXPECT_TRUE(p.shown("account-deleted"));
    // The retry works on the device alone and needs no password, so the field can be emptied
    // already.
    EXPECT_TRUE(p.field("account-delete-password")->text().isEmpty()) << "the password is not kept";
    // The program must not move on to the welcome screen while the shop's data is still there.
    EXPECT_EQ(p.w.router.currentLocation().path(), u"/settings");

    // With the guard gone, the same button finishes the job.
    p.w.app().db().execute(QStringLiteral("DROP TRIGGER keep_stores"));
    p.press("account-delete-submit");
    ASSERT_TRUE(p.waitFor([&] { return p.w.router.currentLocation().path() == u"/welcome"; }, 30000));
    EXPECT_EQ(cloud.requestsTo(kDeletePath), 1) << "the retry does not ask the server again";
    EXPECT_TRUE(p.w.app().db().select(QStringLiteral("SELECT id FROM stores")).empty());
}

// The wipe must not depend on the sheet: once the server has deleted the account, the data has to
// go even if nobody is looking at the sheet any more.
TEST(AccountDelete, ADeletionConfirmedAfterTheSheetWasDismissedStillWipesTheDevice)
{
    test::LoopbackCloud cloud;
    seatOwner(cloud, { .needsCode = false });
    // The server takes its time: the sheet is gone before the answer arrives.
    cloud.serve(kDeletePath, [&cloud](const test::PeerRequest& request) {
        // The desk gives its usual answer and only the delivery is held back, which leaves 400 ms
        // to close the sheet.
        test::PeerAnswer answer = *cloud.accountDesk().answer(request);
        answer.delay = std::chrono::milliseconds(400);
        return answer;
    });
    DeletePage p(cloud);
    DeleteAccountBody* body = p.openSheet();
    ASSERT_TRUE(body);
    p.type("account-delete-password", QString::fromLatin1(kPassword));
    solve(p.find<ui::ConfirmChallenge>("account-delete-challenge"));
    p.w.settle();
    p.press("account-delete-submit");
    // Proves that the request is under way. Otherwise closing the sheet would test nothing.
    ASSERT_TRUE(body->busy());
    // The body sits inside an AdaptiveSheet, which is closed directly here instead of through the
    // cancel button.
    ui::AdaptiveSheet* sheet = nullptr;
    for (ui::AdaptiveSheet* open : p.w.window.findChildren<ui::AdaptiveSheet*>())
        sheet = open;
    ASSERT_TRUE(sheet);
    sheet->close();
    p.w.settle();
    // The sheet is gone from here on, so the body pointer must not be used any more.
    EXPECT_FALSE(p.sheet());

    // With no sheet left to ask, the missing device code is the sign that the wipe has run.
    ASSERT_TRUE(p.waitFor([&] { return !p.w.kv().read(QStringLiteral("deviceCode")).has_value(); }, 30000));
    EXPECT_TRUE(cloud.accountDesk().deleted(QStringLiteral("m-owner")));
    EXPECT_TRUE(p.w.app().db().select(QStringLiteral("SELECT id FROM stores")).empty()) << "the wipe ran all the same";
    // The welcome screen still has to learn why the device is empty, even though the sheet could
    // not tell.
    EXPECT_EQ(p.w.container->read(onboarding::welcomeNoticeProvider), onboarding::WelcomeNotice::accountDeleted);
}

// The sheet was opened for the owner. If the session changes hands, it must neither delete the
// owner's account nor the new member's.
TEST(AccountDelete, TheSheetSendsNothingOnceAnotherMemberActs)
{
    test::LoopbackCloud cloud;
    seatOwner(cloud, { .needsCode = false });
    // The manager has the same password as the owner, so a request sent in the manager's name
    // would not fail on the password. The refusal has to come from the sheet.
    cloud.accountDesk().addMember({ .userId = QStringLiteral("m-manager"),
        .role = QStringLiteral("MANAGER"),
        .password = QString::fromLatin1(kPassword),
        .email = QStringLiteral("staff@example.com") });
    DeletePage p(cloud);
    DeleteAccountBody* body = p.openSheet();
    ASSERT_TRUE(body);
    p.type("account-delete-password", QString::fromLatin1(kPassword));
    solve(p.find<ui::ConfirmChallenge>("account-delete-challenge"));
    p.w.settle();
    // The till was locked and another member signed in while the sheet stood open.
    p.w.container->notifier(app_state::sessionProvider)
        .unlock({ QStringLiteral("m-manager"), QStringLiteral("Lana"), QStringLiteral("MANAGER") });
    // Password and sum were completed before the switch, so the submit button is ready to press
    // and the change of member is the one thing in the way.
    p.w.settle();
    ASSERT_TRUE(p.sheet()) << "the sheet still stands";
    // The error is expected right after the press, without waiting, because no request goes out.
    p.press("account-delete-submit");
    EXPECT_EQ(p.note("account-delete-error"), QStringLiteral("That didn't work. Please try again."));
    EXPECT_EQ(cloud.requestsTo(kDeletePath), 0) << "nothing is sent for another member";
    EXPECT_FALSE(cloud.accountDesk().deleted(QStringLiteral("m-manager")));
    EXPECT_FALSE(cloud.accountDesk().deleted(QStringLiteral("m-owner")));
}

// Digits of other scripts are turned into ASCII ones, while spaces, letters and direction marks
// are dropped. What remains is cut to six, so a pasted code works even with marks around it.
TEST(AccountDelete, TheCodeFieldKeepsSixAsciiDigits)
{
    const struct {
        QString typed;
        QString kept;
    } cases[] = {
        { QStringLiteral("\u0661 \u0662 \u0663 \u0664 \u0665 \u0666"), QStringLiteral("123456") },
        { QStringLiteral("12345678"), QStringLiteral("123456") },
        { QStringLiteral("12ab34"), QStringLiteral("1234") },
        { QStringLiteral("\u200E\u06F1\u06F2\u06F3\u2069"), QStringLiteral("123") },
    };
    QWidget host;
    auto* line = new QLineEdit(&host);
    // The line edit does not take ownership of its validator, so this object has to live as long
    // as the field is used.
    CodeDigits digits;
    line->setValidator(&digits);
    for (const auto& c : cases) {
        line->clear();
        // The whole text arrives at once, as when pasting, so the validator has to clean it up
        // instead of refusing single keys.
        line->insert(c.typed);
        EXPECT_EQ(line->text(), c.kept) << c.typed.toStdString();
        // The validator rewrites the text, and the cursor has to end up behind the last kept digit
        // so that typing goes on there.
        EXPECT_EQ(line->cursorPosition(), c.kept.size());
        EXPECT_FALSE(line->hasSelectedText());
    }
}

// Takes pictures of the password and code stages in the right-to-left layout. Nothing is
// submitted, so the account is not deleted.
TEST(AccountDelete, GrabsInArabic)
{
    test::LoopbackCloud cloud;
    seatOwner(cloud);
    DeletePage p(cloud, "ar");
    DeleteAccountBody* body = p.openSheet();
    ASSERT_TRUE(body);
    p.w.grab(QStringLiteral("account_delete_password_ar"));
    p.type("account-delete-password", QString::fromLatin1(kPassword));
    solve(p.find<ui::ConfirmChallenge>("account-delete-challenge"));
    p.w.settle();
    p.press("account-delete-send-code");
    ASSERT_TRUE(p.waitFor([&] { return body->stage() == Stage::code && !body->busy(); }));
    // Five digits show the code stage half filled, with the submit button still locked.
    p.type("account-delete-code", QStringLiteral("12345"));
    p.w.grab(QStringLiteral("account_delete_code_ar"));
}

} // namespace account_delete_test
