// The account screen against the loopback cloud: the cards show the cached profile at once and
// follow the server's, personal details are saved with the typed values kept on a refusal, the
// e-mail card walks a pending change, and the e-mail and password sheets check their fields
// before anything is sent and keep the typed values when the server refuses.

#include "app_state/timer/app_timer.h"
#include "data/cloud/account_cache.h"
#include "data/cloud/server_url.h"
#include "data/repositories/device_identity.h"
#include "features/settings/hub_window.h"
#include "features/settings/view/account/account_parts.h"
#include "features/settings/view/account/account_screen.h"
#include "features/settings/view/account/account_sheets.h"
#include "services/account/account_state.h"
#include "services/sync/sync_wiring.h"
#include "support/fake_timers.h"
#include "support/loopback_cloud.h"
#include "ui/controls/app_button.h"
#include "ui/controls/state_views.h"
#include "ui/controls/text_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace account_screen_test {

using namespace tarlex;
using settings_account::AccountNote;
using settings_account::AccountScreen;
using settings_hub::hub_window::HubOptions;
using settings_hub::hub_window::HubWindow;
using Json = nlohmann::ordered_json;

namespace {

// An absent phone or pending address is written as an explicit null, so the key is present either
// way. The user id is fixed to the one cachedOmar() carries, so the cached and the served profile
// belong to the same member.
Json profileJson(const char* name, const char* email, bool verified, std::optional<const char*> pending = std::nullopt,
    std::optional<const char*> phone = std::nullopt)
{
    // Both arms of each conditional are wrapped in Json to give them one type. The strings are
    // copied into the Json value here, so a caller may pass a pointer that lives no longer than
    // the call.
    return Json { { "userId", "m-owner" }, { "name", name }, { "phone", phone ? Json(*phone) : Json(nullptr) },
        { "email", email }, { "emailVerified", verified }, { "pendingEmail", pending ? Json(*pending) : Json(nullptr) },
        { "locale", "en" }, { "roleKey", "OWNER" } };
}

// The status and the body are independent: a refusal has to pass its own status beside "ok":
// false, since the default is 200.
test::PeerAnswer reply(const Json& body, int status = 200)
{
    return test::PeerAnswer::json(status, QByteArray::fromStdString(body.dump()));
}

test::PeerAnswer accountReply(const Json& profile)
{
    return reply(Json { { "ok", true }, { "account", profile } });
}

// One hub window in cloud mode, talking to the given loopback cloud. The cloud must already exist,
// because its address is read during construction. The tests declare it before the page, so at
// scope end the window is destroyed first and the server after it.
struct AccountPage {
    explicit AccountPage(
        test::LoopbackCloud& cloud, const char* locale = "en", std::optional<AccountInfo> cached = std::nullopt)
        : timers(std::make_shared<test::FakeTimerFactory>())
        , w(HubOptions { .role = "OWNER",
              .locale = locale,
              .mode = "cloud",
              .overrides = {
                  serverBaseUrlProvider.overrideWithValue(cloud.url()),
                  app_state::timerFactoryProvider.overrideWithValue(std::shared_ptr<app_state::TimerFactory>(timers)),
                  connectivityChangesProvider.overrideWithValue(std::shared_ptr<ConnectivityChanges>()),
              } })
    {
        // The secret and the cached profile are stored before the provider is invalidated, so that
        // the next read builds its state from them. With the invalidate moved up, a state built in
        // between could miss the cache entry.
        w.kv().identity().deviceSecret().set(QStringLiteral("secret-1"));
        if (cached)
            cloud::AccountCache(w.kv()).write(*cached);
        w.container->invalidate(accountProvider);
        w.window.resize(800, 1600);
    }

    AccountScreen* open()
    {
        screen = w.show(new AccountScreen(*w.container, &w.router, &w.window));
        return screen;
    }
    // Reads the provider anew on each call, which is what lets the wait conditions see a change. A
    // kept copy would stay at the old values.
    AccountState state() { return w.container->read(accountProvider); }
    // An ASSERT leaves just the function it stands in. After a time-out settle() is skipped, the
    // failure is recorded, and the calling test still goes on with its next line.
    void waitFor(const std::function<bool()>& done)
    {
        ASSERT_TRUE(test::processEventsUntil(done, 20000));
        w.settle();
    }
    // Both flags are needed: a cached profile can count as loaded while the refresh behind it is
    // still running, and an answer arriving later could then change fields the test is working on.
    void waitIdle()
    {
        waitFor([&] { return state().loaded && !state().refreshing; });
    }
    template <class W = QWidget> W* find(const char* name) { return w.find<W>(QString::fromLatin1(name)); }
    ui::KTextField* field(const char* name) { return find<ui::KTextField>(name); }
    ui::AppButton* button(const char* name) { return find<ui::AppButton>(name); }
    // As the user types it: the field's edit handlers run.
    void type(const char* name, const QString& text)
    {
        ui::KTextField* f = field(name);
        ASSERT_TRUE(f && f->lineEdit()) << name;
        // insert() replaces the selection, so the old text goes whatever its length, and an empty
        // string simply clears the field. Unlike setText(), it also counts as an edit by the user.
        f->lineEdit()->selectAll();
        f->lineEdit()->insert(text);
        // Catches a field that shortens, rejects or reformats the input, which would otherwise
        // make later checks run on a different value.
        ASSERT_EQ(f->text(), text);
    }
    void press(const char* name)
    {
        ui::AppButton* b = button(name);
        ASSERT_TRUE(b) << name;
        // A disabled Qt button ignores click(), so without this check the test would fail later,
        // in a wait, with the cause hidden.
        ASSERT_TRUE(b->isEnabled()) << name;
        b->click();
        w.settle();
    }
    // A missing note and a hidden one both read as an empty string, so callers can test for "no
    // message" without caring which it is. isVisibleTo() judges visibility relative to the window,
    // so the window itself need not be on screen.
    QString note(const char* name)
    {
        auto* n = find<AccountNote>(name);
        return n && n->isVisibleTo(&w.window) ? n->text() : QString();
    }

    // Declared before the window because members are initialised in declaration order, and the
    // window's overrides take a copy of this pointer.
    std::shared_ptr<test::FakeTimerFactory> timers;
    HubWindow w;
    AccountScreen* screen = nullptr;
};

// The phone is left unset, so the phone field starts without a value from the cache.
AccountInfo cachedOmar()
{
    return AccountInfo { .userId = QStringLiteral("m-owner"),
        .name = QStringLiteral("Omar"),
        .email = QStringLiteral("omar@example.com"),
        .emailVerified = true };
}

} // namespace

TEST(AccountScreen, TheCachedProfileShowsAtOnceAndARefreshFillsOnlyUntouchedFields)
{
    test::LoopbackCloud cloud;
    QString name = QStringLiteral("Omar");
    // The name is captured by reference and read at each request, so assigning to it later changes
    // the next answer without serving the path again.
    cloud.serve("/api/v1/device/account", [&name](const test::PeerRequest&) {
        return accountReply(profileJson(name.toUtf8().constData(), "omar@example.com", true));
    });
    AccountPage p(cloud, "en", cachedOmar());
    p.open();
    // No wait stands between open() and these checks: the cards have to be built from the cached
    // profile, without holding back for the server.
    ASSERT_TRUE(p.field("account-name")) << "the cards stand at once";
    EXPECT_TRUE(p.find("details-m-owner"));
    EXPECT_EQ(p.field("account-name")->text(), QStringLiteral("Omar"));
    // waitIdle() looks at the state flags alone and would also pass if no request had gone out, so
    // the first request is awaited separately.
    p.waitFor([&] { return cloud.requestsTo("/api/v1/device/account") >= 1; });
    p.waitIdle();

    p.type("account-phone", QStringLiteral("0770 123 4567"));
    // The count is taken before the refresh, and the wait asks for a higher one. Waiting for "not
    // refreshing" alone could pass on the idle state from before the refresh.
    const int asked = cloud.requestsTo("/api/v1/device/account");
    name = QStringLiteral("Omar Aziz");
    p.w.container->notifier(accountProvider).refresh();
    p.waitFor([&] { return cloud.requestsTo("/api/v1/device/account") > asked && !p.state().refreshing; });
    EXPECT_EQ(p.field("account-name")->text(), QStringLiteral("Omar Aziz")) << "the untouched name follows";
    EXPECT_EQ(p.field("account-phone")->text(), QStringLiteral("0770 123 4567")) << "the typed phone stays";
    EXPECT_FALSE(p.note("account-offline").size());
}

TEST(AccountScreen, PersonalDetailsAreSavedAndARefusalKeepsTheTypedValues)
{
    test::LoopbackCloud cloud;
    cloud.serve("/api/v1/device/account",
        [](const test::PeerRequest&) { return accountReply(profileJson("Omar", "omar@example.com", true)); });
    bool refuse = true;
    // The flag is read at each request, so one handler plays both halves of the test: first a 400
    // naming the phone field, then the stored profile.
    cloud.serve("/api/v1/device/account/profile", [&refuse](const test::PeerRequest&) {
        if (refuse)
            return reply(
                Json { { "ok", false }, { "error", "validation" },
                    { "details", Json::array({ Json { { "path", "phone" }, { "message", "phoneInvalid" } } }) } },
                400);
        return accountReply(profileJson("Omar Aziz", "omar@example.com", true, std::nullopt, "+9647701234567"));
    });
    AccountPage p(cloud, "en", cachedOmar());
    p.open();
    p.waitIdle();

    // The value is compared trimmed, so it still equals the loaded name and there is nothing to
    // save.
    p.type("account-name", QStringLiteral("  Omar  "));
    EXPECT_FALSE(p.button("account-save")->isEnabled()) << "surrounding spaces alone change nothing";

    p.type("account-name", QStringLiteral("Omar Aziz"));
    // The phone is not checked on the device: this short value is sent, and the server's
    // phoneInvalid detail comes back as the sentence expected below.
    p.type("account-phone", QStringLiteral("12"));
    p.press("account-save");
    p.waitFor([&] { return !p.note("account-details-error").isEmpty(); });
    EXPECT_EQ(p.note("account-details-error"), QStringLiteral("Please check the phone number."));
    EXPECT_EQ(p.field("account-phone")->text(), QStringLiteral("12")) << "the typed values stay";
    EXPECT_TRUE(p.button("account-save")->isEnabled()) << "the same values can be sent again";

    refuse = false;
    p.type("account-phone", QStringLiteral("07701234567"));
    p.press("account-save");
    p.waitFor([&] { return p.button("account-save")->text() == QStringLiteral("Saved."); });
    // The refused attempt reached the same path first, so the last body is the one that belongs to
    // this save.
    const Json sent = cloud.bodiesTo("/api/v1/device/account/profile").back();
    EXPECT_EQ(sent["name"], "Omar Aziz");
    EXPECT_EQ(sent["phone"], "07701234567");
    // The field takes its text from the server's answer and not from what was typed: the local
    // number was sent as typed, the reply holds the international form, and the field shows that
    // form in groups.
    EXPECT_EQ(p.field("account-phone")->text(), QStringLiteral("+964 770 123 4567")) << "the stored phone, grouped";
    EXPECT_TRUE(p.note("account-details-error").isEmpty());
    EXPECT_EQ(p.state().account->name, QStringLiteral("Omar Aziz"));

    p.type("account-name", QStringLiteral("Omar A."));
    EXPECT_EQ(p.button("account-save")->text(), QStringLiteral("Save")) << "an edit clears the saved mark";
}

TEST(AccountScreen, APendingChangeIsCheckedAndCancelled)
{
    test::LoopbackCloud cloud;
    bool pending = true;
    // While the flag is set the profile carries a pending address. The cancel handler clears it,
    // so account answers after the cancellation agree with it.
    cloud.serve("/api/v1/device/account", [&pending](const test::PeerRequest&) {
        return accountReply(profileJson(
            "Omar", "omar@example.com", true, pending ? std::optional<const char*>("new@example.com") : std::nullopt));
    });
    cloud.serve("/api/v1/device/account/email/cancel", [&pending](const test::PeerRequest&) {
        pending = false;
        return reply(Json { { "ok", true } });
    });
    AccountPage p(cloud);
    p.open();
    // No profile was cached, so the cards need the first answer before they can stand. The pending
    // box is therefore awaited instead of being expected right after open().
    p.waitFor([&] { return p.find("account-pending") != nullptr; });
    EXPECT_FALSE(p.button("account-change-email")) << "no other change while one waits";
    // The address is wrapped in left-to-right marks (U+200E), which keep its parts in order when
    // the surrounding sentence runs right to left, as in Arabic.
    EXPECT_TRUE(p.find<QLabel>("account-pending-text")->text().contains(QStringLiteral("\u200Enew@example.com\u200E")));
    p.w.grab(QStringLiteral("account_screen_pending_en"));

    // The server still reports the change as pending at this point, so the check has to end in the
    // "not confirmed" message and leave the box standing.
    p.press("account-check");
    p.waitFor([&] { return !p.note("account-email-message").isEmpty(); });
    EXPECT_EQ(p.note("account-email-message"), QStringLiteral("Not confirmed yet. Open the link in the email."));

    p.press("account-cancel-change");
    p.waitFor([&] { return p.note("account-email-message") == QStringLiteral("The change was cancelled."); });
    EXPECT_FALSE(p.find("account-pending")) << "the box is gone";
    EXPECT_TRUE(p.button("account-change-email"));
}

// With nothing cached, a failed first load has no profile to fall back on, so the error view takes
// the place of the cards. A retry that succeeds has to replace it with them.
TEST(AccountScreen, WithoutAProfileTheFailureShowsWithARetry)
{
    test::LoopbackCloud cloud;
    bool revoked = true;
    cloud.serve("/api/v1/device/account", [&revoked](const test::PeerRequest&) {
        if (revoked)
            return reply(Json { { "ok", false }, { "error", "device_revoked" } }, 401);
        // Served as unverified, so that the cards after the retry also show the two buttons for an
        // unconfirmed address.
        return accountReply(profileJson("Omar", "omar@example.com", false));
    });
    AccountPage p(cloud);
    p.open();
    p.waitFor([&] { return p.find("account-error") != nullptr; });
    auto* error = p.find<ui::ErrorView>("account-error");
    EXPECT_EQ(error->messageLabel()->text(), QStringLiteral("That didn't work. Please try again."));
    revoked = false;
    ASSERT_TRUE(error->retryButton());
    error->retryButton()->click();
    p.waitFor([&] { return p.field("account-name") != nullptr; });
    EXPECT_TRUE(p.button("account-send-verification")) << "an unconfirmed address offers the confirmation";
    EXPECT_TRUE(p.button("account-check"));
}

TEST(AccountScreen, TheEmailSheetChecksTheAddressAndKeepsTheTypedValuesOnARefusal)
{
    test::LoopbackCloud cloud;
    cloud.serve("/api/v1/device/account",
        [](const test::PeerRequest&) { return accountReply(profileJson("Omar", "omar@example.com", true)); });
    bool wrongPassword = true;
    cloud.serve("/api/v1/device/account/email", [&wrongPassword](const test::PeerRequest&) {
        if (wrongPassword)
            return reply(Json { { "ok", false }, { "error", "invalid_credentials" } }, 401);
        return reply(Json { { "ok", true } });
    });
    AccountPage p(cloud, "en", cachedOmar());
    p.open();
    p.waitIdle();
    p.press("account-change-email");
    ASSERT_TRUE(p.field("account-new-email"));

    // No dot in the domain, a space before the @, and nothing at all. The password is filled in
    // every round, so the address is the one field that can be refused.
    const char* refused[] = { "omar@example", "omar example@x.com", "" };
    for (const char* typed : refused) {
        p.type("account-new-email", QString::fromLatin1(typed));
        p.type("account-email-password", QStringLiteral("pw"));
        p.press("account-email-submit");
        EXPECT_EQ(p.field("account-new-email")->errorShown(), QStringLiteral("Please enter a valid email address."))
            << typed;
    }
    // The surrounding spaces and capitals are acceptable here: the address passes, and the empty
    // password is what stops the sheet. The message is the same one the server's refusal produces
    // further down.
    p.type("account-new-email", QStringLiteral(" New@Example.COM "));
    p.type("account-email-password", QString());
    p.press("account-email-submit");
    EXPECT_EQ(p.field("account-email-password")->errorShown(), QStringLiteral("The password is not correct."));
    EXPECT_EQ(cloud.requestsTo("/api/v1/device/account/email"), 0) << "nothing is sent before the fields pass";

    // The spaces are part of the password. Trimming them would send a different one, which the
    // check on the sent body would catch.
    p.type("account-email-password", QStringLiteral(" my pass "));
    p.press("account-email-submit");
    p.waitFor([&] { return !p.note("account-sheet-error").isEmpty(); });
    EXPECT_EQ(p.note("account-sheet-error"), QStringLiteral("The password is not correct."));
    EXPECT_EQ(p.field("account-email-password")->text(), QStringLiteral(" my pass ")) << "the typed values stay";
    EXPECT_TRUE(p.field("account-email-password")->lineEdit()->echoMode() == QLineEdit::Password);
    p.find<QToolButton>("account-email-password-reveal")->click();
    EXPECT_TRUE(p.field("account-email-password")->lineEdit()->echoMode() == QLineEdit::Normal);

    wrongPassword = false;
    // Submitted again without retyping, so the body checked below also proves that the sheet still
    // held both values after the refusal.
    p.press("account-email-submit");
    // The sheet closes on success, so its field disappearing marks the end of the request.
    p.waitFor([&] { return !p.field("account-new-email"); });
    const Json sent = cloud.bodiesTo("/api/v1/device/account/email").back();
    EXPECT_EQ(sent["newEmail"], "New@Example.COM") << "sent trimmed";
    EXPECT_EQ(sent["password"], " my pass ") << "the password goes as typed";
    EXPECT_EQ(p.note("account-email-message"), QStringLiteral("The email is on its way. Check your spam folder too."));
    // Neither handler ever returns a pending address, so this one is set on the device from the
    // typed text, trimmed and in lower case, although the request kept the capitals.
    EXPECT_EQ(p.state().account->pendingEmail, QStringLiteral("new@example.com"));
    EXPECT_TRUE(p.find("account-pending")) << "the card now shows the pending change";
}

TEST(AccountScreen, ThePasswordSheetChecksBeforeSendingAndSendsOnce)
{
    test::LoopbackCloud cloud;
    cloud.serve("/api/v1/device/account",
        [](const test::PeerRequest&) { return accountReply(profileJson("Omar", "omar@example.com", true)); });
    cloud.serve("/api/v1/device/account/password", [](const test::PeerRequest&) {
        return reply(Json { { "ok", true } });
    });
    AccountPage p(cloud, "en", cachedOmar());
    p.open();
    p.waitIdle();
    p.press("account-change-password");
    ASSERT_TRUE(p.field("account-current-password"));

    // Each row breaks one rule: an empty current password, a new one of 7 characters where 8 are
    // needed, and a repeat that differs in its last letter. The expected error must therefore
    // appear on the field named in that row.
    const struct {
        const char* current;
        const char* next;
        const char* repeat;
        const char* field;
        const char* error;
    } refusals[] = {
        { "", "abcdefgh", "abcdefgh", "account-current-password", "The password is not correct." },
        { "old", "abcdefg", "abcdefg", "account-new-password", "The password needs at least 8 characters." },
        { "old", "abcdefgh", "abcdefgX", "account-repeat-password", "The two passwords don't match." },
    };
    for (const auto& c : refusals) {
        p.type("account-current-password", QString::fromLatin1(c.current));
        p.type("account-new-password", QString::fromLatin1(c.next));
        p.type("account-repeat-password", QString::fromLatin1(c.repeat));
        p.press("account-password-submit");
        EXPECT_EQ(p.field(c.field)->errorShown(), QString::fromLatin1(c.error)) << c.field;
    }
    EXPECT_EQ(cloud.requestsTo("/api/v1/device/account/password"), 0);

    for (const char* name : { "account-current-password", "account-new-password", "account-repeat-password" })
        EXPECT_EQ(p.field(name)->lineEdit()->echoMode(), QLineEdit::Password);
    p.find<QToolButton>("account-current-password-reveal")->click();
    for (const char* name : { "account-current-password", "account-new-password", "account-repeat-password" })
        EXPECT_EQ(p.field(name)->lineEdit()->echoMode(), QLineEdit::Normal) << "one reveal shows all three";

    // The fields still hold the last row of the table, so correcting the repeat is enough to make
    // the sheet valid. Its 8 characters also show that the minimum itself is accepted.
    p.type("account-repeat-password", QStringLiteral("abcdefgh"));
    // Clicked directly instead of through press(), which settles after the click and insists on an
    // enabled button. Here the second click has to follow at once, before the first request can be
    // answered.
    ui::AppButton* submit = p.button("account-password-submit");
    submit->click();
    submit->click();
    p.waitFor([&] { return !p.field("account-current-password"); });
    EXPECT_EQ(cloud.requestsTo("/api/v1/device/account/password"), 1) << "a double press sends once";
    const Json sent = cloud.bodiesTo("/api/v1/device/account/password").back();
    EXPECT_EQ(sent["currentPassword"], "old");
    EXPECT_EQ(sent["newPassword"], "abcdefgh");
    EXPECT_EQ(p.note("account-password-changed"), QStringLiteral("Password changed."));
}

TEST(AccountScreen, GrabsInEnglishAndArabic)
{
    // Each locale gets its own cloud and page, so nothing carries over from the first round. The
    // locale is part of the grab's name, which keeps the two images apart.
    for (const char* locale : { "en", "ar" }) {
        test::LoopbackCloud cloud;
        cloud.serve("/api/v1/device/account", [](const test::PeerRequest&) {
            return accountReply(profileJson("Omar", "omar@example.com", false, std::nullopt, "+9647701234567"));
        });
        AccountPage p(cloud, locale);
        p.open();
        p.waitFor([&] { return p.field("account-name") != nullptr; });
        // Expected in both rounds: the phone keeps the same digits and grouping in Arabic as in
        // English.
        EXPECT_EQ(p.field("account-phone")->text(), QStringLiteral("+964 770 123 4567"));
        p.w.grab(QStringLiteral("account_screen_%1").arg(QString::fromLatin1(locale)));
    }
}

} // namespace account_screen_test
