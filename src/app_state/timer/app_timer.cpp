/*
 * Implements the timer interface on QTimer; the factory from timerFactoryProvider gives the caller
 * sole ownership of each new timer.
 */
#include "app_state/timer/app_timer.h"

#include <QTimer>

namespace tarlex::app_state {

namespace {

class QtAppTimer final : public AppTimer {
public:
    QtAppTimer()
    {
        // Connected once here, so a restart only replaces m_fire and never adds a second
        // connection.
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            // The callback may restart or stop this timer, so it runs on a copy.
            const std::function<void()> fire = m_fire;
            if (fire)
                fire();
        });
    }

    void start(std::chrono::milliseconds interval, bool repeating, std::function<void()> fire) override
    {
        m_fire = std::move(fire);
        m_timer.setSingleShot(!repeating);
        // Starting a running QTimer drops its current interval, so the old callback does not fire
        // after a restart.
        m_timer.start(interval);
    }
    // Keeps m_fire, so whatever the callback captured stays alive until the next start or
    // destruction.
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
    std::function<void()> m_fire;
};

class QtTimerFactory final : public TimerFactory {
public:
    std::unique_ptr<AppTimer> createTimer() override { return std::make_unique<QtAppTimer>(); }
};

} // namespace

std::shared_ptr<TimerFactory> qtTimerFactory()
{
    return std::make_shared<QtTimerFactory>();
}

const state::Provider<std::shared_ptr<TimerFactory>> timerFactoryProvider(
    [](state::Ref&) { return qtTimerFactory(); }, { .name = "timerFactoryProvider" });

} // namespace tarlex::app_state
