#pragma once

// Takes the codes that a keyboard-wedge scanner types into a screen: the scanner's keys come
// as a very fast burst, usually closed by Enter, and are told apart from a person typing by
// their rhythm. The listener watches the key events of one widget subtree (before the focused
// control sees them) while that screen is shown and enabled. Characters of a burst still reach
// the focused control; only the end key of a completed scan is kept from it (press and
// release), so Enter keeps its own meaning everywhere else. Codes of a built-in scanner come
// through the program's scan hub; a code that arrives from both within 800 ms is one scan.

#include "platform/scanner/external_scan_hub.h"
#include "platform/scanner/scanner_settings.h"
#include "platform/scanner/wedge_buffer.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QKeyEvent;
class QTimer;
class QWidget;

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::scanner {

class BarcodeWedgeListener final : public QObject {
public:
    using Time = WedgeBuffer::Time;

    struct Options {
        // Called with each code.
        std::function<void(const QString&)> onScan {};
        // While false the listener takes no keys and keeps nothing buffered.
        bool enabled = true;
        // Settings of this screen's own; none reads the settings in force at every key.
        std::optional<ScannerSettings> settings = std::nullopt;
        // Played on each code while the settings' feedback is on; none plays nothing.
        std::function<void()> scanSound {};
        // Keep collecting while a text field has the focus.
        bool captureInTextFields = false;
        // Called after onScan with the code and where it came from.
        std::function<void(const QString&, ScanSource)> onRecord {};
        // Called when a key looks like the first key of a new burst.
        std::function<void()> onBurstStart {};
        // The hub whose codes this screen hears too; none hears none.
        std::shared_ptr<ExternalScanHub> hub {};
    };

    // The same code from the other source within this time is the same scan.
    static constexpr Time kCrossSourceWindow { 800'000 };
    // A hub code that arrives while a text field has the focus waits this long, and is
    // dropped when a key came from this long before it on (the scanner typed it as well).
    static constexpr int kExternalWaitMs = 200;
    static constexpr Time kExternalTypedWithin { 300'000 };

    // Watches `content` and its children; the listener is a child of `content`.
    // `settingsInForce` is read at every key; `clock` stands in for missing key timestamps.
    BarcodeWedgeListener(QWidget* content, std::function<ScannerSettings()> settingsInForce, Options options,
        std::function<Time()> clock = {});
    // Reads the settings in force and the program's hub from the container, which must
    // outlive the listener; its add feedback sounds at each code while `playFeedback` is set.
    BarcodeWedgeListener(
        QWidget* content, state::ProviderContainer& container, Options options, bool playFeedback = false);
    ~BarcodeWedgeListener() override;
    Q_DISABLE_COPY_MOVE(BarcodeWedgeListener)

    void setEnabled(bool enabled);
    bool isEnabled() const { return m_options.enabled; }
    void setOnScan(std::function<void(const QString&)> onScan);
    // Other settings of the screen's own (none: the settings in force); different settings
    // start a fresh buffer.
    void setSettings(std::optional<ScannerSettings> settings);

    // Keys buffered now (for tests and diagnostics).
    int buffered() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool keyPress(QWidget* receiver, QKeyEvent& event);
    bool shortcutOverride(QWidget* receiver, QKeyEvent& event);
    bool keyRelease(QKeyEvent& event);
    // Whether the event goes to this screen first, with the screen shown and enabled.
    bool activeFor(QWidget* receiver) const;
    bool activeNow() const;
    bool textFieldFocused(QWidget* receiver) const;
    bool isTerminator(const QKeyEvent& event, const ScannerSettings& settings) const;
    Time timeOf(const QKeyEvent& event) const;
    ScannerSettings effectiveSettings() const;
    // The buffer for the settings now; a fresh one when their key gap changed.
    WedgeBuffer& buffer(const ScannerSettings& settings);
    void resetBuffer();
    void endPauseElapsed();
    void deliver(const QString& code, const ScannerSettings& settings, ScanSource source);
    void externalCode(const QString& code);
    bool activeForExternal() const;

    QPointer<QWidget> m_content;
    std::function<ScannerSettings()> m_settingsInForce;
    Options m_options;
    std::function<Time()> m_clock;
    std::unique_ptr<WedgeBuffer> m_buffer;
    std::optional<ScannerSettings> m_bufferSettings;
    QTimer* m_endPause = nullptr;
    // The end key of the last completed scan, whose release is kept from the controls too.
    std::optional<std::pair<int, quint32>> m_awaitedRelease;
    // The monotonic time of the last key press or repeat anywhere.
    std::optional<Time> m_lastKeyAt;
    // The last code of each source with its monotonic time.
    std::optional<std::pair<QString, Time>> m_lastKeyboard;
    std::optional<std::pair<QString, Time>> m_lastExternal;
    ExternalScanHub::Subscription m_hubSubscription;
};

} // namespace tarlex::scanner
