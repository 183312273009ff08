#pragma once

// A window for the settings hub's screens: a restaurant store "s1" opened through the
// program's database provider, an owner, a manager and a cashier, the session signed in as
// one of them in the given app mode, a router to see where tiles lead, a fixed device, and
// the language, direction and theme of the test.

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
#include "support/event_loop.h"
#include "support/fake_clock.h"
#include "support/fake_monotonic_clock.h"
#include "support/screen_grab.h"
#include "ui/container_scope.h"
#include "ui/motion.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <memory>

namespace tarlex::settings_hub::hub_window {

inline QDateTime seededAt()
{
    return QDateTime(QDate(2026, 3, 7), QTime(9, 0), Qt::UTC);
}

inline DeviceInfo hubDevice()
{
    DeviceInfo device;
    device.installId = QStringLiteral("inst-7f3a");
    device.fingerprint = QString(64, QLatin1Char('a'));
    device.name = QStringLiteral("Till 1");
    device.osVersion = QStringLiteral("Linux 6.1");
    device.appVersion = QStringLiteral("2.3.0");
    device.appBuild = QStringLiteral("41");
    return device;
}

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
    return role == "OWNER" ? "m-owner" : role == "MANAGER" ? "m-manager" : "m-cash";
}

class HubWindow {
public:
    explicit HubWindow(HubOptions options)
        : m_wall(seededAt())
        , router({}, app_state::Location::parse(QStringLiteral("/settings")))
    {
        std::vector<state::Override> overrides {
            databasePathProvider.overrideWithValue(m_dir.filePath(QStringLiteral("t.sqlite"))),
            appClockProvider.overrideWith(
                [this](state::Ref&) { return std::make_shared<AppClock>(m_wall, m_elapsed); }),
            deviceInfoProvider.overrideWithValue(state::AsyncValue<DeviceInfo>::data(options.device)),
        };
        for (state::Override& o : options.overrides)
            overrides.push_back(std::move(o));
        container = std::make_unique<state::ProviderContainer>(std::move(overrides));
        AppDatabase& app = *container->read(appDatabaseProvider);
        StoresCompanion store = StoresCompanion::insert(
            QStringLiteral("s1"), QStringLiteral("o1"), QStringLiteral("Shop"), QStringLiteral("IQD"), seededAt());
        store.businessTypeKey = QStringLiteral("RESTAURANT");
        insert(app.db(), app.stores(), store);
        StoreCurrenciesCompanion iqd = StoreCurrenciesCompanion::insert(QStringLiteral("s1"), QStringLiteral("IQD"));
        iqd.isPrimary = true;
        iqd.displayOrder = int64_t(1);
        insert(app.db(), app.storeCurrencies(), iqd);
        for (const auto& [id, name, memberRole] : { std::tuple { "m-owner", "Omar", "OWNER" },
                 std::tuple { "m-manager", "Lana", "MANAGER" }, std::tuple { "m-cash", "Sara", "CASHIER" } }) {
            MembersCompanion member = MembersCompanion::insert(QString::fromLatin1(id), QStringLiteral("s1"),
                QString::fromLatin1(name), QString::fromLatin1(memberRole), seededAt());
            member.withoutPin = true;
            member.isActive = true;
            insert(app.db(), app.members(), member);
        }
        if (options.seed)
            options.seed(app);
        container->read(kvRepositoryProvider)->identity().appMode().set(QString::fromLatin1(options.mode));
        auto& session = container->notifier(app_state::sessionProvider);
        session.configure(QString::fromLatin1(options.mode), QStringLiteral("s1"));
        const QByteArray role(options.role);
        if (!role.isEmpty()) {
            const QString id = QString::fromLatin1(memberIdOf(role));
            session.unlock({ id, QStringLiteral("Member"), QString::fromLatin1(role) });
        }

        ui::attachContainerScope(window, *container);
        const AppLocale appLocale = AppLocale::fromTag(QString::fromLatin1(options.locale));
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
        for (QWidget* child : window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            delete child;
        test::drainEvents();
    }

    AppDatabase& app() { return *container->read(appDatabaseProvider); }
    KvRepository& kv() { return *container->read(kvRepositoryProvider); }

    template <class W> W* show(W* screen)
    {
        window.layout()->addWidget(screen);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(&window);
        settle();
        return screen;
    }

    void settle()
    {
        test::drainEvents();
        test::processEventsUntil([] { return false; }, 30);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        test::drainEvents();
    }

    // The newest live widget of that name: rebuilt pages leave older ones behind until
    // they are deleted.
    template <class W = QWidget> W* find(const QString& name) const
    {
        const QList<W*> found = window.findChildren<W*>(name);
        for (auto it = found.rbegin(); it != found.rend(); ++it)
            if ((*it)->isVisibleTo(&window))
                return *it;
        return found.isEmpty() ? nullptr : found.back();
    }

    void grab(const QString& name) { testing::saveScreenGrab(window, name); }

    QString notice() const
    {
        const QList<QLabel*> labels = window.findChildren<QLabel*>(QStringLiteral("notice-message"));
        return labels.isEmpty() ? QString() : labels.back()->text();
    }

    QTemporaryDir m_dir;
    FakeClock m_wall;
    FakeMonotonicClock m_elapsed;
    std::unique_ptr<state::ProviderContainer> container;
    app_state::Router router;
    LocalizationScope* scope = nullptr;
    QWidget window;
};

} // namespace tarlex::settings_hub::hub_window
