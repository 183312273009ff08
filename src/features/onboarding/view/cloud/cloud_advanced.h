#pragma once

// The folded "Advanced" block under both cloud forms (the device name and the server
// address, with a connection test), and the countdown of a rate-limit wait. A typed server
// address becomes the device's server only when a form is sent (commitServerUrl), never by a
// test alone; it must parse as https (plain http only to a loopback host).

#include "data/cloud/server_probe.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tarlex::state {
class ProviderContainer;
}
namespace tarlex::app_state {
class AppTimer;
class TimerFactory;
} // namespace tarlex::app_state
namespace tarlex::ui {
class AppButton;
class ExpandHeader;
class KTextField;
} // namespace tarlex::ui

namespace tarlex::onboarding {

// The two values of the section, owned by the form so that they survive folding the section.
struct CloudAdvancedFields {
    QString deviceName {};
    QString serverAddress {};
};

CloudAdvancedFields makeAdvancedFields(state::ProviderContainer& container);

// Saves the typed address as the device's server when it differs from the present one (the
// built-in endpoint deletes the override); false when the address does not parse.
bool commitServerUrl(state::ProviderContainer& container, const CloudAdvancedFields& fields);

class CloudAdvancedSection final : public QWidget {
public:
    CloudAdvancedSection(state::ProviderContainer& container, CloudAdvancedFields& fields, QWidget* parent = nullptr);

    bool isOpen() const { return m_open; }
    void open();
    void toggle();
    bool testing() const { return m_testing; }
    const std::optional<ServerProbeResult>& probe() const { return m_probe; }
    // The address field's validation (only while open).
    bool validate();
    void test();
    void reset();

private:
    void rebuild();
    // The test button's busy state and the result line, as the test stands.
    void showProbe();

    state::ProviderContainer& m_container;
    CloudAdvancedFields& m_fields;
    bool m_open = false;
    ui::ExpandHeader* m_header = nullptr;
    bool m_testing = false;
    std::optional<ServerProbeResult> m_probe;
    QWidget* m_body = nullptr;
    ui::KTextField* m_address = nullptr;
    ui::AppButton* m_testButton = nullptr;
    QPointer<QWidget> m_probeLine;
    // Edits of the address so far, to tell whether a test's answer is of the address shown.
    uint64_t m_edits = 0;
};

// Whole seconds from now to the deadline, rounded up; 0 when it is not in the future.
std::optional<int64_t> secondsLeft(const std::optional<QDateTime>& deadline, const QDateTime& now);

// Rebuilds a form once a second while a deadline lies in the future.
class RetryTicker final {
public:
    RetryTicker(QWidget* owner, std::shared_ptr<app_state::TimerFactory> timers, std::function<void()> rebuild);
    ~RetryTicker();
    // Called on every build with the present deadline and a way to read it again.
    void sync(const std::optional<QDateTime>& deadline, const QDateTime& now,
        std::function<std::optional<QDateTime>()> readDeadline, std::function<QDateTime()> readNow);
    bool running() const;

private:
    QPointer<QWidget> m_owner;
    std::function<void()> m_rebuild;
    std::shared_ptr<app_state::TimerFactory> m_timers;
    std::unique_ptr<app_state::AppTimer> m_timer;
};

} // namespace tarlex::onboarding
