/*
 * Drives the forgotten-PIN sheet from the lock screen's button to a signed-in member, and checks
 * what the sheet shows, sends and stores. Most tests open it through ForgotWindow, whose provider
 * overrides lead password checks into FakeCloud, so a test must enter its answers and stored state
 * before it submits. The last two tests put a loopback HTTP peer behind the app's own check
 * instead and look at the request itself. Widgets are found by object name and results arrive
 * through the event loop, so steps drain events or wait for a condition before they look.
 */
#include "app_state/lock/pin_attempts.h"
#include "app_state/session/app_session.h"
#include "core/security/pin_hash.h"
#include "data/cloud/device_registration_store.h"
#include "data/cloud/registration_client.h"
#include "data/cloud/server_url.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "features/lock/view/forgot_pin_sheet.h"
#include "features/lock/view/lock_route.h"
#include "features/staff/flow/staff_actions.h"
#include "features/staff/state/outdated_devices.h"
#include "l10n/app_locale.h"
#include "l10n/gen/app_localizations.h"
#include "l10n/l10n.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/text_field.h"

#include "features/staff/staff_pin_support.h"
#include "support/event_loop.h"
#include "support/http_peer.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace forgot_pin_sheet_test {

namespace {

using namespace tarlex;
using lock::PasswordCheckAnswer;
using lock::PasswordCheckFailure;
using tarlex::test::StaffWindow;

// Expected messages are taken from the English texts and not spelled out, so rewording a message
// does not break these tests.
AppLocalizations english()
{
    return lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en")));
}

// The cloud's answers, by identifier; every request is recorded.
struct FakeCloud {
    std::vector<QString> requests;
    // Keyed by the identifier as the sheet sends it, which is already trimmed; a key with spaces
    // around it would not be found.
    std::map<QString, PasswordCheckAnswer> answers;
    // Counts the syncs the sheet asks for, so that a member missing on the device can be told from
    // the other failures.
    int nudges = 0;

    // The callbacks keep a pointer to this object, so it must stay at its address and outlive the
    // container that holds them. The password is ignored: the identifier alone picks the answer.
    std::vector<state::Override> overrides()
    {
        return { lock::memberPasswordCheckProvider.overrideWithValue(
                     lock::MemberPasswordCheck([this](const QString& identifier, const QString&,
                                                   std::function<void(const PasswordCheckAnswer&)> done) {
                         requests.push_back(identifier);
                         const auto found = answers.find(identifier);
                         // An identifier without an entry counts as wrong credentials. The answer
                         // is given before the call returns, so one drain after the click is
                         // enough to see its result.
                         done(found != answers.end() ? found->second
                                                     : PasswordCheckAnswer { .failure
                                                         = { .code = QStringLiteral("invalid_credentials") } });
                     })),
            staff::staffSyncNudgeProvider.overrideWithValue(staff::SyncNudge([this] { ++nudges; })) };
    }
};

// The lock screen of the store in the window, with the forgot-PIN sheet opened from it.
struct ForgotWindow {
    explicit ForgotWindow(const QString& mode)
        : ForgotWindow(mode, cloud.overrides())
    {
    }
    // Takes the given overrides in place of the fake cloud's. Unless those are among them, cloud
    // records nothing and the app's own password check runs.
    ForgotWindow(const QString& mode, std::vector<state::Override> overrides)
        : w(mode, std::move(overrides))
    {
        route = new lock::LockRoute(w.container(), &w.window());
        auto* layout = new QVBoxLayout(&w.window());
        layout->addWidget(route);
        w.window().show();
        tarlex::test::drainEvents();
    }

    // Waits for the button to be visible, since the lock screen is filled in through the event
    // loop. False means that the button did not appear in time or that the click brought up no
    // sheet, so tests assert on it before they touch the sheet's fields.
    bool open()
    {
        QAbstractButton* forgot = nullptr;
        if (!tarlex::test::processEventsUntil([&] {
                forgot = w.window().findChild<QAbstractButton*>(QStringLiteral("lock-forgot"));
                return forgot != nullptr && forgot->isVisible();
            }))
            return false;
        QTest::mouseClick(forgot, Qt::LeftButton);
        return w.sheet() != nullptr;
    }

    // Drains events first, so that a step the sheet has just switched to is already built. It
    // matches by name and type and returns null when there is no such widget; a hidden one counts
    // as found.
    template <class T = QWidget> T* find(const char* key)
    {
        tarlex::test::drainEvents();
        return w.window().findChild<T*>(QString::fromLatin1(key));
    }

    // Needs an open sheet that still shows its form. It returns after draining once, which covers
    // FakeCloud's immediate answer but not a reply over HTTP; a test with a peer has to wait for
    // the outcome itself.
    void submit(const QString& identifier, const QString& password)
    {
        find<ui::KTextField>("forgot-email")->setText(identifier);
        find<ui::KTextField>("forgot-password")->setText(password);
        QTest::mouseClick(find<ui::AppButton>("forgot-submit"), Qt::LeftButton);
        tarlex::test::drainEvents();
    }

    // Empty both when the note is missing and when it exists but is hidden, so an empty result
    // means that the user sees no message there.
    QString error()
    {
        QWidget* note = find("forgot-error");
        return note && note->isVisible() ? find<QLabel>("forgot-error-text")->text() : QString();
    }

    // Declared before the window so that it is destroyed after it: the container's overrides point
    // into this object.
    FakeCloud cloud;
    StaffWindow w;
    lock::LockRoute* route = nullptr;
};

// Neither mode offers a password check, so the sheet must not have an email field. The support
// entry is expected offline but not in the demo.
TEST(ForgotPinSheet, OutsideCloudModeItOnlySaysWhomToAsk)
{
    struct Case {
        const char* mode;
        bool support;
    };
    for (const Case& c : { Case { "offline", true }, Case { "demo", false } }) {
        SCOPED_TRACE(c.mode);
        ForgotWindow f(QString::fromLatin1(c.mode));
        ASSERT_TRUE(f.open());
        EXPECT_NE(f.find("forgot-ask"), nullptr);
        EXPECT_EQ(f.find("forgot-support") != nullptr, c.support);
        EXPECT_EQ(f.find("forgot-email"), nullptr);
    }
}

// Walks the main path: the check names the member, the sheet moves on to the new-PIN step, and the
// PIN typed twice is stored and opens the session.
TEST(ForgotPinSheet, ACheckedMemberSetsANewPinAndIsSignedIn)
{
    ForgotWindow f(QStringLiteral("cloud"));
    f.cloud.answers[QStringLiteral("lina@example.com")] = { .userId = QStringLiteral("cashier") };
    app_state::PinAttempts& attempts = f.w.container().notifier(app_state::pinAttemptsProvider);
    // One wrong PIN is on record before the sheet opens, so the count at the end shows a reset to
    // 0 as well as an extra failure.
    attempts.failed(QStringLiteral("cashier"));
    ASSERT_TRUE(f.open());
    // The spaces are there to be cut: the recorded request must hold the bare address, and the
    // answer is filed under that form.
    f.submit(QStringLiteral("  lina@example.com "), QStringLiteral("secret"));
    EXPECT_EQ(f.cloud.requests, std::vector<QString> { QStringLiteral("lina@example.com") });
    ASSERT_NE(f.find("forgot-new-pin"), nullptr);
    // No outdated device is on record here, so the hint is the plain one and names no device.
    EXPECT_EQ(f.find<QLabel>("forgot-without-pin-hint")->text(), english().lockForgotNoPinHint());
    f.w.typePin(QStringLiteral("2222"));
    f.w.typePin(QStringLiteral("2222"));
    // The session user may appear some turns after the second entry, so wait for it before reading
    // the user and the stored hash.
    ASSERT_TRUE(tarlex::test::processEventsUntil(
        [&] { return f.w.container().read(app_state::currentUserProvider).has_value(); }));
    EXPECT_EQ(f.w.container().read(app_state::currentUserProvider)->userId, QStringLiteral("cashier"));
    EXPECT_TRUE(PinHash::verify(QStringLiteral("2222"), *f.w.member(QStringLiteral("cashier")).pinHash));
    // Signing in through the sheet leaves the wrong-PIN count alone.
    EXPECT_EQ(attempts.state().failures, 1);
}

// Each row runs against a window of its own. An empty error means that the note stays hidden. A
// row without an answer leaves its identifier unknown to FakeCloud, which would then reply
// invalid_credentials.
TEST(ForgotPinSheet, FailedChecksShowTheirReason)
{
    const AppLocalizations texts = english();
    struct Case {
        const char* name;
        QString identifier;
        std::optional<PasswordCheckAnswer> answer;
        QString error;
        bool requested;
    };
    const std::vector<Case> cases {
        { "a short identifier asks nothing", QStringLiteral(" ab "), std::nullopt, QString(), false },
        { "wrong credentials", QStringLiteral("who@example.com"), std::nullopt, texts.lockForgotWrong(), true },
        { "rate limited", QStringLiteral("rate@example.com"),
            PasswordCheckAnswer { .failure = { .kind = PasswordCheckFailure::Kind::rateLimited } },
            texts.lockForgotRate(), true },
        { "offline", QStringLiteral("net@example.com"),
            PasswordCheckAnswer { .failure = { .kind = PasswordCheckFailure::Kind::timeout } },
            texts.lockForgotOffline(), true },
        { "anything else", QStringLiteral("odd@example.com"),
            PasswordCheckAnswer { .failure = { .kind = PasswordCheckFailure::Kind::unexpected } },
            texts.lockForgotFailed(), true },
        { "a deactivated member", QStringLiteral("gone@example.com"),
            PasswordCheckAnswer { .userId = QStringLiteral("gone") }, texts.lockForgotNotHere(), true },
        { "a member not on this device", QStringLiteral("new@example.com"),
            PasswordCheckAnswer { .userId = QStringLiteral("elsewhere") }, texts.lockForgotNotHere(), true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ForgotWindow f(QStringLiteral("cloud"));
        // The cloud can accept a password for someone this device cannot sign in. This inactive
        // row is one such case; the id "elsewhere", which gets no row here, is the other. Both
        // must end in the same message.
        MembersCompanion gone = MembersCompanion::insert(QStringLiteral("gone"), QStringLiteral("s1"),
            QStringLiteral("Gone"), QStringLiteral("CASHIER"), QDateTime::currentDateTimeUtc());
        gone.isActive = false;
        insert(f.w.container().read(appDatabaseProvider)->db(), f.w.container().read(appDatabaseProvider)->members(),
            gone);
        // Filed under the trimmed form, because that is what FakeCloud is asked for.
        if (c.answer)
            f.cloud.answers[c.identifier.trimmed()] = *c.answer;
        ASSERT_TRUE(f.open());
        f.submit(c.identifier, QStringLiteral("pw"));
        EXPECT_EQ(!f.cloud.requests.empty(), c.requested);
        EXPECT_EQ(f.error(), c.error);
        // The form stays after a failure, so the user can correct the entry and try again.
        EXPECT_NE(f.find("forgot-form"), nullptr);
        // A member missing here starts a sync, so that a retry can find them.
        EXPECT_EQ(f.cloud.nudges > 0, c.error == texts.lockForgotNotHere());
        // An identifier that is too short, here two characters once trimmed, is refused before any
        // request goes out. The message then stands at the email field and not in the note, which
        // is why this row expects an empty error.
        if (!c.requested) {
            EXPECT_EQ(f.find<ui::KTextField>("forgot-email")->errorShown(), texts.lockForgotWrong());
        }
    }
}

// The password check itself still succeeds here. Only the way on without a PIN is closed, and the
// hint names the device that holds it up. The record is written before the sheet opens, so the
// sheet finds it from the start.
TEST(ForgotPinSheet, ABlockFromOutdatedDevicesDisablesContinuingWithoutPin)
{
    ForgotWindow f(QStringLiteral("cloud"));
    f.w.container()
        .read(kvRepositoryProvider)
        ->write(QString::fromLatin1(staff::kDevicesNeedingUpdateKey), QStringLiteral("[{\"deviceName\":\"Till 2\"}]"));
    f.cloud.answers[QStringLiteral("nour@example.com")] = { .userId = QStringLiteral("owner") };
    ASSERT_TRUE(f.open());
    f.submit(QStringLiteral("nour@example.com"), QStringLiteral("secret"));
    auto* without = f.find<ui::AppButton>("forgot-without-pin");
    ASSERT_NE(without, nullptr);
    EXPECT_FALSE(without->isEnabled());
    EXPECT_TRUE(f.find<QLabel>("forgot-without-pin-hint")->text().contains(QStringLiteral("Till 2")));
}

// The checked password is enough on this path: no PIN is typed between the click and the sign-in.
TEST(ForgotPinSheet, ContinuingWithoutPinSignsTheMemberIn)
{
    ForgotWindow f(QStringLiteral("cloud"));
    f.cloud.answers[QStringLiteral("lina@example.com")] = { .userId = QStringLiteral("cashier") };
    ASSERT_TRUE(f.open());
    f.submit(QStringLiteral("lina@example.com"), QStringLiteral("secret"));
    QTest::mouseClick(f.find<ui::AppButton>("forgot-without-pin"), Qt::LeftButton);
    ASSERT_TRUE(tarlex::test::processEventsUntil(
        [&] { return f.w.container().read(app_state::currentUserProvider).has_value(); }));
    // Read only after the sign-in. The two fields must agree: the member is marked as having no
    // PIN, and no hash is stored.
    const MemberRow lina = f.w.member(QStringLiteral("cashier"));
    EXPECT_TRUE(lina.withoutPin);
    EXPECT_FALSE(lina.pinHash.has_value());
}

// The sheet against a loopback cloud service: the device's own request with its credential.
TEST(ForgotPinSheet, InCloudModeTheServerChecksThePassword)
{
    const AppLocalizations texts = english();
    using tarlex::test::PeerAnswer;
    struct Case {
        const char* name;
        PeerAnswer answer;
        QString error;
    };
    // These are whole HTTP replies, so the way from status and body to a message is tested too,
    // which FakeCloud's ready-made answers leave out.
    const Case cases[] = {
        { "right password", PeerAnswer::json(200, R"({"ok":true,"userId":"cashier"})"), QString() },
        { "wrong password", PeerAnswer::json(401, R"({"ok":false,"error":"invalid_credentials"})"),
            texts.lockForgotWrong() },
        { "too many tries",
            { .status = 429, .headers = { "Retry-After: 60" }, .body = R"({"ok":false,"error":"rate_limited"})" },
            texts.lockForgotRate() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tarlex::test::HttpPeer peer;
        peer.answer(c.answer);
        // Only the server address is replaced. FakeCloud stays out of it, so the request really
        // travels to the peer.
        ForgotWindow f(QStringLiteral("cloud"), { serverBaseUrlProvider.overrideWithValue(peer.url()) });
        // Has to be stored before the check is sent, as it is the bearer credential expected in
        // the request's header.
        f.w.container().read(kvRepositoryProvider)->identity().deviceSecret().set(QStringLiteral("dev-secret"));
        ASSERT_TRUE(f.open());
        f.submit(QStringLiteral(" lina@example.com "), QStringLiteral("pass word"));
        // Waits for either outcome, the next step or a visible message, since the refused rows
        // never reach the new-PIN step.
        ASSERT_TRUE(tarlex::test::processEventsUntil(
            [&] { return f.find("forgot-new-pin") != nullptr || !f.error().isEmpty(); }));
        // Exactly one request: neither a refusal nor the 429 with its Retry-After header may have
        // led to a second try by this point.
        ASSERT_EQ(peer.requests().size(), 1u);
        const tarlex::test::PeerRequest& sent = peer.requests().front();
        EXPECT_EQ(sent.target, "/api/v1/device/member-password");
        EXPECT_EQ(sent.headers.at("authorization"), "Bearer dev-secret");
        // Comparing parsed values ignores the spacing of the body. The identifier arrives trimmed,
        // while the password keeps the space inside it.
        EXPECT_EQ(nlohmann::ordered_json::parse(sent.body.toStdString()),
            nlohmann::ordered_json::parse(R"({"identifier":"lina@example.com","password":"pass word"})"));
        EXPECT_EQ(f.error(), c.error);
        // A refused password leaves the form in place, and there is no new PIN to type.
        if (!c.error.isEmpty()) {
            EXPECT_NE(f.find("forgot-form"), nullptr);
            continue;
        }
        f.w.typePin(QStringLiteral("4826"));
        f.w.typePin(QStringLiteral("4826"));
        ASSERT_TRUE(tarlex::test::processEventsUntil(
            [&] { return f.w.container().read(app_state::currentUserProvider).has_value(); }));
        EXPECT_TRUE(PinHash::verify(QStringLiteral("4826"), *f.w.member(QStringLiteral("cashier")).pinHash));
    }
}

// A device that registers against the cloud peer, and so switches to cloud mode, can reset a
// forgotten PIN with the member's account password: the check goes out with the credential
// the registration stored.
TEST(ForgotPinSheet, ARegisteredDeviceResetsAPinByPassword)
{
    tarlex::test::HttpPeer peer;
    QByteArray registration
        = tarlex::test::PeerAnswer::fixture(200, QStringLiteral("data/fixtures/cloud/registration.json")).body;
    // The fixture names another store. Its id becomes s1, the store this device already holds, so
    // that holdsOtherStore is false further down. The quotes are part of the search, so only a
    // whole string value is replaced.
    registration.replace("\"store-1\"", "\"s1\"");
    // Answers are set by path, because this test sends two kinds of request to the same peer.
    peer.route("POST", "/api/v1/device/register", tarlex::test::PeerAnswer::json(200, registration));
    peer.route("POST", "/api/v1/device/member-password",
        tarlex::test::PeerAnswer::json(200, R"({"ok":true,"userId":"cashier"})"));
    tarlex::test::StaffWindow w(QStringLiteral("offline"), { serverBaseUrlProvider.overrideWithValue(peer.url()) });
    state::ProviderContainer& container = w.container();
    const std::shared_ptr<KvRepository> kv = container.read(kvRepositoryProvider);
    ASSERT_FALSE(kv->identity().deviceSecret().get()) << "not registered yet";

    // Filled by the callback once the reply is in. The lambda holds a reference to it, so it has
    // to live until then.
    std::optional<RegisterOutcome> outcome;
    container.read(registrationClientProvider)
        ->registerDevice({ .email = QStringLiteral("nour@example.com"), .password = QStringLiteral("owner pass") },
            [&](const RegisterOutcome& o) { outcome = o; });
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] { return outcome.has_value(); }));
    ASSERT_TRUE(std::holds_alternative<RegisterDone>(*outcome));
    const std::shared_ptr<DeviceRegistrationStore> store = container.read(deviceRegistrationStoreProvider);
    ASSERT_FALSE(store->holdsOtherStore(QStringLiteral("s1")));
    store->saveRegistration(std::get<RegisterDone>(*outcome).registration, QDateTime::currentDateTimeUtc());
    store->activateCloudMode();
    // The mode and store id are read back after both writes above, so the session gets the new
    // values; configured any earlier, it would keep the offline ones.
    container.notifier(app_state::sessionProvider)
        .configure(kv->identity().appMode().get(), kv->identity().storeId().get());
    EXPECT_EQ(kv->identity().deviceSecret().get(), QStringLiteral("reg-secret-7Q"));

    // Made only now, so that the lock screen starts out in cloud mode.
    auto* route = new lock::LockRoute(container, &w.window());
    auto* layout = new QVBoxLayout(&w.window());
    layout->addWidget(route);
    tarlex::test::drainEvents();
    QAbstractButton* forgot = nullptr;
    ASSERT_TRUE(tarlex::test::processEventsUntil([&] {
        forgot = w.window().findChild<QAbstractButton*>(QStringLiteral("lock-forgot"));
        return forgot != nullptr && forgot->isVisible();
    }));
    QTest::mouseClick(forgot, Qt::LeftButton);
    ASSERT_NE(w.sheet(), nullptr);
    tarlex::test::drainEvents();
    w.window().findChild<ui::KTextField*>(QStringLiteral("forgot-email"))->setText(QStringLiteral("lina@example.com"));
    w.window().findChild<ui::KTextField*>(QStringLiteral("forgot-password"))->setText(QStringLiteral("lina pass"));
    QTest::mouseClick(w.window().findChild<ui::AppButton*>(QStringLiteral("forgot-submit")), Qt::LeftButton);
    // The reply comes over HTTP, so draining events once may not be enough to reach the next step.
    ASSERT_TRUE(tarlex::test::processEventsUntil(
        [&] { return w.window().findChild<QWidget*>(QStringLiteral("forgot-new-pin")) != nullptr; }));

    // Filtered by path, as the registration went to the same peer and would be counted too.
    const std::vector<tarlex::test::PeerRequest> checks = peer.requestsTo("/api/v1/device/member-password");
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].headers.at("authorization"), "Bearer reg-secret-7Q");
    EXPECT_EQ(nlohmann::ordered_json::parse(checks[0].body.toStdString()),
        nlohmann::ordered_json::parse(R"({"identifier":"lina@example.com","password":"lina pass"})"));
    // Registering happens before there is a secret, so its request must carry no credential.
    EXPECT_FALSE(peer.requestsTo("/api/v1/device/register")[0].headers.contains("authorization"));

    w.typePin(QStringLiteral("5937"));
    w.typePin(QStringLiteral("5937"));
    ASSERT_TRUE(
        tarlex::test::processEventsUntil([&] { return container.read(app_state::currentUserProvider).has_value(); }));
    EXPECT_TRUE(PinHash::verify(QStringLiteral("5937"), *w.member(QStringLiteral("cashier")).pinHash));
}

} // namespace

} // namespace forgot_pin_sheet_test
