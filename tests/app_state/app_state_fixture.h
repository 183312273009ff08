/*
 * Gives each test a container over a fresh database file in a temporary directory, with timers
 * that move only when the test advances them. The helpers read the database, the key-value store
 * and the session out of that container, so they share its state with the code under test.
 */
#pragma once

#include "app_state/session/app_session.h"
#include "app_state/timer/app_timer.h"
#include "core/state/provider_container.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "support/fake_timers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace tarlex::test {

// A container over a database of its own, with hand-driven timers.
class AppStateFixture : public ::testing::Test {
protected:
    AppStateFixture()
        : AppStateFixture([](FakeTimerFactory&) { return std::vector<state::Override> {}; })
    {
    }
    // With overrides of its own, which may follow the hand-driven timers.
    explicit AppStateFixture(const std::function<std::vector<state::Override>(FakeTimerFactory&)>& extra)
        : timers(std::make_shared<FakeTimerFactory>())
    {
        // Built in the constructor body, where dir and timers already exist; the test's own
        // overrides follow these two in the list.
        std::vector<state::Override> overrides {
            databasePathProvider.overrideWithValue(dir.filePath(QStringLiteral("t.sqlite"))),
            app_state::timerFactoryProvider.overrideWithValue(timers),
        };
        for (state::Override& o : extra(*timers))
            overrides.push_back(std::move(o));
        // The scheduler drops the work it is handed, so nothing runs through it on its own.
        container = std::make_unique<state::ProviderContainer>(
            std::move(overrides), state::ContainerOptions { .scheduler = [](std::function<void()>) {} });
    }

    AppDatabase& database() { return *container->read(appDatabaseProvider); }
    KvRepository& kv() { return *container->read(kvRepositoryProvider); }
    app_state::SessionController& session() { return container->notifier(app_state::sessionProvider); }

    void addStore(const QString& businessType = QStringLiteral("SUPERMARKET"))
    {
        // The id s1 is the one addMember files its members under, and the one the tests configure
        // the session with.
        StoresCompanion store = StoresCompanion::insert(QStringLiteral("s1"), QStringLiteral("o1"),
            QStringLiteral("Laden"), QStringLiteral("IQD"), QDateTime::currentDateTimeUtc());
        store.businessTypeKey = businessType;
        insert(database().db(), database().stores(), store);
    }
    void addMember(const QString& userId, const QString& name, const QString& role,
        const std::optional<QString>& pinHash = std::nullopt, bool withoutPin = false)
    {
        MembersCompanion member
            = MembersCompanion::insert(userId, QStringLiteral("s1"), name, role, QDateTime::currentDateTimeUtc());
        member.pinHash = pinHash;
        member.withoutPin = withoutPin;
        insert(database().db(), database().members(), member);
    }

    // Members are destroyed in reverse order: the container goes first, while its timers and the
    // directory holding its database still exist.
    QTemporaryDir dir;
    std::shared_ptr<FakeTimerFactory> timers;
    std::unique_ptr<state::ProviderContainer> container;
};

} // namespace tarlex::test
