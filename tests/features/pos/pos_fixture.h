#pragma once

#include "app_state/session/app_session.h"
#include "app_state/timer/app_timer.h"
#include "core/state/provider_container.h"
#include "core/time/app_clock.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "features/pos/state/pos_cart_controller.h"
#include "support/fake_clock.h"
#include "support/fake_monotonic_clock.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace tarlex::test {

// Timers that fire only when a test moves time on.
class PosFakeTimers final : public app::TimerFactory {
public:
    struct Slot {
        bool active = false;
        int64_t due = 0;
        std::function<void()> fire;
    };

    std::unique_ptr<app::AppTimer> createTimer() override
    {
        auto slot = std::make_shared<Slot>();
        m_slots.push_back(slot);
        return std::make_unique<Timer>(slot, m_now);
    }

    void advance(std::chrono::milliseconds step)
    {
        m_now += step.count();
        for (const std::weak_ptr<Slot>& weak : m_slots) {
            const std::shared_ptr<Slot> slot = weak.lock();
            if (slot && slot->active && slot->due <= m_now) {
                slot->active = false;
                const std::function<void()> fire = slot->fire;
                fire();
            }
        }
    }

private:
    class Timer final : public app::AppTimer {
    public:
        Timer(std::shared_ptr<Slot> slot, const int64_t& now)
            : m_slot(std::move(slot))
            , m_now(now)
        {
        }
        ~Timer() override { m_slot->active = false; }
        void start(std::chrono::milliseconds interval, bool, std::function<void()> fire) override
        {
            m_slot->active = true;
            m_slot->due = m_now + interval.count();
            m_slot->fire = std::move(fire);
        }
        void stop() override { m_slot->active = false; }
        bool isActive() const override { return m_slot->active; }

    private:
        std::shared_ptr<Slot> m_slot;
        const int64_t& m_now;
    };

    int64_t m_now = 0;
    std::vector<std::weak_ptr<Slot>> m_slots;
};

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
        timers = std::make_shared<PosFakeTimers>();
        std::vector<state::Override> overrides {
            databasePathProvider.overrideWithValue(dir.filePath(QStringLiteral("t.sqlite"))),
            app::timerFactoryProvider.overrideWithValue(timers),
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
        container->notifier(app::sessionProvider).configure(mode, storeId);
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
    std::shared_ptr<PosFakeTimers> timers;
    std::unique_ptr<state::ProviderContainer> container;
    int feedbacks = 0;
};

} // namespace tarlex::test
