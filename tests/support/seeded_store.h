#pragma once

// The seeded store most screen and flow tests start from: a store "s1" in IQD opened through
// the program's database provider on a fresh folder, its owner "Omar" and cashier "Sara"
// (no PINs), the clock standing at seededStoreTime(), and the session signed in as one of them.
// A test with a staff of its own passes no role: its seed brings the members and nobody is
// signed in until the test signs someone in.

#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "core/time/app_clock.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "support/fake_clock.h"
#include "support/fake_monotonic_clock.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <tuple>
#include <vector>

namespace tarlex::testing {

inline QDateTime seededStoreTime()
{
    return QDateTime(QDate(2026, 3, 7), QTime(9, 0), Qt::UTC);
}

// Changes the seeded store's row where a test's store differs: its name, business type, zone.
inline void changeSeededStore(
    AppDatabase& app, const StoresCompanion& change, const QString& storeId = QStringLiteral("s1"))
{
    update(app.db(), app.stores(), change, QStringLiteral("\"id\" = ?"), { storeId });
}

// The system's clock in place of the standing one, for a test that reckons from the real time.
inline state::Override systemClockOverride()
{
    return appClockProvider.overrideWith([](state::Ref&) { return std::make_shared<AppClock>(); });
}

class SeededStore {
public:
    // `role` "OWNER", "CASHIER" or nullptr (no members of the store's own, nobody signed in);
    // `mode` the app mode; `extra` further overrides (a later one for the same provider wins);
    // `options` the container's (a test that flushes disposals itself passes its scheduler);
    // `storeId` the store's id where a test tells it from another store's.
    explicit SeededStore(const char* role, const char* mode = "offline",
        const std::function<void(AppDatabase&)>& seed = {}, std::vector<state::Override> extra = {},
        state::ContainerOptions options = {}, const QString& storeId = QStringLiteral("s1"))
        : m_wall(seededStoreTime())
    {
        std::vector<state::Override> overrides {
            databasePathProvider.overrideWithValue(m_dir.filePath(QStringLiteral("t.sqlite"))),
            appClockProvider.overrideWith(
                [this](state::Ref&) { return std::make_shared<AppClock>(m_wall, m_elapsed); }),
        };
        for (state::Override& more : extra)
            overrides.push_back(std::move(more));
        container = std::make_unique<state::ProviderContainer>(std::move(overrides), std::move(options));
        AppDatabase& app = *container->read(appDatabaseProvider);
        StoresCompanion store = StoresCompanion::insert(
            storeId, QStringLiteral("o1"), QStringLiteral("Shop"), QStringLiteral("IQD"), seededStoreTime());
        store.businessTypeKey = QStringLiteral("RESTAURANT");
        insert(app.db(), app.stores(), store);
        StoreCurrenciesCompanion iqd = StoreCurrenciesCompanion::insert(storeId, QStringLiteral("IQD"));
        iqd.isPrimary = true;
        iqd.displayOrder = int64_t(1);
        insert(app.db(), app.storeCurrencies(), iqd);
        using Seat = std::tuple<const char*, const char*, const char*>;
        const std::vector<Seat> staff = role
            ? std::vector<Seat> { { "m-owner", "Omar", "OWNER" }, { "m-cash", "Sara", "CASHIER" } }
            : std::vector<Seat> {};
        for (const auto& [id, name, memberRole] : staff) {
            MembersCompanion member = MembersCompanion::insert(QString::fromLatin1(id), storeId,
                QString::fromLatin1(name), QString::fromLatin1(memberRole), seededStoreTime());
            member.withoutPin = true;
            member.isActive = true;
            insert(app.db(), app.members(), member);
        }
        if (seed)
            seed(app);
        container->read(kvRepositoryProvider)->identity().appMode().set(QString::fromLatin1(mode));
        auto& session = container->notifier(app_state::sessionProvider);
        session.configure(QString::fromLatin1(mode), storeId);
        if (!role)
            return;
        const bool owner = QByteArray(role) == "OWNER";
        session.unlock({ owner ? QStringLiteral("m-owner") : QStringLiteral("m-cash"),
            owner ? QStringLiteral("Omar") : QStringLiteral("Sara"), QString::fromLatin1(role) });
    }

    AppDatabase& app() { return *container->read(appDatabaseProvider); }
    StoreRow store() { return selectRows(app().db(), app().stores()).front(); }

    QTemporaryDir m_dir;
    FakeClock m_wall;
    FakeMonotonicClock m_elapsed;
    std::unique_ptr<state::ProviderContainer> container;
};

} // namespace tarlex::testing
