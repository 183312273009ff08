/*
 * Recognises barcode scanners that type like a keyboard, and also takes codes from an external
 * scan hub. An application-wide event filter sees keys before their widget does and passes
 * characters with their times to a WedgeBuffer; an end key, or a pause when the settings have no
 * suffix, asks that buffer for a finished code. Both sources meet in deliver, which drops a code
 * that the other source has just delivered, plays the sound and calls the screen's callbacks.
 * Changed settings replace the buffer, so half a scan never continues under new rules.
 */
#include "platform/scanner/barcode_wedge_listener.h"

#include "core/pos/scanner_char.h"
#include "core/state/provider_container.h"
#include "core/time/monotonic_clock.h"
#include "platform/scanner/add_feedback.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace tarlex::scanner {

namespace {

BarcodeWedgeListener::Time wedgeMonotonicNow()
{
    // One stopwatch serves all listeners that were given no clock, so their times can be compared;
    // the values mean something only as differences.
    static const Stopwatch watch;
    return BarcodeWedgeListener::Time(watch.elapsedMicros());
}

// Meta, or exactly one of Control and Alt: a shortcut. Control with Alt is AltGr and types.
bool shortcutChordHeld(Qt::KeyboardModifiers modifiers)
{
    const bool control = modifiers.testFlag(Qt::ControlModifier);
    const bool alt = modifiers.testFlag(Qt::AltModifier);
    return modifiers.testFlag(Qt::MetaModifier) || control != alt;
}

// A widget that takes typed text, whatever its class: Qt's own editors and any field that
// accepts text input from the keyboard and the input method.
bool isEditableText(const QWidget* widget)
{
    // This test recognises custom fields of any class. A widget it does not confirm may still be
    // one of Qt's editors, which are tested by class below.
    if (widget->testAttribute(Qt::WA_InputMethodEnabled) && widget->inputMethodQuery(Qt::ImEnabled).toBool()
        && !widget->inputMethodQuery(Qt::ImReadOnly).toBool())
        return true;
    if (const auto* line = qobject_cast<const QLineEdit*>(widget))
        return !line->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return !plain->isReadOnly();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget))
        return !spin->isReadOnly();
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->isEditable();
    return false;
}

// The widget a key event of `widget`'s window goes to first: its focused widget, or the
// window itself. Key events that nobody accepts travel on to the parents, and each step
// passes the application's filters again; only the first step counts.
QWidget* firstKeyReceiver(QWidget* widget)
{
    QWidget* window = widget->window();
    QWidget* focused = window->focusWidget();
    return focused ? focused : window;
}

} // namespace

BarcodeWedgeListener::BarcodeWedgeListener(
    QWidget* content, std::function<ScannerSettings()> settingsInForce, Options options, std::function<Time()> clock)
    : QObject(content)
    , m_content(content)
    , m_settingsInForce(std::move(settingsInForce))
    , m_options(std::move(options))
    , m_clock(clock ? std::move(clock) : std::function<Time()>(&wedgeMonotonicNow))
    , m_endPause(new QTimer(this))
{
    // Each character starts the timer anew, so it fires once, after the keys have stopped.
    m_endPause->setSingleShot(true);
    connect(m_endPause, &QTimer::timeout, this, [this] { endPauseElapsed(); });
    // Installed on the application and not on the content widget, so that keys for all its
    // children pass here, including children added later.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
    if (m_options.hub) {
        // The guarded pointer turns a hub callback that arrives after the listener's end into
        // nothing.
        QPointer<BarcodeWedgeListener> self(this);
        m_hubSubscription = m_options.hub->subscribe([self](const QString& code) {
            if (self)
                self->externalCode(code);
        });
    }
}

namespace {

BarcodeWedgeListener::Options withProgramServices(
    BarcodeWedgeListener::Options options, state::ProviderContainer& container, bool playFeedback)
{
    // Only what the caller left empty is filled in: a hub or sound passed in the options wins. The
    // sound lambda keeps a reference to the container, which must outlive the listener.
    if (!options.hub)
        options.hub = container.read(externalScanHubProvider);
    if (playFeedback && !options.scanSound)
        options.scanSound = [&container] { playScanFeedback(container); };
    return options;
}

} // namespace

BarcodeWedgeListener::BarcodeWedgeListener(
    QWidget* content, state::ProviderContainer& container, Options options, bool playFeedback)
    : BarcodeWedgeListener(
        content, [&container] { return activeScannerSettings(container); },
        withProgramServices(std::move(options), container, playFeedback))
{
}

BarcodeWedgeListener::~BarcodeWedgeListener()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

void BarcodeWedgeListener::setEnabled(bool enabled)
{
    m_options.enabled = enabled;
    // Neither half a scan nor an awaited release may carry over to the next time the listener is
    // enabled. Filter and subscription stay in place; activeNow turns their input away.
    if (!enabled) {
        resetBuffer();
        m_awaitedRelease.reset();
    }
}

void BarcodeWedgeListener::setOnScan(std::function<void(const QString&)> onScan)
{
    m_options.onScan = std::move(onScan);
}

void BarcodeWedgeListener::setSettings(std::optional<ScannerSettings> settings)
{
    // Equal settings leave a scan in progress untouched. Otherwise the buffer is dropped, and
    // buffer() builds a new one at the next key.
    if (settings == m_options.settings)
        return;
    m_options.settings = std::move(settings);
    resetBuffer();
    m_buffer.reset();
}

int BarcodeWedgeListener::buffered() const
{
    return m_buffer ? m_buffer->buffered() : 0;
}

ScannerSettings BarcodeWedgeListener::effectiveSettings() const
{
    // Settings fixed in the options win; otherwise the function is asked afresh on each call, so a
    // change needs no notification.
    if (m_options.settings)
        return *m_options.settings;
    return m_settingsInForce ? m_settingsInForce() : ScannerSettings {};
}

WedgeBuffer& BarcodeWedgeListener::buffer(const ScannerSettings& settings)
{
    // The gap is handed over when the buffer is built, so changed settings need a new one. The end
    // pause stops first, because it was started for characters of the old buffer.
    if (!m_buffer || m_bufferSettings != settings) {
        m_endPause->stop();
        m_buffer = std::make_unique<WedgeBuffer>(settings.maxGap());
        m_bufferSettings = settings;
    }
    return *m_buffer;
}

void BarcodeWedgeListener::resetBuffer()
{
    m_endPause->stop();
    if (m_buffer)
        m_buffer->reset();
}

bool BarcodeWedgeListener::activeNow() const
{
    return m_options.enabled && m_content && m_content->isVisible();
}

bool BarcodeWedgeListener::activeFor(QWidget* receiver) const
{
    if (!activeNow())
        return false;
    // Keys with no focused widget go to the window; a dialog or a popup is a window of its own.
    return receiver == m_content || m_content->isAncestorOf(receiver) || receiver == m_content->window();
}

bool BarcodeWedgeListener::textFieldFocused(QWidget* receiver) const
{
    // Searches upwards because the focus may sit on an inner part of an editor. The search ends at
    // the window, so a field in the window behind a dialog does not count.
    for (const QWidget* widget = receiver; widget; widget = widget->parentWidget()) {
        if (isEditableText(widget))
            return true;
        if (widget->isWindow())
            break;
    }
    return false;
}

bool BarcodeWedgeListener::isTerminator(const QKeyEvent& event, const ScannerSettings& settings) const
{
    // Return and Enter end a scan under every suffix setting, Tab only when it is the chosen
    // suffix. Shift with Tab stays a step back through the fields.
    if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter)
        return true;
    return event.key() == Qt::Key_Tab && settings.suffix == ScanSuffix::tab
        && !event.modifiers().testFlag(Qt::ShiftModifier);
}

BarcodeWedgeListener::Time BarcodeWedgeListener::timeOf(const QKeyEvent& event) const
{
    // The platform stamps key events in milliseconds; a missing stamp reads the clock.
    const quint64 stamp = event.timestamp();
    if (stamp == 0)
        return m_clock();
    return std::chrono::duration_cast<Time>(std::chrono::milliseconds(static_cast<int64_t>(stamp)));
}

bool BarcodeWedgeListener::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    // Qt also sends key events to window objects that are not widgets; the cast below depends on
    // this test.
    if (!watched->isWidgetType())
        return false;
    auto* receiver = static_cast<QWidget*>(watched);
    if (receiver != firstKeyReceiver(receiver))
        return false;
    auto& key = static_cast<QKeyEvent&>(*event);
    switch (type) {
    case QEvent::KeyPress:
        return keyPress(receiver, key);
    case QEvent::ShortcutOverride:
        return shortcutOverride(receiver, key);
    default:
        return keyRelease(key);
    }
}

bool BarcodeWedgeListener::keyRelease(QKeyEvent& event)
{
    // The press of the end key was swallowed, so its release is swallowed too, or a widget would
    // see a release without a press. Key and native scan code must both match.
    if (!m_awaitedRelease || event.isAutoRepeat())
        return false;
    if (m_awaitedRelease->first != event.key() || m_awaitedRelease->second != event.nativeScanCode())
        return false;
    m_awaitedRelease.reset();
    return true;
}

bool BarcodeWedgeListener::shortcutOverride(QWidget* receiver, QKeyEvent& event)
{
    // A shortcut on the end key would take it before the key press arrives; the end key of a
    // scan in progress claims the key for itself.
    if (!activeFor(receiver) || event.isAutoRepeat() || !m_buffer)
        return false;
    if (textFieldFocused(receiver) && !m_options.captureInTextFields)
        return false;
    const ScannerSettings settings = effectiveSettings();
    // keyPress would replace a buffer built under other settings, so its characters do not count
    // as a scan in progress.
    if (!isTerminator(event, settings) || m_bufferSettings != settings)
        return false;
    // Peeks and does not call enter, because the key press that follows still has to take the code
    // out of the buffer.
    if (!m_buffer->peekEnter(timeOf(event)))
        return false;
    // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary press instead of
    // running the shortcut.
    event.accept();
    return true;
}

bool BarcodeWedgeListener::keyPress(QWidget* receiver, QKeyEvent& event)
{
    // Noted before any early return, so that keys typed into a text field count as well;
    // externalCode relies on that.
    m_lastKeyAt = m_clock();
    // A new press of the awaited end key means its release went elsewhere (the focus moved on).
    if (m_awaitedRelease && !event.isAutoRepeat() && m_awaitedRelease->first == event.key())
        m_awaitedRelease.reset();
    if (!activeFor(receiver) || (textFieldFocused(receiver) && !m_options.captureInTextFields)
        || event.isAutoRepeat()) {
        // Clearing here keeps characters from before and after such a key from joining into one
        // code.
        resetBuffer();
        return false;
    }
    const ScannerSettings settings = effectiveSettings();
    WedgeBuffer& keys = buffer(settings);
    const Time time = timeOf(event);
    if (isTerminator(event, settings)) {
        m_endPause->stop();
        const std::optional<QString> code = keys.enter(time);
        // No code means that the key ended no scan; it goes on to the widget as an ordinary Enter
        // or Tab.
        if (!code)
            return false;
        // Stored before deliver, whose callbacks may destroy this object; nothing after that call
        // touches a member.
        m_awaitedRelease = std::pair<int, quint32>(event.key(), event.nativeScanCode());
        deliver(*code, settings, ScanSource::keyboard);
        return true;
    }
    // Shift arrives as a key of its own before a capital letter, so it must not clear the
    // characters read so far.
    if (isScannerModifierKey(event.key()))
        return false;
    if (shortcutChordHeld(event.modifiers())) {
        resetBuffer();
        return false;
    }
    const std::optional<QChar> character = scannerCharFor(
        event.text(), event.key(), event.modifiers().testFlag(Qt::ShiftModifier), event.nativeScanCode());
    if (!character) {
        resetBuffer();
        return false;
    }
    if (keys.addChar(*character, time) && m_options.onBurstStart)
        m_options.onBurstStart();
    // Without an end key, silence ends the code: the timer runs from the last character, and
    // endPauseElapsed then takes what the buffer holds.
    if (settings.suffix == ScanSuffix::none)
        m_endPause->start(settings.endPause());
    // Characters still reach their widget; only the end key of a scan is held back.
    return false;
}

void BarcodeWedgeListener::endPauseElapsed()
{
    if (!m_buffer)
        return;
    // The screen may have been hidden or the listener disabled since the last character.
    if (!activeNow()) {
        m_buffer->reset();
        return;
    }
    if (const std::optional<QString> code = m_buffer->flush())
        deliver(*code, m_bufferSettings.value_or(effectiveSettings()), ScanSource::keyboard);
}

bool BarcodeWedgeListener::activeForExternal() const
{
    if (!activeNow())
        return false;
    // A sheet or dialog over the screen holds the focus outside the screen's subtree.
    const QWidget* focused = m_content->window()->focusWidget();
    return !focused || focused == m_content->window() || focused == m_content || m_content->isAncestorOf(focused);
}

void BarcodeWedgeListener::externalCode(const QString& code)
{
    if (!activeForExternal())
        return;
    QWidget* focused = m_content->window()->focusWidget();
    // Outside a text field no typed copy of the code has to be ruled out, so it is delivered at
    // once.
    if (!focused || !textFieldFocused(focused)) {
        deliver(code, effectiveSettings(), ScanSource::builtIn);
        return;
    }
    // The built-in scanner may also have typed the code into the field: wait a moment and
    // take the code only when no key came meanwhile.
    const Time arrival = m_clock();
    // Each code gets a timer of its own, so a second code does not cancel the wait of the first.
    // As children of the listener, the timers end with it.
    auto* wait = new QTimer(this);
    wait->setSingleShot(true);
    connect(wait, &QTimer::timeout, this, [this, wait, code, arrival] {
        wait->deleteLater();
        if (!activeForExternal())
            return;
        // The span begins before the arrival, because the typed keys may come ahead of the hub's
        // code. Any key in it or later counts as the typed copy.
        if (m_lastKeyAt && *m_lastKeyAt >= arrival - kExternalTypedWithin)
            return;
        deliver(code, effectiveSettings(), ScanSource::builtIn);
    });
    wait->start(kExternalWaitMs);
}

void BarcodeWedgeListener::deliver(const QString& code, const ScannerSettings& settings, ScanSource source)
{
    const Time now = m_clock();
    const bool external = source == ScanSource::builtIn;
    // Only the other source's last code is compared: one scan reported both ways counts once,
    // while scanning the same item twice with one scanner counts twice.
    const std::optional<std::pair<QString, Time>>& other = external ? m_lastKeyboard : m_lastExternal;
    if (other && other->first == code && now >= other->second && now - other->second <= kCrossSourceWindow)
        return;
    (external ? m_lastExternal : m_lastKeyboard) = std::pair<QString, Time>(code, now);
    if (m_options.scanSound && settings.feedback)
        m_options.scanSound();
    // The screen may close itself on a code; the record then has nobody to go to.
    QPointer<BarcodeWedgeListener> self(this);
    // Copied first, because m_options is gone if onScan destroys the listener.
    const auto record = m_options.onRecord;
    if (m_options.onScan)
        m_options.onScan(code);
    if (self && record)
        record(code, source);
}

} // namespace tarlex::scanner
