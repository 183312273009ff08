// The acting member's cloud account on the device, against the loopback cloud: the cached
// profile shows at once and a refresh replaces it, a member without an account is remembered,
// an e-mail change waits for confirmation, and failures read as the account screens say them.

#include "app_state/timer/app_timer.h"
#include "data/cloud/account_cache.h"
#include "data/cloud/server_url.h"
#include "data/repositories/device_identity.h"
#include "features/settings/hub_window.h"
#include "l10n/gen/app_localizations.h"
#include "services/account/account_state.h"
#include "services/account/account_texts.h"
#include "services/sync/sync_wiring.h"
#include "support/fake_timers.h"
#include "support/loopback_cloud.h"

#include <QGuiApplication>

namespace account_state_test {

using namespace tarlex;
using settings_hub::hub_window::HubOptions;
using settings_hub::hub_window::HubWindow;
using Json = nlohmann::ordered_json;

namespace {

// The name is fixed and the phone null, because these tests vary just the address, its
// confirmation and the pending change.
Json accountJson(const char* email, bool verified, std::optional<const char*> pending = std::nullopt)
{
    return Json { { "userId", "m-owner" }, { "name", "Omar" }, { "phone", nullptr }, { "email", email },
        { "emailVerified", verified }, { "pendingEmail", pending ? Json(*pending) : Json(nullptr) }, { "locale", "en" },
        { "roleKey", "OWNER" } };
}

test::PeerAnswer answer(const Json& body, int status = 200)
{
    return test::PeerAnswer::json(status, QByteArray::fromStdString(body.dump()));
}

// The hub window is used for its container and store alone, with no account screen opened, so the
// tests drive the provider directly. The cloud must outlive this object, as its address is built
// into the overrides.
struct AccountDevice {
    explicit AccountDevice(
        test::LoopbackCloud& cloud, const char* mode = "cloud", std::function<void(KvRepository&)> before = {})
        : timers(std::make_shared<test::FakeTimerFactory>())
        , w(HubOptions { .role = "OWNER",
              .mode = mode,
              .overrides = {
                  serverBaseUrlProvider.overrideWithValue(cloud.url()),
                  app_state::timerFactoryProvider.overrideWithValue(std::shared_ptr<app_state::TimerFactory>(timers)),
                  connectivityChangesProvider.overrideWithValue(std::shared_ptr<ConnectivityChanges>()),
              } })
    {
        w.kv().identity().deviceSecret().set(QStringLiteral("secret-1"));
        // An empty std::function tests as false, so a test that passes no hook starts without a
        // cached profile.
        if (before)
            before(w.kv());
        // A new build reads the cache the test wrote.
        w.container->invalidate(accountProvider);
    }

    AccountState state() { return w.container->read(accountProvider); }
    AccountNotifier& notifier() { return w.container->notifier(accountProvider); }
    void waitFor(const std::function<bool()>& done) { ASSERT_TRUE(test::processEventsUntil(done, 20000)); }

    // Has to stay above the window, whose overrides are built from it during construction.
    std::shared_ptr<test::FakeTimerFactory> timers;
    HubWindow w;
};

// The cached copy says unconfirmed and the server says confirmed. The address is the same in both,
// so the flag is what tells the cached profile from the refreshed one.
TEST(AccountState, TheCachedProfileShowsAtOnceAndARefreshReplacesIt)
{
    test::LoopbackCloud cloud;
    cloud.serve("/api/v1/device/account", [](const test::PeerRequest&) {
        return answer(Json { { "ok", true }, { "account", accountJson("omar@example.com", true) } });
    });
    AccountDevice d(cloud, "cloud", [](KvRepository& kv) {
        cloud::AccountCache(kv).write(AccountInfo {
            .userId = QStringLiteral("m-owner"), .email = QStringLiteral("omar@example.com"), .emailVerified = false });
    });
    d.waitFor([&] { return d.state().loaded; });
    ASSERT_TRUE(d.state().account);
    EXPECT_EQ(d.state().account->email, QStringLiteral("omar@example.com"));
    EXPECT_TRUE(d.w.container->read(accountAvailableProvider));
    // Unconfirmed: the server is asked.
    d.waitFor([&] { return d.state().account->emailVerified && !d.state().refreshing; });
    // Compares with a state built anew from the stored entry, so it fails if the refresh changed
    // the state in memory without writing the cache, or if a flag such as refreshing was left set.
    EXPECT_EQ(d.state(), AccountState::of(*cloud::AccountCache(d.w.kv()).read(QStringLiteral("m-owner"))))
        << "the fresh profile is cached";
}

TEST(AccountState, BackInFrontAnUnconfirmedAddressIsAskedAgain)
{
    test::LoopbackCloud cloud;
    bool confirmed = false;
    cloud.serve("/api/v1/device/account", [&confirmed](const test::PeerRequest&) {
        return answer(Json { { "ok", true }, { "account", accountJson("omar@example.com", confirmed) } });
    });
    AccountDevice d(cloud);
    // has_value() is tested first because nothing is cached here, and the later conditions
    // dereference the account.
    d.waitFor([&] { return d.state().account.has_value() && !d.state().refreshing; });
    EXPECT_FALSE(d.state().account->emailVerified);
    confirmed = true;
    // Emits Qt's own signal by hand to stand for the app coming back to the front, since no real
    // window switch happens in a test.
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
    d.waitFor([&] { return d.state().account->emailVerified && !d.state().refreshing; });
    const int asked = cloud.requestsTo("/api/v1/device/account");
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
    // Gives a wrongly started request time to reach the server before the count is compared.
    d.w.settle();
    EXPECT_EQ(cloud.requestsTo("/api/v1/device/account"), asked) << "a confirmed address is not asked again";
}

// A 403 "forbidden" is taken as a lasting answer and not as a failure: the state becomes loaded
// with noAccount set, and the cache records it for this member.
TEST(AccountState, AMemberWithoutAnAccountIsRememberedAndOfferedNothing)
{
    test::LoopbackCloud cloud;
    cloud.serve("/api/v1/device/account", [](const test::PeerRequest&) {
        return answer(Json { { "ok", false }, { "error", "forbidden" } }, 403);
    });
    AccountDevice d(cloud);
    d.waitFor([&] { return d.state().noAccount; });
    EXPECT_TRUE(d.state().loaded);
    EXPECT_FALSE(d.state().account);
    EXPECT_TRUE(cloud::AccountCache(d.w.kv()).isNone(QStringLiteral("m-owner")));
    EXPECT_FALSE(d.w.container->read(accountAvailableProvider));

    const int asked = cloud.requestsTo("/api/v1/device/account");
    // Forces a new build, which must find the stored "none" mark. The count was taken before it,
    // so a single further request would show.
    d.w.container->invalidate(accountProvider);
    d.waitFor([&] { return d.state().loaded; });
    d.w.settle();
    EXPECT_EQ(cloud.requestsTo("/api/v1/device/account"), asked) << "a later build skips the server";
}

TEST(AccountState, AFailedRefreshKeepsTheCachedProfile)
{
    test::LoopbackCloud cloud;
    // The answer is a 200 with "ok" but no account in it. That counts as a failed refresh, yet not
    // as being offline, since the server did reply.
    cloud.serve("/api/v1/device/account", [](const test::PeerRequest&) { return answer(Json { { "ok", true } }); });
    AccountDevice d(cloud, "cloud", [](KvRepository& kv) {
        cloud::AccountCache(kv).write(
            AccountInfo { .userId = QStringLiteral("m-owner"), .email = QStringLiteral("omar@example.com") });
    });
    d.waitFor([&] { return d.state().failed; });
    EXPECT_FALSE(d.state().refreshing);
    EXPECT_FALSE(d.state().offline);
    ASSERT_TRUE(d.state().account) << "the cached profile stays";
}

TEST(AccountState, AnEmailChangeWaitsForConfirmation)
{
    test::LoopbackCloud cloud;
    cloud.serve("/api/v1/device/account", [](const test::PeerRequest&) {
        return answer(Json { { "ok", true }, { "account", accountJson("omar@example.com", true) } });
    });
    cloud.serve("/api/v1/device/account/email", [](const test::PeerRequest&) {
        return answer(Json { { "ok", true } });
    });
    AccountDevice d(cloud);
    d.waitFor([&] { return d.state().account.has_value() && !d.state().refreshing; });
    // Two levels: the optional tells whether the callback has run, and the pointer inside tells
    // how it ended, with null for success. That is why the wait tests has_value() and the check
    // afterwards expects a false value.
    std::optional<std::exception_ptr> result;
    d.notifier().changeEmail(QStringLiteral("  New@Example.COM "), QStringLiteral(" pass word "),
        [&](std::exception_ptr error) { result = error; });
    d.waitFor([&] { return result.has_value(); });
    EXPECT_FALSE(*result);
    const Json sent = cloud.bodiesTo("/api/v1/device/account/email").at(0);
    EXPECT_EQ(sent["password"], " pass word ") << "the password goes as typed";
    // The account handler still serves a null pending address, so this value comes from the change
    // itself: the typed text without its spaces and in lower case.
    EXPECT_EQ(d.state().account->pendingEmail, QStringLiteral("new@example.com"));
    EXPECT_EQ(d.state().account->email, QStringLiteral("omar@example.com")) << "until it is confirmed";
}

TEST(AccountState, OutsideTheCloudNothingIsLoaded)
{
    test::LoopbackCloud cloud;
    AccountDevice d(cloud, "offline");
    // Read without waiting: outside cloud mode the state is loaded from the start, with every
    // other member at its default.
    EXPECT_EQ(d.state(), AccountState { .loaded = true });
    EXPECT_FALSE(d.w.container->read(accountAvailableProvider));
    d.w.settle();
    EXPECT_EQ(cloud.requestsTo("/api/v1/device/account"), 0);
}

TEST(AccountTexts, FailuresReadAsTheScreensSayThem)
{
    const AppLocalizations l = lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en")));
    const auto api = [](DeviceApiException e) { return std::make_exception_ptr(e); };
    // The kind alone does not decide the text. A validation error reads differently for the code
    // invalid_credentials and for the detail emailSame, and an exception of another type falls
    // back to the general sentence.
    const struct {
        std::exception_ptr error;
        const char* text;
    } cases[] = {
        { std::make_exception_ptr(std::runtime_error("x")), "That didn't work. Please try again." },
        { api(DeviceApiException(DeviceApiErrorKind::validation, 401, QStringLiteral("invalid_credentials"))),
            "The password is not correct." },
        { api(DeviceApiException(DeviceApiErrorKind::rateLimited, 429)), "Too many attempts. Please wait a moment." },
        { api(DeviceApiException(DeviceApiErrorKind::timeout)), "You need an internet connection for this." },
        { api(DeviceApiException(DeviceApiErrorKind::validation, 400, QStringLiteral("validation"), std::nullopt,
              { Json { { "message", "emailSame" } } })),
            "That is already your current address." },
    };
    for (const auto& c : cases)
        EXPECT_EQ(accountErrorText(l, c.error), QString::fromUtf8(c.text));
    // The wait is rounded up to whole minutes: 61 seconds is one minute and one second, so it
    // reads as 2. Rounded down, it would invite a new attempt one second too early.
    EXPECT_EQ(
        accountDeleteErrorText(
            l, api(DeviceApiException(DeviceApiErrorKind::rateLimited, 429, std::nullopt, std::chrono::seconds(61)))),
        QStringLiteral("Too many attempts. Please wait 2 minutes and try again."));
    // One remaining try takes the singular form. A finished deletion has no sentence at all, hence
    // the nullopt below, and an unsent code gets its own text even with a resend delay of 0.
    EXPECT_EQ(accountDeleteCodeText(l, AccountDeleteCodeWrong { 1 }), QStringLiteral("Wrong code, 1 try left."));
    EXPECT_EQ(accountDeleteCodeText(l, AccountDeleted {}), std::nullopt);
    EXPECT_EQ(accountDeleteCodeText(l, AccountDeleteCodeRequired { .resendInSeconds = 0, .sent = false }),
        QStringLiteral("We could not send a code right now. Try again shortly or write to us."));
}

} // namespace

} // namespace account_state_test
