/*
 * Builds on SeededStore to put a settings hub screen into a real Qt window. The constructor seeds
 * the database, sets the session, then gives the window its container, language, theme and
 * direction, so all of that is in place before a screen is added. show() hands a screen to the
 * window and waits through settle() until events, motion and delayed deletions are done; find()
 * and notice() then look widgets up by object name. On destruction the screens go first, while the
 * store they read from is still open.
 */
#pragma once

// A window for the settings hub's screens: the seeded restaurant store "s1" with an owner, a
// manager and a cashier, the session signed in as one of them in the given app mode, a router
// to see where tiles lead, a fixed device, and the language, direction and theme of the test.

#include "app_state/router/router.h"
#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "core/time/app_clock.h"
#include "data/db/table_access.h"
#include "data/device/device_info.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "support/at_rest.h"
#include "support/event_loop.h"
#include "support/screen_grab.h"
#include "support/seeded_store.h"
#include "ui/container_scope.h"
#include "ui/motion.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <memory>

namespace tarlex::settings_hub::hub_window {

inline QDateTime seededAt()
{
    return tarlex::testing::seededStoreTime();
}

inline DeviceInfo hubDevice()
{
    // Fixed values keep texts and screen grabs the same on whatever machine runs the test.
    DeviceInfo device;
    device.installId = QStringLiteral("inst-7f3a");
    device.fingerprint = QString(64, QLatin1Char('a'));
    device.name = QStringLiteral("Till 1");
    device.osVersion = QStringLiteral("Linux 6.1");
    device.appVersion = QStringLiteral("2.3.0");
    device.appBuild = QStringLiteral("41");
    return device;
}

// Defaults give an owner, in English, offline. A test sets only the fields it cares about.
struct HubOptions {
    const char* role = "OWNER";
    const char* locale = "en";
    const char* mode = "offline";
    std::function<void(AppDatabase&)> seed {};
    std::vector<state::Override> overrides {};
    DeviceInfo device = hubDevice();
};

inline const char* memberIdOf(const QByteArray& role)
{
    // Whatever is neither OWNER nor MANAGER maps to the cashier, an empty role included, so
    // callers must test for the empty role first.
    return role == "OWNER" ? "m-owner" : role == "MANAGER" ? "m-manager" : "m-cash";
}

// The seeded store with a manager Lana besides its owner and cashier; with no role nobody is
// signed in, else the member of that role as "Member".
class HubWindow : public tarlex::testing::SeededStore {
public:
    // An empty role still needs a valid member for the base class, so CASHIER stands in and the
    // body locks the session afterwards. Only options.overrides is moved from in this call, which
    // leaves role, mode, seed and device usable whatever order the arguments are evaluated in.
    explicit HubWindow(HubOptions options)
        : SeededStore(
            QByteArray(options.role).isEmpty() ? "CASHIER" : options.role, options.mode,
            [seed = options.seed](AppDatabase& app) {
                // Inserted before the test's own seed runs, so that seed can already refer to
                // "m-manager".
                MembersCompanion manager = MembersCompanion::insert(QStringLiteral("m-manager"), QStringLiteral("s1"),
                    QStringLiteral("Lana"), QStringLiteral("MANAGER"), seededAt());
                manager.withoutPin = true;
                manager.isActive = true;
                insert(app.db(), app.members(), manager);
                if (seed)
                    seed(app);
            },
            withDevice(std::move(options.overrides), options.device))
        , router({}, app_state::Location::parse(QStringLiteral("/settings")))
    {
        // Replaces the session state left by the base class: locked without a role, otherwise
        // unlocked as the member whose id belongs to the role.
        auto& session = container->notifier(app_state::sessionProvider);
        const QByteArray role(options.role);
        if (role.isEmpty())
            session.lock();
        else
            session.unlock(
                { QString::fromLatin1(memberIdOf(role)), QStringLiteral("Member"), QString::fromLatin1(role) });

        ui::attachContainerScope(window, *container);
        const AppLocale appLocale = AppLocale::fromTag(QString::fromLatin1(options.locale));
        // The window is the parent and owns the scope; the member pointer is only for access and
        // must not be deleted.
        scope = new LocalizationScope(lookupAppLocalizations(appLocale), &window);
        applyTheme(window, ui::TarlexTheme::forLocale(ui::TarlexSurface::light, appLocale));
        window.setLayoutDirection(QByteArray(options.locale) == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
        ui::setReduceMotion(window, true);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        window.resize(800, 1400);
    }
    ~HubWindow()
    {
        // Only direct children are listed, because deleting one also deletes the widgets nested in
        // it and a nested pointer would then dangle. The drain afterwards lets events posted by
        // the deletions run while the window, router and container still exist.
        for (QWidget* child : window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            delete child;
        test::drainEvents();
    }

    AppDatabase& app() { return *container->read(appDatabaseProvider); }
    KvRepository& kv() { return *container->read(kvRepositoryProvider); }

    template <class W> W* show(W* screen)
    {
        // Adding the screen to the layout makes the window its parent, so the window owns it and
        // the returned pointer is valid only as long as the screen lives there.
        window.layout()->addWidget(screen);
        window.show();
        // EXPECT rather than ASSERT, since a fatal GoogleTest assertion can only be used in a
        // function returning void.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(&window);
        settle();
        return screen;
    }

    void settle()
    {
        test::drainEvents();
        EXPECT_TRUE(test::stepDone()) << "the window never came to rest";
        // Objects passed to deleteLater wait for a running event loop, which a test does not have,
        // so their deletion is delivered explicitly. The second drain handles what those deletions
        // post in turn.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        test::drainEvents();
    }

    // The newest live widget of that name: rebuilt pages leave older ones behind until
    // they are deleted.
    template <class W = QWidget> W* find(const QString& name) const
    {
        // Searches from the back and prefers a widget that is not hidden inside the window. If all
        // matches are hidden the last one is returned, and nullptr if there is none, so a result
        // alone does not prove visibility.
        const QList<W*> found = window.findChildren<W*>(name);
        for (auto it = found.rbegin(); it != found.rend(); ++it)
            if ((*it)->isVisibleTo(&window))
                return *it;
        return found.isEmpty() ? nullptr : found.back();
    }

    void grab(const QString& name) { testing::saveScreenGrab(window, name); }

    QString notice() const
    {
        // Takes the last matching label without checking visibility, and gives an empty string
        // when there is none.
        const QList<QLabel*> labels = window.findChildren<QLabel*>(QStringLiteral("notice-message"));
        return labels.isEmpty() ? QString() : labels.back()->text();
    }

    static std::vector<state::Override> withDevice(std::vector<state::Override> overrides, const DeviceInfo& device)
    {
        // Static because the constructor calls it while preparing the base class, before this
        // object's members exist. The device goes to the front and the test's overrides keep their
        // order behind it.
        overrides.insert(
            overrides.begin(), deviceInfoProvider.overrideWithValue(state::AsyncValue<DeviceInfo>::data(device)));
        return overrides;
    }

    // Members are destroyed in reverse order, so the window goes before the router, and both
    // before the store in the base class.
    app_state::Router router;
    LocalizationScope* scope = nullptr;
    QWidget window;
};

} // namespace tarlex::settings_hub::hub_window
