/*
 * Buffers keys with their times until Enter, when ScanRhythm judges from the gaps whether a scan
 * is among them. The generation connects this buffer to the deferred shortcut: add and endScan
 * raise it, and ShortcutSettle compares its mark before and after the wait to notice a key in
 * between. The gap is fetched through a function at each use, so no result relies on an older
 * speed.
 */
#include "features/pos/state/key_burst.h"

#include "app_state/timer/app_timer.h"
#include "core/pos/scan_rhythm.h"
#include "core/time/monotonic_clock.h"
#include "platform/scanner/scanner_settings.h"

namespace tarlex::pos {

KeyTime monotonicKeyTime()
{
    static const Stopwatch watch;
    return KeyTime(watch.elapsedMicros());
}

std::function<KeyTime()> scannerKeyGap(state::ProviderContainer& container)
{
    return [&container] { return KeyTime(scanner::activeScannerSettings(container).maxGap()); };
}

KeyBurst::KeyBurst(std::function<KeyTime()> gap, std::function<KeyTime()> clock)
    : m_gap(std::move(gap))
    , m_clock(std::move(clock))
{
}

KeyTime KeyBurst::timeOf(KeyTime timestamp) const
{
    return timestamp < KeyTime(1) ? m_clock() : timestamp;
}

void KeyBurst::clearBuffer()
{
    m_chars.clear();
    m_times.clear();
    m_textBefore.clear();
    m_overflow = false;
}

void KeyBurst::add(const QString& textBefore, const QString& character, KeyTime timestamp)
{
    const KeyTime t = timeOf(timestamp);
    const std::optional<KeyTime> prev = m_lastKeyAt;
    const KeyTime g = m_gap();
    // Raised before the overflow check, so even a key the full buffer drops cancels a deferred
    // shortcut.
    ++m_generation;
    m_lastKeyAt = t;
    // A time earlier than the previous key's counts as slow. After a reset, with a 30 ms gap, keys
    // at 0, 10 and 50 ms give fast runs of 1, 2 and 1.
    const bool fast = prev && t >= *prev && t - *prev <= g;
    m_fastRun = fast ? m_fastRun + 1 : 1;
    if (ScanRhythm::restarts(prev, t, g))
        clearBuffer();
    if (m_overflow)
        return;
    if (m_chars.size() < kKeyBurstCapacity) {
        // The text is stored under the key's index, for the first buffered key and for each key
        // that was not fast. Index 0 is therefore present whenever keys are buffered, and endScan
        // can fall back on it.
        if (m_chars.isEmpty() || !fast)
            m_textBefore.insert(static_cast<int>(m_chars.size()), textBefore);
        m_chars.append(character);
        m_times.push_back(t);
    } else {
        // Reached by key 4097; from here endScan finds no scan until the buffer is cleared.
        m_overflow = true;
    }
}

std::optional<KeyScan> KeyBurst::endScan(KeyTime timestamp)
{
    ++m_generation;
    const KeyTime t = timeOf(timestamp);
    const std::optional<KeyTime> last = m_lastKeyAt;
    const KeyTime g = m_gap();
    std::optional<KeyScan> scan;
    if (last && !m_overflow && ScanRhythm::endInTime(*last, t, g)) {
        if (const std::optional<int> start = ScanRhythm::scanStart(m_times, m_chars, g)) {
            QString before;
            if (m_textBefore.contains(*start))
                before = m_textBefore.value(*start);
            else
                before = m_textBefore.value(0);
            scan = KeyScan { before, m_chars.mid(*start).join(QString()) };
        }
    }
    reset();
    return scan;
}

void KeyBurst::reset()
{
    m_fastRun = 0;
    m_lastKeyAt.reset();
    clearBuffer();
}

ShortcutSettle::ShortcutSettle(
    std::function<int64_t()> mark, std::function<KeyTime()> wait, std::unique_ptr<app_state::AppTimer> timer)
    : m_mark(std::move(mark))
    , m_wait(std::move(wait))
    , m_timer(std::move(timer))
{
}

ShortcutSettle::~ShortcutSettle() = default;

void ShortcutSettle::defer(std::function<void()> action)
{
    m_timer->stop();
    if (m_disposed)
        return;
    const int64_t mark = m_mark();
    // A 30 ms gap gives a 40 ms wait, which leaves a scanner's next key time to raise the
    // generation first.
    const KeyTime wait = m_wait() + std::chrono::milliseconds(10);
    // The timer counts whole milliseconds; rounding up never runs the shortcut early.
    const auto delay = std::chrono::ceil<std::chrono::milliseconds>(wait);
    m_timer->start(delay, false, [this, mark, action = std::move(action)] {
        if (m_mark() == mark)
            action();
    });
}

void ShortcutSettle::dispose()
{
    m_disposed = true;
    m_timer->stop();
}

bool ShortcutSettle::pending() const
{
    return m_timer->isActive();
}

} // namespace tarlex::pos
