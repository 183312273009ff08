#pragma once

// Locks the session after a stretch without keyboard, mouse or touch activity anywhere in the
// application. While the till is busy the lock is postponed twice by a full stretch and then
// happens anyway.

#include "app_state/timer/app_timer.h"
#include "core/state/provider_container.h"

#include <QObject>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace tarlex::app_state {

class AutoLock final : public QObject {
    Q_DISABLE_COPY_MOVE(AutoLock)

public:
    // Watches every event of the application (an application-wide event filter).
    AutoLock(state::ProviderContainer& container, TimerFactory& timers, QObject* parent = nullptr);
    ~AutoLock() override;

    // The stretch for the present session and minutes; none while locked or off.
    std::optional<std::chrono::minutes> stretch() const;
    bool armed() const;
    int postponements() const { return m_postponements; }
    // Starts the stretch again from its full length.
    void arm();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void expire();

    state::ProviderContainer& m_container;
    std::unique_ptr<AppTimer> m_timer;
    std::vector<state::Subscription> m_subscriptions;
    int m_postponements = 0;
};

} // namespace tarlex::app_state
