#pragma once

// A window for the store settings screens: a store "s1" in IQD opened through the program's
// database provider, an owner and a cashier, the session signed in as one of them, and the
// language, direction and theme of the test.

#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "core/time/app_clock.h"
#include "data/db/table_access.h"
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

namespace tarlex::store_settings::settings_window {

inline QDateTime seededAt()
{
    return QDateTime(QDate(2026, 3, 7), QTime(9, 0), Qt::UTC);
}

class SettingsWindow {
public:
    // `role` "OWNER" or "CASHIER"; `mode` the app mode; `extra` further overrides.
    explicit SettingsWindow(const char* role, const char* locale = "en", const char* mode = "offline",
        const std::function<void(AppDatabase&)>& seed = {}, std::vector<state::Override> extra = {})
        : m_wall(seededAt())
    {
        std::vector<state::Override> overrides {
            databasePathProvider.overrideWithValue(m_dir.filePath(QStringLiteral("t.sqlite"))),
            appClockProvider.overrideWith(
                [this](state::Ref&) { return std::make_shared<AppClock>(m_wall, m_elapsed); }),
        };
        for (state::Override& more : extra)
            overrides.push_back(std::move(more));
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
        for (const auto& [id, name, memberRole] :
            { std::tuple { "m-owner", "Omar", "OWNER" }, std::tuple { "m-cash", "Sara", "CASHIER" } }) {
            MembersCompanion member = MembersCompanion::insert(QString::fromLatin1(id), QStringLiteral("s1"),
                QString::fromLatin1(name), QString::fromLatin1(memberRole), seededAt());
            member.withoutPin = true;
            member.isActive = true;
            insert(app.db(), app.members(), member);
        }
        if (seed)
            seed(app);
        container->read(kvRepositoryProvider)->identity().appMode().set(QString::fromLatin1(mode));
        auto& session = container->notifier(app_state::sessionProvider);
        session.configure(QString::fromLatin1(mode), QStringLiteral("s1"));
        const bool owner = QByteArray(role) == "OWNER";
        session.unlock({ owner ? QStringLiteral("m-owner") : QStringLiteral("m-cash"),
            owner ? QStringLiteral("Omar") : QStringLiteral("Sara"), QString::fromLatin1(role) });

        ui::attachContainerScope(window, *container);
        const AppLocale appLocale = AppLocale::fromTag(QString::fromLatin1(locale));
        new LocalizationScope(lookupAppLocalizations(appLocale), &window);
        applyTheme(window, ui::TarlexTheme::forLocale(ui::TarlexSurface::light, appLocale));
        window.setLayoutDirection(QByteArray(locale) == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
        ui::setReduceMotion(window, true);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        window.resize(800, 1100);
    }
    ~SettingsWindow()
    {
        for (QWidget* child : window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            delete child;
        test::drainEvents();
    }

    AppDatabase& app() { return *container->read(appDatabaseProvider); }

    template <class W> W* show(W* screen)
    {
        window.layout()->addWidget(screen);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(&window);
        settle();
        return screen;
    }

    // As a running event loop would, this also deletes what was put aside with deleteLater
    // (closed sheets, rebuilt rows), so that finding a widget by name finds the live one.
    void settle()
    {
        test::drainEvents();
        test::processEventsUntil([] { return false; }, 30);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        test::drainEvents();
    }

    template <class W = QWidget> W* find(const QString& name) const { return window.findChild<W*>(name); }

    void grab(const QString& name) { testing::saveScreenGrab(window, name); }

    // The text of the newest notice shown, empty without one.
    QString notice() const
    {
        const QList<QLabel*> labels = window.findChildren<QLabel*>(QStringLiteral("notice-message"));
        return labels.isEmpty() ? QString() : labels.back()->text();
    }

    StoreRow store() { return selectRows(app().db(), app().stores()).front(); }

    QTemporaryDir m_dir;
    FakeClock m_wall;
    FakeMonotonicClock m_elapsed;
    std::unique_ptr<state::ProviderContainer> container;
    QWidget window;
};

} // namespace tarlex::store_settings::settings_window
