#pragma once

// The ten seconds after a sale before the till starts the next one by itself. A pause (while
// the receipt prints) freezes the count without hiding it; a cancel stops it for good.

#include <QObject>

#include <functional>
#include <memory>

namespace tarlex::app_state {
class AppTimer;
class TimerFactory;
} // namespace tarlex::app_state

namespace tarlex::pos {

class AutoNewSaleCountdown final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AutoNewSaleCountdown)

public:
    static constexpr int kTotalSeconds = 10;

    AutoNewSaleCountdown(app_state::TimerFactory& timers, std::function<void()> onDone, QObject* parent = nullptr);
    ~AutoNewSaleCountdown() override;

    int total() const { return kTotalSeconds; }
    int remaining() const { return m_remaining; }
    bool paused() const { return m_paused; }
    bool cancelled() const { return m_cancelled; }
    // Counting (or frozen by a pause) until cancelled.
    bool running() const;

    void start();
    void cancel();
    void setPaused(bool paused);

Q_SIGNALS:
    void changed();

private:
    void tick();

    app_state::TimerFactory& m_timers;
    std::function<void()> m_onDone;
    std::unique_ptr<app_state::AppTimer> m_timer;
    int m_remaining = kTotalSeconds;
    bool m_paused = false;
    bool m_cancelled = false;
};

} // namespace tarlex::pos
