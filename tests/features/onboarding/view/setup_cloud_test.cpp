// A fresh device set up against the loopback cloud as a new user would: through the sign-up
// and sign-in forms, the shop choice, the first pull and the PIN step.

#include "app_state/session/app_session.h"
#include "core/format/phone.h"
#include "core/state/provider_container.h"
#include "core/time/app_clock.h"
#include "data/cloud/server_probe.h"
#include "data/cloud/server_url.h"
#include "data/device/device_info.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/store_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "features/onboarding/flow/cloud_setup_controller.h"
#include "features/onboarding/state/onboarding_state.h"
#include "features/onboarding/view/cloud/cloud_advanced.h"
#include "features/onboarding/view/cloud/setup_cloud_screen.h"
#include "features/onboarding/view/cloud/signup_form.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "services/sync/sync_wiring.h"
#include "support/at_rest.h"
#include "support/event_loop.h"
#include "support/fake_clock.h"
#include "support/fake_monotonic_clock.h"
#include "support/fake_timers.h"
#include "support/loopback_cloud.h"
#include "support/plain_text.h"
#include "support/screen_grab.h"
#include "ui/container_scope.h"
#include "ui/controls/app_button.h"
#include "ui/controls/expand_header.h"
#include "ui/controls/text_field.h"
#include "ui/motion.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace tarlex::onboarding {
namespace setup_cloud_test {
namespace {

// These fixed facts are handed to the container as a value that has already loaded, so the set-up
// never waits for the real machine to be asked.
DeviceInfo setupDevice()
{
    DeviceInfo device;
    device.name = QStringLiteral("Till test");
    device.osVersion = QStringLiteral("6.1");
    device.appVersion = QStringLiteral("1.0.0");
    return device;
}

// One fresh device per instance: its own database folder, loopback cloud, container and window.
// The constructor builds everything except the screen, so a test can add accounts, seed the
// key-value store, inject a fault or replace `ports` before it calls open(). The helpers that read
// `screen`, such as reach(), need open() first.
class SetupWindow {
public:
    // With `fakeClock` the set-up's time moves only with advance().
    SetupWindow(CloudEntry entry, const char* locale = "en", bool fakeClock = false)
        : m_locale(QString::fromLatin1(locale))
    {
        // The timer factory is replaced in every window, with or without `fakeClock`. Whatever
        // takes its timers from it fires when a test advances `timers`, not when real time passes,
        // so waits of 90 seconds cost nothing.
        std::vector<state::Override> overrides {
            databasePathProvider.overrideWithValue(m_dir.filePath(QStringLiteral("setup.sqlite"))),
            serverBaseUrlProvider.overrideWithValue(cloud.url()),
            app_state::timerFactoryProvider.overrideWithValue(std::shared_ptr<app_state::TimerFactory>(timers)),
            connectivityChangesProvider.overrideWithValue(std::shared_ptr<ConnectivityChanges>()),
            deviceInfoProvider.overrideWithValue(state::AsyncValue<DeviceInfo>::data(setupDevice())),
            pinHasherProvider.overrideWithValue(
                PinHasher([](const QString& pin, std::function<void(std::optional<QString>)> done) {
                    // The hash is given back at once and is readable: PIN 2580 becomes "h:2580". A
                    // test can therefore tell that the stored value went through the hasher, and
                    // no time goes into a real one.
                    done(QStringLiteral("h:") + pin);
                })),
        };
        // Added apart from the list, because without it the set-up reads the program's own clock.
        // A test that compares remaining seconds needs this override; otherwise advance() would
        // move the timers while the time read from the clock stayed on the real day.
        if (fakeClock)
            overrides.push_back(appClockProvider.overrideWith(
                [this](state::Ref&) { return std::make_shared<AppClock>(wall, elapsed); }));
        container = std::make_unique<state::ProviderContainer>(std::move(overrides));
        // Called without an argument for the usual case, where the first pull completes. A test
        // that wants a pull without staff calls it again with false before signing in.
        cloud.sendReference();
        // The entry has to be set before open() builds the screen, since it decides whether the
        // sign-up or the sign-in form is shown first.
        container->notifier(cloudEntryProvider).set(entry);
        container->notifier(app_state::sessionProvider).configure(std::nullopt, std::nullopt);
    }
    ~SetupWindow()
    {
        // Sync is stopped first, while the container and the cloud it works with still exist. The
        // pointer is checked because the provider can hold no service.
        if (const auto sync = container->read(cloudSyncServiceProvider))
            sync->dispose();
        // The screen holds a reference to the container and a callback that writes to `went`, and
        // `went` is declared after `window`, so it would be destroyed before the window dropped
        // its children. Deleting them here keeps all of that alive meanwhile. The search stays at
        // direct children because each takes its own descendants along; a recursive list would
        // still hold pointers to widgets already deleted.
        for (QWidget* child : window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            delete child;
        // Whatever the teardown left in the event queue runs now, while the members still exist.
        test::drainEvents();
    }

    // Container scope, texts, theme, direction and motion are put on the window before the screen
    // is made, so the screen finds them in its parent as it builds itself. Showing and draining
    // come last, and a test can look up fields as soon as this returns.
    void open()
    {
        ui::attachContainerScope(window, *container);
        const AppLocale appLocale = AppLocale::fromTag(m_locale);
        new LocalizationScope(lookupAppLocalizations(appLocale), &window);
        applyTheme(window, ui::TarlexTheme::forLocale(ui::TarlexSurface::light, appLocale));
        window.setLayoutDirection(m_locale == u"ar" ? Qt::RightToLeft : Qt::LeftToRight);
        // Animations jump to their end, so a state can be checked right after a click; the test of
        // the expanding headers relies on this.
        ui::setReduceMotion(window, true);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        // Navigation is recorded in `went` instead of being carried out. `ports` is handed over at
        // this point, so setting it after open() has no effect on the screen. The window owns the
        // screen through the parent argument.
        screen = new SetupCloudScreen(
            *container, [this](const QString& to) { went.push_back(to); }, &window, ports);
        layout->addWidget(screen);
        window.resize(900, 1000);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        test::drainEvents();
    }
    // Gives null when no field of that name exists. Tests use this to tell a folded section, whose
    // fields are not built, from an open one.
    ui::KTextField* field(const char* name) { return window.findChild<ui::KTextField*>(QString::fromLatin1(name)); }
    // Replaces the whole text in one call, without key events; edit() is for the cases where the
    // form must notice a user's change. An ASSERT in these helpers leaves the helper, not the test
    // that called it.
    void type(const char* name, const QString& text)
    {
        ui::KTextField* f = field(name);
        ASSERT_NE(f, nullptr) << name;
        f->setText(text);
    }
    // As a user edits: the old text selected and deleted, the new one typed.
    void edit(const char* name, const QString& text)
    {
        ui::KTextField* f = field(name);
        ASSERT_NE(f, nullptr) << name;
        ASSERT_NE(f->lineEdit(), nullptr) << name;
        f->lineEdit()->setFocus();
        f->lineEdit()->selectAll();
        // A key press of its own, so that an empty `text` still counts as an edit:
        // edit("signup-referral", QString()) selects the code, deletes it and types nothing more.
        QTest::keyClick(f->lineEdit(), Qt::Key_Backspace);
        if (!text.isEmpty())
            QTest::keyClicks(f->lineEdit(), text);
        test::drainEvents();
    }
    // Clicks the middle of the widget, as a real mouse would, and then lets the events that follow
    // run. Work that waits for the cloud may still be under way on return, which is why tests go
    // on with reach().
    void press(const QString& name)
    {
        auto* button = window.findChild<QWidget*>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        test::drainEvents();
    }
    // Runs the event loop until the controller is in exactly this phase and returns false if that
    // does not happen, so callers wrap it in ASSERT_TRUE.
    bool reach(CloudPhase phase)
    {
        return test::processEventsUntil([&] { return screen->controller().state().phase == phase; });
    }
    void grab(const char* step)
    {
        // The locale is part of the name, so the two passes of a test keep separate pictures: step
        // "pin" gives setup_cloud_pin_en and setup_cloud_pin_ar.
        testing::saveScreenGrab(window, QStringLiteral("setup_cloud_%1_%2").arg(QString::fromLatin1(step), m_locale));
    }

    // Moves the set-up's clock and its timers on together.
    void advance(std::chrono::milliseconds step)
    {
        // Both clocks move before the timers. A timer that fires inside timers->advance() then
        // reads the new time; in the other order a countdown would work out its seconds from the
        // old one.
        wall.advance(step);
        elapsed.advance(step);
        timers->advance(step);
        test::drainEvents();
    }
    // Joins the texts of all labels in the alert, with nothing between them. A missing alert and a
    // hidden one both give an empty string, so an empty result means that the user sees no alert.
    QString alertText()
    {
        QString text;
        if (auto* alert = window.findChild<QWidget*>(QStringLiteral("cloud-error-alert"));
            alert && alert->isVisible()) {
            for (QLabel* label : alert->findChildren<QLabel*>())
                text += label->text();
        }
        return text;
    }

    QString m_locale;
    // A fixed start in UTC, so results don't depend on the day or the time zone of the machine
    // running the test.
    FakeClock wall { QDateTime(QDate(2027, 3, 1), QTime(9, 0), Qt::UTC) };
    FakeMonotonicClock elapsed;
    // Members are destroyed from the bottom up: the window goes before the container, and the
    // container before the cloud and the folder that holds its database. Keep this order when
    // adding a member.
    QTemporaryDir m_dir;
    test::LoopbackCloud cloud;
    // Shared with the container through the override, so the test can move the same timers the
    // program has started.
    std::shared_ptr<test::FakeTimerFactory> timers = std::make_shared<test::FakeTimerFactory>();
    std::unique_ptr<state::ProviderContainer> container;
    QWidget window;
    // Null until open(). The window owns the screen, and it is deleted in the destructor body.
    SetupCloudScreen* screen = nullptr;
    std::vector<QString> went;
    // The set-up's parts; the program's own unless a test sets them before open().
    std::function<OnboardingPorts(state::ProviderContainer&)> ports;
};

// The sign-up form's answers come from the test: every sent request is kept, and the answer
// to the last one is given when the test says.
struct SignupAnswers {
    std::vector<AccountRegisterRequest> sent;
    // Holds the callback of the request still waiting for its answer. A further send would replace
    // it, so a test answers one request before it sends the next.
    RegisterCallback pending;

    // Takes the program's own ports and swaps just the account creation; everything else runs as
    // usual. The inner lambda keeps `this`, so the object has to outlive the window that uses it:
    // declare it before the SetupWindow.
    std::function<OnboardingPorts(state::ProviderContainer&)> ports()
    {
        return [this](state::ProviderContainer& container) {
            OnboardingPorts p = onboardingPorts(container);
            p.createAccount = [this](const AccountRegisterRequest& request, RegisterCallback done) {
                sent.push_back(request);
                pending = std::move(done);
            };
            return p;
        };
    }
    void answer(RegisterFailed failed)
    {
        ASSERT_TRUE(pending);
        // The callback is taken out of `pending` before it runs. If it led to a new send, the
        // callback stored by that send would survive instead of being cleared afterwards.
        std::exchange(pending, {})(std::move(failed));
        test::drainEvents();
    }
};

TEST(SetupCloud, ANewUserSignsUpWithAFirstShopAndLandsOnTheStartGuide)
{
    // Each pass builds a new window with an empty database and cloud. The passes differ in more
    // than language: the English one signs up a shop, the Arabic one a restaurant.
    for (const char* locale : { "en", "ar" }) {
        SetupWindow w(CloudEntry::signUp, locale);
        w.open();
        w.grab("signup");
        w.type("signup-name", QStringLiteral("Rana"));
        w.type("signup-shop", QStringLiteral("Al-Nour"));
        // The spaces around the address are deliberate: the check on the sent request further down
        // expects it without them.
        w.type("signup-email", QStringLiteral(" rana@example.com "));
        w.type("signup-password", QStringLiteral("longsecret"));
        // A shop takes no reservations; a restaurant offers the row, and the one in Arabic
        // switches it on.
        auto* reservations = w.screen->findChild<QWidget*>(QStringLiteral("store-reservations"));
        // The row exists from the start and is merely hidden, so the lookup has to succeed for a
        // shop as well, and visibility is what gets checked.
        ASSERT_NE(reservations, nullptr);
        EXPECT_FALSE(reservations->isVisible());
        const bool restaurant = QLatin1String(locale) == QLatin1String("ar");
        if (restaurant) {
            w.press(QStringLiteral("type-tile-RESTAURANT"));
            ASSERT_TRUE(reservations->isVisible());
            auto* row = reservations->findChild<QWidget*>(QStringLiteral("reservations-switch"));
            ASSERT_NE(row, nullptr);
            QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() / 2, row->height() / 2));
            test::drainEvents();
        }
        w.press(QStringLiteral("signup-submit"));
        ASSERT_TRUE(w.reach(CloudPhase::pin)) << locale;
        ASSERT_TRUE(w.cloud.lastSignUp());
        EXPECT_EQ((*w.cloud.lastSignUp())["email"], "rana@example.com");
        // False for the shop, whose row was never shown, and true for the restaurant, where the
        // switch was clicked.
        EXPECT_EQ((*w.cloud.lastSignUp())["reservationsEnabled"], restaurant);
        EXPECT_TRUE(test::stepDone()) << "the window never came to rest";
        w.grab("pin");
        // At the PIN step the account exists and the first pull is over, yet no mode is stored. It
        // has to stay that way until the PIN step is finished, so that a set-up broken off here
        // does not count as complete.
        EXPECT_FALSE(w.container->read(kvRepositoryProvider)->identity().appMode().get()) << "the app mode comes last";
        w.screen->controller().setPin(QStringLiteral("2580"));
        ASSERT_TRUE(w.reach(CloudPhase::done));
        // Waited for separately, since the phase can turn to done before the navigation callback
        // has been called.
        ASSERT_TRUE(test::processEventsUntil([&] { return !w.went.empty(); }));
        EXPECT_EQ(w.went.back(), QStringLiteral("/start-guide"));
        EXPECT_EQ(w.container->read(kvRepositoryProvider)->identity().appMode().get(), QStringLiteral("cloud"));
        const std::optional<MemberRow> owner
            = w.container->read(storeRepositoryProvider)->member(QStringLiteral("user-1"));
        ASSERT_TRUE(owner);
        // The PIN is kept on the owner's own row, in hashed form: "h:2580" and not "2580".
        EXPECT_EQ(owner->pinHash, QStringLiteral("h:2580"));
        EXPECT_TRUE(w.container->read(app_state::sessionProvider).user);
    }
}

// The sign-up after a demo starts from its contact; a referral code chooses the partner source
// by itself; the phone is tidied into its international form; fields the server refused show
// its message until they are edited.
TEST(SetupCloud, TheSignUpFormTakesTheDemoContactAndShowsTheServersAnswerAtItsFields)
{
    // Declared before the window because the replaced port points back to it; locals are destroyed
    // in reverse order.
    SignupAnswers answers;
    SetupWindow w(CloudEntry::signUp);
    w.ports = answers.ports();
    KvRepository& kv = *w.container->read(kvRepositoryProvider);
    // Written before open(), because the form takes the contact over while it is being built.
    // There is no phone in it, so the phone field stays free for the checks below.
    kv.write(QStringLiteral("demo.contact"),
        QStringLiteral(R"({"name":"Demo Dana","email":"dana@example.com","referralCode":"KX7P4Q"})"));
    w.open();
    SignupForm* form = w.window.findChild<SignupForm*>(QStringLiteral("signup-form"));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(w.field("signup-name")->text(), QStringLiteral("Demo Dana"));
    ASSERT_NE(w.field("signup-referral"), nullptr) << "a prefilled code opens the extra section";
    EXPECT_EQ(form->sourceKey(), QStringLiteral("partner"));
    w.edit("signup-referral", QString());
    EXPECT_FALSE(form->sourceKey()) << "a source chosen for the code goes with it";
    w.edit("signup-referral", QStringLiteral("KX7P4Q"));
    EXPECT_EQ(form->sourceKey(), QStringLiteral("partner"));

    // A phone of seven digits is refused; a mobile number becomes its international form.
    w.type("signup-shop", QStringLiteral("Dana's"));
    w.type("signup-password", QStringLiteral("longsecret"));
    w.type("signup-phone", QStringLiteral("0770123"));
    w.press(QStringLiteral("signup-submit"));
    // The form refuses the number by itself, so no request has reached the port.
    EXPECT_TRUE(answers.sent.empty());
    EXPECT_EQ(w.field("signup-phone")->errorShown(),
        QStringLiteral("Please enter a valid phone number, e.g. 0770 123 4567."));
    w.type("signup-phone", QStringLiteral("0770 123 4567"));
    w.press(QStringLiteral("signup-submit"));
    // From here to answer() the request stays open, which lets the test look at the form in the
    // middle of sending.
    ASSERT_EQ(answers.sent.size(), 1u);
    auto* back = w.window.findChild<QWidget*>(QStringLiteral("onboarding-back"));
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->isEnabled()) << "a running request cannot be left half-way";
    // The spaces and the leading 0 go and +964 comes in front: 0770 123 4567 becomes
    // +9647701234567. The next check shows that the field itself is rewritten too, in the display
    // format.
    EXPECT_EQ(answers.sent[0].phone, QStringLiteral("+9647701234567"));
    EXPECT_EQ(w.field("signup-phone")->text(), formatPhone(QStringLiteral("+9647701234567")));
    EXPECT_EQ(answers.sent[0].referralCode, QStringLiteral("KX7P4Q"));
    EXPECT_EQ(answers.sent[0].sourceKey, QStringLiteral("partner"));
    EXPECT_FALSE(answers.sent[0].sourceNote);
    EXPECT_FALSE(answers.sent[0].reservationsEnabled) << "a supermarket takes no reservations";

    // A refused e-mail shows under its field, not in an alert, until it is edited.
    answers.answer(RegisterFailed { .code = RegisterErrorCode::validation,
        .details = { RegisterDetail { QStringLiteral("email"), QStringLiteral("emailInvalid") } } });
    // The detail names the field ("email") and the reason ("emailInvalid"); the form turns the
    // pair into this text under the matching field.
    EXPECT_EQ(w.field("signup-email")->errorShown(), QStringLiteral("Please enter a valid email address."));
    EXPECT_EQ(w.alertText(), QString());
    EXPECT_TRUE(back->isEnabled());
    w.grab("signup_field_error");
    w.edit("signup-email", QStringLiteral("dana@example.org"));
    EXPECT_EQ(w.field("signup-email")->errorShown(), QString());

    // An unknown referral code: its field says so until the code is changed.
    w.press(QStringLiteral("signup-submit"));
    // The count shows that the edited address no longer blocks the form: the second press led to a
    // second request.
    ASSERT_EQ(answers.sent.size(), 2u);
    answers.answer(RegisterFailed { .code = RegisterErrorCode::referralUnknown });
    EXPECT_EQ(w.field("signup-referral")->errorShown(),
        QStringLiteral("This code doesn't exist. Check it or leave the field empty."));
    // Changing the last character is enough. The refusal belonged to the old code, so its message
    // goes without asking the server again.
    w.edit("signup-referral", QStringLiteral("KX7P4R"));
    EXPECT_EQ(w.field("signup-referral")->errorShown(), QString());

    // A taken address offers the sign-in, which opens with that address.
    w.press(QStringLiteral("signup-submit"));
    ASSERT_EQ(answers.sent.size(), 3u);
    answers.answer(RegisterFailed { .code = RegisterErrorCode::emailTaken });
    EXPECT_TRUE(w.alertText().contains(QStringLiteral("This email already has an account \u2014 sign in?")))
        << w.alertText().toStdString();
    w.press(QStringLiteral("cloud-alert-sign-in"));
    ASSERT_NE(w.field("cloud-email"), nullptr);
    // The address comes from the form as last edited (example.org), not from the demo contact
    // (example.com).
    EXPECT_EQ(w.field("cloud-email")->text(), QStringLiteral("dana@example.org"));
    EXPECT_TRUE(w.field("cloud-password")->text().isEmpty()) << "no password is carried over";
}

// A send with a field left wrong scrolls that field into view, a tenth below the top (in a
// window low enough for the form to scroll that far: the password's error takes its hint's line).
TEST(SetupCloud, TheFirstWrongFieldIsScrolledIntoView)
{
    SetupWindow w(CloudEntry::signUp);
    w.open();
    // Lowered after open(), which sets a height of 1000 where the form has too little to scroll.
    w.window.resize(900, 480);
    test::drainEvents();
    w.type("signup-name", QStringLiteral("Rana"));
    w.type("signup-shop", QStringLiteral("Al-Nour"));
    w.type("signup-email", QStringLiteral("rana@example.com"));
    // The password is the one required field left empty, so it is the first wrong field and the
    // target of the scrolling.
    w.press(QStringLiteral("signup-submit"));
    ui::KTextField* password = w.field("signup-password");
    ASSERT_NE(password, nullptr);
    ASSERT_FALSE(password->errorShown().isEmpty());
    QScrollArea* area = nullptr;
    // Climbs from the field through its parents and stops at the nearest scroll area, so the test
    // does not depend on how deep the field is nested.
    for (QWidget* p = password->parentWidget(); p && !area; p = p->parentWidget())
        area = qobject_cast<QScrollArea*>(p);
    ASSERT_NE(area, nullptr);
    ASSERT_TRUE(test::processEventsUntil([&] { return area->verticalScrollBar()->value() > 0; }));
    const int top = password->mapTo(area->viewport(), QPoint(0, 0)).y();
    // Measured in viewport coordinates, where 0 is the visible top edge. In a viewport 400 pixels
    // high the field should start at about 40; two pixels are allowed for rounding.
    EXPECT_NEAR(top, area->viewport()->height() / 10, 2);
    EXPECT_TRUE(w.cloud.peer().requestsTo("/api/v1/account/register").empty()) << "nothing is sent";

    // The extra section and the advanced section open and close under their headers.
    for (const char* name : { "signup-more", "cloud-advanced-toggle" }) {
        SCOPED_TRACE(name);
        auto* header = w.window.findChild<ui::ExpandHeader*>(QString::fromLatin1(name));
        ASSERT_NE(header, nullptr);
        w.press(QString::fromLatin1(name));
        test::drainEvents();
        EXPECT_TRUE(header->isOpen());
        EXPECT_DOUBLE_EQ(header->turn(), 1.0) << "reduced motion turns the chevron at once";
        // Brings the header into the visible part before the picture is taken, since it may lie
        // below the low window's edge.
        area->ensureWidgetVisible(header, 0, 0);
        test::drainEvents();
        // The temporary byte array lives until the end of this full expression, so the pointer
        // stays valid during the call. Don't split it into a variable holding the pointer alone.
        w.grab((QStringLiteral("open-") + QString::fromLatin1(name)).toLatin1().constData());
        w.press(QString::fromLatin1(name));
        test::drainEvents();
        EXPECT_FALSE(header->isOpen());
    }
    // Folding removes the fields instead of hiding them, so the lookup finds nothing.
    EXPECT_EQ(w.field("signup-referral"), nullptr);
}

TEST(SetupCloud, AnAccountOfTwoShopsPicksOneAndEndsAtHome)
{
    for (const char* locale : { "en", "ar" }) {
        SetupWindow w(CloudEntry::signIn, locale);
        // Two shops on one account are what brings up the choice. With a single shop, as in the
        // test of the failing pull, the set-up goes straight on to syncing.
        w.cloud.addAccount({ QStringLiteral("sam@example.com"), QStringLiteral("pass word"), QStringLiteral("u9"),
            QStringLiteral("Sam"),
            { { QStringLiteral("a"), QStringLiteral("Branch A") },
                { QStringLiteral("b"), QStringLiteral("Branch B") } } });
        w.open();
        w.grab("signin");
        w.type("cloud-email", QStringLiteral("sam@example.com"));
        w.type("cloud-password", QStringLiteral("pass word"));
        w.press(QStringLiteral("cloud-sign-in"));
        ASSERT_TRUE(w.reach(CloudPhase::chooseStore));
        test::drainEvents();
        w.grab("choose");
        // The second shop is picked on purpose: a set-up that simply took the first one would end
        // with "a" in the session and fail the last check.
        w.press(QStringLiteral("cloud-store-b"));
        ASSERT_TRUE(w.reach(CloudPhase::pin));
        w.screen->controller().continueWithoutPin();
        ASSERT_TRUE(test::processEventsUntil([&] { return !w.went.empty(); }));
        // An existing account goes home, while a new sign-up ends at the start guide.
        EXPECT_EQ(w.went.back(), QStringLiteral("/home"));
        EXPECT_EQ(w.container->read(app_state::sessionProvider).storeId, QStringLiteral("b"));
    }
}

TEST(SetupCloud, RateLimitingCountsDownAndKeepsTheButtonOff)
{
    for (const char* locale : { "en", "ar" }) {
        // The last argument turns on the fake clock, so the seconds left change through advance()
        // alone and not with the time the test itself takes.
        SetupWindow w(CloudEntry::signIn, locale, true);
        w.cloud.fault(test::LoopbackCloud::Fault::rateLimited, "/api/v1/device/register");
        w.open();
        w.type("cloud-email", QStringLiteral("sam@example.com"));
        w.type("cloud-password", QStringLiteral("x"));
        w.press(QStringLiteral("cloud-sign-in"));
        ASSERT_TRUE(test::processEventsUntil([&] { return w.screen->controller().state().retryUntil.has_value(); }));
        test::drainEvents();
        // Works the seconds out from the controller's end time and the container's clock, so the
        // number can be checked apart from the alert's text.
        const auto left = [&] {
            return secondsLeft(w.screen->controller().state().retryUntil, w.container->read(appClockProvider)->now());
        };
        ASSERT_EQ(left(), 90);
        EXPECT_TRUE(w.alertText().contains(QStringLiteral("90"))) << w.alertText().toStdString();
        auto* send = w.window.findChild<ui::AppButton*>(QStringLiteral("cloud-sign-in"));
        ASSERT_NE(send, nullptr);
        EXPECT_FALSE(send->isEnabled());
        w.grab("rate_limited");

        // The alert counts down once a second, the button stays off until the wait is over.
        w.advance(std::chrono::seconds(1));
        EXPECT_TRUE(w.alertText().contains(QStringLiteral("89"))) << w.alertText().toStdString();
        // Together with the first second, 89.6 of the 90 seconds are over. The 0.4 left count as a
        // whole second, so the display stays at 1 and does not reach 0 while the wait still runs.
        w.advance(std::chrono::milliseconds(88'600));
        EXPECT_EQ(left(), 1);
        // The invisible direction marks around the number are taken out first; with them in place,
        // " 1 " with plain spaces would not be found.
        EXPECT_TRUE(test::withoutIsolates(w.alertText()).contains(QStringLiteral(" 1 ")))
            << w.alertText().toStdString();
        EXPECT_FALSE(send->isEnabled());
        // This makes 90.6 seconds, past the end of the wait: the count stops at 0 instead of
        // turning negative, the alert goes and the button works again.
        w.advance(std::chrono::seconds(1));
        EXPECT_EQ(left(), 0);
        EXPECT_TRUE(w.alertText().isEmpty()) << "a finished wait shows no alert";
        EXPECT_TRUE(send->isEnabled());
        EXPECT_EQ(w.timers->activeCount(), 0) << "the ticker stopped by itself";
    }
}

// A first pull that brings no staff list in time fails; going on without the data makes the
// signed-in person a member from the registration.
TEST(SetupCloud, AFirstPullWithoutStaffFailsAndGoesOnWithoutTheData)
{
    for (const char* locale : { "en", "ar" }) {
        SetupWindow w(CloudEntry::signIn, locale);
        // Replaces the setting made in the constructor, so the registration works but the staff
        // list does not come.
        w.cloud.sendReference(false);
        w.cloud.addAccount({ QStringLiteral("sam@example.com"), QStringLiteral("pass word"), QStringLiteral("u9"),
            QStringLiteral("Sam"), { { QStringLiteral("a"), QStringLiteral("Branch A") } } });
        w.open();
        w.type("cloud-email", QStringLiteral("sam@example.com"));
        w.type("cloud-password", QStringLiteral("pass word"));
        w.press(QStringLiteral("cloud-sign-in"));
        ASSERT_TRUE(w.reach(CloudPhase::syncing));
        ASSERT_NE(w.window.findChild<QLabel*>(QStringLiteral("cloud-sync-title")), nullptr);
        test::drainEvents();
        // Counts what is visible, because buttons of other steps may still exist without being
        // shown.
        int buttons = 0;
        for (ui::AppButton* button : w.window.findChildren<ui::AppButton*>())
            buttons += button->isVisible() ? 1 : 0;
        EXPECT_EQ(buttons, 0) << "the wait has no controls";
        w.grab("syncing");
        // Just the timers move, as this window runs on the program's own clock. The pull's time
        // limit is one of these timers, so the failure comes at once instead of after a real
        // minute and a half.
        w.timers->advance(std::chrono::seconds(90));
        ASSERT_TRUE(w.reach(CloudPhase::syncFailed));
        test::drainEvents();
        w.grab("sync_failed");
        // Checked before going on, so that the member found afterwards must come from skipping and
        // not from the pull.
        EXPECT_FALSE(w.container->read(storeRepositoryProvider)->member(QStringLiteral("u9")));
        w.press(QStringLiteral("cloud-sync-skip"));
        ASSERT_TRUE(w.reach(CloudPhase::pin));
        const std::optional<MemberRow> own = w.container->read(storeRepositoryProvider)->member(QStringLiteral("u9"));
        ASSERT_TRUE(own);
        EXPECT_EQ(own->name, QStringLiteral("Sam"));
        EXPECT_EQ(own->roleKey, QStringLiteral("OWNER"));
    }
}

TEST(SetupCloud, ABrokenOffSetUpStoresNoAppModeAndTheSignUpStartsFromTheDemoContact)
{
    SetupWindow w(CloudEntry::signUp);
    KvRepository& kv = *w.container->read(kvRepositoryProvider);
    kv.write(QStringLiteral("demo.contact"),
        QStringLiteral(
            R"({"name":"Demo Dana","email":"dana@example.com","phone":"07701234567","referralCode":"KX7P4Q"})"));
    // Stored under a key of its own beside the contact; the sign-up passes it on as demoId.
    kv.write(QStringLiteral("demo.id"), QStringLiteral("demo-42"));
    w.open();
    EXPECT_EQ(w.field("signup-name")->text(), QStringLiteral("Demo Dana"));
    EXPECT_EQ(w.field("signup-email")->text(), QStringLiteral("dana@example.com"));
    w.type("signup-shop", QStringLiteral("Dana's"));
    w.type("signup-password", QStringLiteral("longsecret"));
    w.press(QStringLiteral("signup-submit"));
    // Reached through the loopback cloud with the program's own ports, so a real registration is
    // held when the test stops here.
    ASSERT_TRUE(w.reach(CloudPhase::pin));
    EXPECT_EQ((*w.cloud.lastSignUp())["demoId"], "demo-42");
    EXPECT_FALSE(kv.read(QStringLiteral("demo.contact"))) << "the demo is forgotten after the sign-up";
    // The device is closed here: a registration is held, but no app mode.
    EXPECT_FALSE(kv.identity().appMode().get());
    EXPECT_FALSE(w.container->read(app_state::sessionProvider).isConfigured());
}

// An address that does not parse stops the send: with the section open at its field, with
// the section folded by opening it.
TEST(SetupCloud, AnUnusableServerAddressStopsTheSendAndOpensTheAdvancedSection)
{
    SetupWindow w(CloudEntry::signIn);
    w.open();
    w.type("cloud-email", QStringLiteral("sam@example.com"));
    w.type("cloud-password", QStringLiteral("pass word"));
    w.press(QStringLiteral("cloud-advanced-toggle"));
    w.edit("cloud-server", QStringLiteral("ftp://cloud.example.com"));
    w.press(QStringLiteral("cloud-sign-in"));
    // The host is read from the built-in address rather than written out, so the expected text
    // follows if that address changes.
    EXPECT_EQ(w.field("cloud-server")->errorShown(),
        QStringLiteral("Please enter a valid address, like ") + builtInServerUrl().host() + QStringLiteral("."));
    w.press(QStringLiteral("cloud-advanced-toggle"));
    // Folding takes the field away but not the address typed into it: the next send is still
    // stopped by it.
    ASSERT_EQ(w.field("cloud-server"), nullptr) << "folded";
    w.press(QStringLiteral("cloud-sign-in"));
    ASSERT_NE(w.field("cloud-server"), nullptr) << "the section opens at the address";
    EXPECT_TRUE(w.cloud.peer().requestsTo("/api/v1/device/register").empty()) << "nothing is sent";
    EXPECT_EQ(w.container->read(serverUrlOverrideProvider), std::nullopt);
}

TEST(SetupCloud, OnlyASentFormChangesTheDevicesServer)
{
    QTemporaryDir dir;
    // The probe is replaced by one that keeps each address with its callback. The test decides
    // when an answer comes, and can hold it back until the section is gone.
    std::vector<std::pair<QUrl, ServerProbeDone>> probes;
    state::ProviderContainer container({
        databasePathProvider.overrideWithValue(dir.filePath(QStringLiteral("advanced.sqlite"))),
        serverProbeProvider.overrideWithValue(ServerProbe(
            [&probes](const QUrl& url, ServerProbeDone done) { probes.emplace_back(url, std::move(done)); })),
    });
    auto stored = [&container] { return container.read(serverUrlOverrideProvider); };

    // A sent form: https, or plain http to this machine only; the server in use writes nothing.
    struct Case {
        QString typed;
        bool accepted;
        std::optional<QUrl> kept;
    };
    const Case cases[] {
        { QStringLiteral("http://cloud.example.com"), false, std::nullopt },
        { displayServerUrl(builtInServerUrl()), true, std::nullopt },
        { QStringLiteral("https://cloud.example.com"), true, QUrl(QStringLiteral("https://cloud.example.com")) },
        { QStringLiteral("http://127.0.0.1:9000"), true, QUrl(QStringLiteral("http://127.0.0.1:9000")) },
    };
    for (const Case& c : cases) {
        // Cleared before each case; otherwise an address kept by the case before could make a
        // refused or unchanged one look wrong.
        container.notifier(serverUrlOverrideProvider).save(std::nullopt);
        EXPECT_EQ(commitServerUrl(container, { QString(), c.typed }), c.accepted) << c.typed.toStdString();
        EXPECT_EQ(stored(), c.kept) << c.typed.toStdString();
    }
    container.notifier(serverUrlOverrideProvider).save(std::nullopt);

    QWidget window;
    ui::attachContainerScope(window, container);
    new LocalizationScope(lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en"))), &window);
    // The section works on this object and not on a copy, as the check after reset() shows, so it
    // has to exist for as long as the section does.
    CloudAdvancedFields fields { QString(), QStringLiteral("https://other.example.com") };
    auto* section = new CloudAdvancedSection(container, fields, &window);
    section->open();
    const QUrl other(QStringLiteral("https://other.example.com"));

    // A test only tells what answers there, whatever it finds: the server changes when the
    // form is sent.
    section->test();
    ASSERT_EQ(probes.size(), 1U);
    EXPECT_EQ(probes.back().first, other);
    EXPECT_TRUE(section->testing());
    probes.back().second(ServerProbeResult::unreachable);
    EXPECT_EQ(section->probe(), ServerProbeResult::unreachable);
    EXPECT_EQ(stored(), std::nullopt);
    section->test();
    ASSERT_EQ(probes.size(), 2U);
    probes.back().second(ServerProbeResult::ok);
    EXPECT_EQ(section->probe(), ServerProbeResult::ok);
    EXPECT_EQ(stored(), std::nullopt) << "a probe never changes the device's server";
    // The same fields that were just probed are now committed, as sending the form does, and this
    // is the step that changes the stored address.
    EXPECT_TRUE(commitServerUrl(container, fields));
    EXPECT_EQ(stored(), other);

    // "Use default" forgets it and shows the built-in address again.
    section->reset();
    EXPECT_EQ(stored(), std::nullopt);
    EXPECT_EQ(fields.serverAddress, displayServerUrl(builtInServerUrl()));

    // An answer that comes after the section closed changes nothing.
    fields.serverAddress = QStringLiteral("https://late.example.com");
    section->test();
    ASSERT_EQ(probes.size(), 3U);
    // Deleted while its third probe is still open, so the callback called next finds its section
    // gone and has to do nothing.
    delete section;
    probes.back().second(ServerProbeResult::ok);
    EXPECT_EQ(stored(), std::nullopt);
    test::drainEvents();
}

} // namespace
} // namespace setup_cloud_test
} // namespace tarlex::onboarding
