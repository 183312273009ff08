#pragma once

#include "app_state/session/app_session.h"
#include "app_state/timer/app_timer.h"
#include "core/state/provider_container.h"
#include "core/time/app_clock.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "features/pos/state/pos_cart_controller.h"
#include "support/fake_clock.h"
#include "support/fake_monotonic_clock.h"
#include "support/fake_timers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace tarlex::test {

// A state container over a database file of its own, with a settable clock, hand-driven
// timers and counted add feedback. restart() drops the container and opens a new one on
// the same database, as a new run of the program would.
class PosFixture : public ::testing::Test {
protected:
    static constexpr int64_t kStart = 1'760'000'000'000;

    PosFixture()
        : wall(kStart)
        , clock(std::make_shared<AppClock>(wall, stopwatch))
    {
        open();
    }

    // A new container on the same database, with further overrides of the test.
    void open(std::vector<state::Override> extra = {})
    {
        container.reset();
        timers = std::make_shared<FakeTimerFactory>();
        std::vector<state::Override> overrides {
            databasePathProvider.overrideWithValue(dir.filePath(QStringLiteral("t.sqlite"))),
            app_state::timerFactoryProvider.overrideWithValue(timers),
            appClockProvider.overrideWithValue(clock),
            pos::posAddFeedbackProvider.overrideWithValue([this] { ++feedbacks; }),
        };
        for (state::Override& override : extra)
            overrides.push_back(std::move(override));
        container = std::make_unique<state::ProviderContainer>(
            std::move(overrides), state::ContainerOptions { .scheduler = [](std::function<void()>) {} });
    }

    // The program started again: a new container on the same database.
    void restart() { open(); }

    AppDatabase& database() { return *container->read(appDatabaseProvider); }
    KvRepository& kv() { return *container->read(kvRepositoryProvider); }
    pos::PosCartController& cart() { return container->notifier(pos::posCartProvider); }
    pos::PosCartPtr current() { return container->read(pos::posCartProvider); }

    void configure(const QString& storeId = QStringLiteral("s1"), const QString& mode = QStringLiteral("offline"))
    {
        container->notifier(app_state::sessionProvider).configure(mode, storeId);
    }

    void addStore(const QString& businessType = QStringLiteral("SUPERMARKET"))
    {
        StoresCompanion store = StoresCompanion::insert(QStringLiteral("s1"), QStringLiteral("o1"),
            QStringLiteral("Laden"), QStringLiteral("IQD"), QDateTime::currentDateTimeUtc());
        store.businessTypeKey = businessType;
        insert(database().db(), database().stores(), store);
    }

    QTemporaryDir dir;
    FakeClock wall;
    FakeMonotonicClock stopwatch;
    std::shared_ptr<AppClock> clock;
    std::shared_ptr<FakeTimerFactory> timers;
    std::unique_ptr<state::ProviderContainer> container;
    int feedbacks = 0;
};

} // namespace tarlex::test
