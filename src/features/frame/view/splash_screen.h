#pragma once

// Shown at "/" and "/start" while the bootstrap restores the session; the redirect leaves it
// once the session is ready. A failed bootstrap turns it into the start-failed view with a
// retry that runs the bootstrap again.

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QStackedLayout;

namespace tarlex::app_state {
class AppTimer;
class TimerFactory;
}

namespace tarlex::frame {

// What the splash screen watches: the bootstrap's state and how to run it again.
struct BootstrapStatus {
    bool running = true;
    // The error text of a failed bootstrap; empty while running or done.
    QString error;
    // The data file was written by a newer version of the program: its data version and the
    // newest one this version reads. The start-failed view then says so and what to do.
    std::optional<int> newerDataVersion;
    int readsDataVersion = 0;
    bool failed() const { return !running && !error.isEmpty(); }
    bool operator==(const BootstrapStatus&) const = default;
};

class SplashScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SplashScreen)

public:
    SplashScreen(app_state::TimerFactory& timers, QWidget* parent = nullptr);
    ~SplashScreen() override;

    void setStatus(const BootstrapStatus& status);
    void setOnRetry(std::function<void()> retry) { m_retry = std::move(retry); }
    bool spinnerShown() const;

    static constexpr int kSpinnerDelayMs = 600;

private:
    QStackedLayout* m_pages = nullptr;
    QWidget* m_spinner = nullptr;
    QLabel* m_failedTitle = nullptr;
    QLabel* m_failedHint = nullptr;
    QLabel* m_tooNewTitle = nullptr;
    QLabel* m_tooNewText = nullptr;
    QLabel* m_error = nullptr;
    std::unique_ptr<app_state::AppTimer> m_spinnerTimer;
    std::function<void()> m_retry;
};

} // namespace tarlex::frame
