#pragma once

// Whether the search text is a person's query: it counts only after it stayed unchanged for
// 300 ms, and a scanned code never counts. The till screen feeds it every change of its
// search field and listens to `isHuman`.

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tarlex::app_state {
class AppTimer;
}

namespace tarlex::pos {

class HumanQueryGate {
public:
    static constexpr std::chrono::milliseconds kSettle { 300 };

    HumanQueryGate(const QString& initialText, std::unique_ptr<app_state::AppTimer> timer);
    ~HumanQueryGate();
    HumanQueryGate(const HumanQueryGate&) = delete;
    HumanQueryGate& operator=(const HumanQueryGate&) = delete;

    // The search field's text changed (or was set again).
    void textChanged(const QString& text);
    // The present text came from a scan: it is not a person's query until it changes and
    // then stays unchanged for the settle time.
    void suppress();
    // Stops the timer and the listener; later changes are ignored.
    void dispose();

    bool isHuman() const { return m_isHuman; }
    // Called with the new value whenever `isHuman` changes.
    void setListener(std::function<void(bool)> listener);

private:
    void update();

    QString m_lastText;
    std::optional<QString> m_settledText;
    std::unique_ptr<app_state::AppTimer> m_timer;
    std::function<void(bool)> m_listener;
    bool m_isHuman = false;
    bool m_disposed = false;
};

} // namespace tarlex::pos
