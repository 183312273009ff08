/*
 * Builds a signed-in cloud window whose account request is answered by a local server, and gives
 * tests the verbs to drive it. The order of construction matters: timers and links come first
 * because the overrides capture them, the window then takes the overrides, and the server's
 * answer, the device secret and the cache follow. Only then is the account provider invalidated,
 * so that its next read sees all of them. A test creates AccountPage, calls open(), and then works
 * by element key.
 */
#pragma once

// The account page of the settings hub against the loopback cloud, for the partner and
// deletion tests: the hub window in the cloud mode signed in as one member with a device
// secret, the member's profile served by the cloud (and cached when asked), the links the page
// opens kept instead of opened, fake timers, and helpers to find, type and press by element key.

#include "app_state/timer/app_timer.h"
#include "data/cloud/account_cache.h"
#include "data/cloud/server_url.h"
#include "data/repositories/device_identity.h"
#include "features/customers/face/customer_links.h"
#include "features/customers/state/accounts_features.h"
#include "features/onboarding/state/external_actions.h"
#include "features/settings/hub_window.h"
#include "features/settings/view/account/account_parts.h"
#include "features/settings/view/account/account_screen.h"
#include "hub_window.h"
#include "services/account/account_state.h"
#include "services/sync/sync_wiring.h"
#include "support/fake_timers.h"
#include "support/loopback_cloud.h"
#include "ui/controls/app_button.h"
#include "ui/controls/text_field.h"

#include <QLineEdit>

#include <memory>
#include <vector>

namespace tarlex::settings_account::account_page {

using settings_hub::hub_window::HubOptions;
using settings_hub::hub_window::HubWindow;
using Json = nlohmann::ordered_json;

// The same shape feeds both the server's answer and the cache, so the two agree unless a test
// changes one. The email counts as verified, and phone and pendingEmail are null.
inline Json profileJson(const QString& userId, const QString& email, const char* role)
{
    return Json { { "userId", userId.toStdString() }, { "name", "Omar" }, { "phone", nullptr },
        { "email", email.toStdString() }, { "emailVerified", true }, { "pendingEmail", nullptr }, { "locale", "en" },
        { "roleKey", role } };
}

// Links handed to the system are recorded; `open` says whether the system took them.
struct OpenedLinks {
    std::vector<QUrl> urls;
    // Read again at each opening, so a test can change it after the page has been built.
    bool open = true;
};

// With cached set to false the page has no profile to show before the server has answered.
struct PageOptions {
    const char* role = "OWNER";
    const char* locale = "en";
    bool cached = true;
    std::function<void(AppDatabase&)> seed {};
    std::vector<state::Override> extra {};
};

// Compared through QByteArray because == on two char pointers would compare addresses, not text.
// Every role other than OWNER gets the staff address.
inline const char* emailOf(const char* role)
{
    return QByteArray(role) == "OWNER" ? "omar@example.com" : "staff@example.com";
}

struct AccountPage {
    // Members are initialized in the order of their declaration, so timers and links are ready
    // when overrides() runs for w. Only options.extra is moved from; the other options are still
    // read in the body.
    AccountPage(test::LoopbackCloud& cloud, PageOptions options)
        : timers(std::make_shared<test::FakeTimerFactory>())
        , links(std::make_shared<OpenedLinks>())
        , w(HubOptions { .role = options.role,
              .locale = options.locale,
              .mode = "cloud",
              .seed = options.seed,
              .overrides = overrides(cloud, timers, links, std::move(options.extra)) })
    {
        const QString userId = QString::fromLatin1(settings_hub::hub_window::memberIdOf(options.role));
        const QString email = QString::fromLatin1(emailOf(options.role));
        const char* role = options.role;
        // The answer is built when a request comes in, which may be long after this constructor,
        // so the handler holds copies. The role is copied as a pointer only and must point to text
        // that lives on, such as a literal.
        cloud.serve("/api/v1/device/account", [userId, email, role](const test::PeerRequest&) {
            return test::PeerAnswer::json(200,
                QByteArray::fromStdString(
                    Json { { "ok", true }, { "account", profileJson(userId, email, role) } }.dump()));
        });
        w.kv().identity().deviceSecret().set(QStringLiteral("secret-1"));
        // The result of tryParse is dereferenced unchecked, so profileJson has to stay a profile
        // that parses.
        if (options.cached)
            cloud::AccountCache(w.kv()).write(*cloud::AccountInfo::tryParse(profileJson(userId, email, role)));
        // Anything the provider worked out while the window was being built predates the secret
        // and the cache; this makes it start again.
        w.container->invalidate(accountProvider);
        w.window.resize(800, 1800);
    }

    // Static because it runs while the object is still being initialized, when w does not exist
    // yet.
    static std::vector<state::Override> overrides(test::LoopbackCloud& cloud,
        const std::shared_ptr<test::FakeTimerFactory>& timers, const std::shared_ptr<OpenedLinks>& links,
        std::vector<state::Override> extra)
    {
        // One opener serves both kinds of link, so urls holds them in the order they were opened.
        // A link is recorded even when the answer is that the system did not take it.
        const auto opener = [links](const QUrl& url) {
            links->urls.push_back(url);
            return links->open;
        };
        std::vector<state::Override> list;
        list.push_back(serverBaseUrlProvider.overrideWithValue(cloud.url()));
        list.push_back(
            app_state::timerFactoryProvider.overrideWithValue(std::shared_ptr<app_state::TimerFactory>(timers)));
        list.push_back(connectivityChangesProvider.overrideWithValue(std::shared_ptr<ConnectivityChanges>()));
        list.push_back(customers::customerLinksProvider.overrideWithValue(
            std::shared_ptr<ui::CustomerLinks>(std::make_shared<ui::PlatformCustomerLinks>(opener))));
        list.push_back(onboarding::externalActionsProvider.overrideWithValue(
            std::make_shared<onboarding::ExternalActions>(opener)));
        // The test's own overrides are added after the fixed ones.
        for (state::Override& o : extra)
            list.push_back(std::move(o));
        return list;
    }

    AccountScreen* open()
    {
        screen = w.show(new AccountScreen(*w.container, &w.router, &w.window));
        return screen;
    }
    AccountState state() { return w.container->read(accountProvider); }
    // Settles the window whether or not the condition came true. The returned value is the one
    // from before settling.
    bool waitFor(const std::function<bool()>& done, int ms = 20000)
    {
        const bool reached = test::processEventsUntil(done, ms);
        w.settle();
        return reached;
    }
    template <class W = QWidget> W* find(const char* name) { return w.find<W>(QString::fromLatin1(name)); }
    ui::KTextField* field(const char* name) { return find<ui::KTextField>(name); }
    ui::AppButton* button(const char* name) { return find<ui::AppButton>(name); }
    // Asks for visibility relative to the window, so the answer does not depend on whether the
    // window itself is on screen. A missing widget counts as not shown.
    bool shown(const char* name)
    {
        QWidget* widget = find(name);
        return widget && widget->isVisibleTo(&w.window);
    }
    // As the user types or pastes it: the field's edit handlers and input filter run.
    void type(const char* name, const QString& text)
    {
        // A failed ASSERT leaves only this helper; the calling test runs on.
        ui::KTextField* f = field(name);
        ASSERT_TRUE(f && f->lineEdit()) << name;
        f->lineEdit()->selectAll();
        f->lineEdit()->del();
        f->lineEdit()->insert(text);
    }
    // A missing or disabled button fails the test here, whereas find() and button() leave a
    // missing one to the caller.
    void press(const char* name)
    {
        ui::AppButton* b = button(name);
        ASSERT_TRUE(b) << name;
        ASSERT_TRUE(b->isEnabled()) << name;
        b->click();
        w.settle();
    }
    // An empty string stands for a missing note, a hidden one and one without text alike.
    QString note(const char* name)
    {
        auto* n = find<AccountNote>(name);
        return n && n->isVisibleTo(&w.window) ? n->text() : QString();
    }
    // Time moves in steps of one second, not in one jump. With advance(3), a timer started during
    // the first step still gets its turn in the second and third.
    void advance(int seconds)
    {
        for (int i = 0; i < seconds; ++i)
            timers->advance(std::chrono::seconds(1));
        w.settle();
    }

    // Declared before w on purpose: w is built from overrides that hold both this factory and
    // links.
    std::shared_ptr<test::FakeTimerFactory> timers;
    std::shared_ptr<OpenedLinks> links;
    HubWindow w;
    AccountScreen* screen = nullptr;
};

} // namespace tarlex::settings_account::account_page
