/*
 * Each text change restarts a timer, and the text counts as human once the settled copy equals the
 * current, non-blank text. Stopping the timer first means that only the newest text can settle.
 * textChanged, suppress and the timer all end in update, which calls the listener only when the
 * value flips.
 */
#include "features/pos/state/human_query_gate.h"

#include "app_state/timer/app_timer.h"

namespace tarlex::pos {

HumanQueryGate::HumanQueryGate(const QString& initialText, std::unique_ptr<app_state::AppTimer> timer)
    : m_lastText(initialText)
    , m_timer(std::move(timer))
{
}

HumanQueryGate::~HumanQueryGate() = default;

void HumanQueryGate::textChanged(const QString& text)
{
    if (m_disposed || text == m_lastText)
        return;
    m_lastText = text;
    m_timer->stop();
    if (!text.trimmed().isEmpty()) {
        m_timer->start(kSettle, false, [this, text] {
            m_settledText = text;
            update();
        });
    }
    update();
}

void HumanQueryGate::suppress()
{
    if (m_disposed)
        return;
    m_timer->stop();
    // m_lastText stays as it is, so setting the scanned text again is ignored and starts no timer.
    m_settledText.reset();
    update();
}

void HumanQueryGate::dispose()
{
    m_disposed = true;
    m_timer->stop();
    m_listener = nullptr;
}

void HumanQueryGate::setListener(std::function<void(bool)> listener)
{
    m_listener = std::move(listener);
}

void HumanQueryGate::update()
{
    const bool human = !m_lastText.trimmed().isEmpty() && m_settledText == m_lastText;
    if (human == m_isHuman)
        return;
    m_isHuman = human;
    if (m_listener)
        m_listener(human);
}

} // namespace tarlex::pos
