#pragma once

#include <QWidget>

#include <cstdint>
#include <optional>

class QLabel;
class QTimer;

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::lock {

// Milliseconds from `nowMs` to the next full minute (a minute of epoch time, which every
// whole-hour or half-hour zone shares): 60 s less the second and millisecond, never below 0.
int64_t msToNextMinute(int64_t nowMs);

// The store's time and date on the lock screen, in the store's zone (the default store zone
// without one). It moves on at each full minute with a one-shot timer set anew each time.
class LockClock final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LockClock)

public:
    LockClock(
        state::ProviderContainer& container, std::optional<QString> timeZone, bool large, QWidget* parent = nullptr);

    QString timeText() const;
    QString dayText() const;
    // The one-shot timer to the next full minute.
    const QTimer& minuteTimer() const { return *m_timer; }
    // What the timer does when it fires: read the clock again and set the next timer.
    void minuteReached();

private:
    void refresh();

    state::ProviderContainer& m_container;
    std::optional<QString> m_zone;
    QLabel* m_time = nullptr;
    QLabel* m_day = nullptr;
    QTimer* m_timer = nullptr;
};

} // namespace tarlex::lock
