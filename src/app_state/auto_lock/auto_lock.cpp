/*
 * Keeps a timer running while someone is signed in and locks the session when it runs out without
 * input. Input events, sign-in or sign-out, a change of the stored minutes and the end of a busy
 * phase lead to arm(), which begins a full stretch and forgets earlier postponements. When the
 * time is up, expire() either postpones or locks.
 */
#include "app_state/auto_lock/auto_lock.h"

#include "app_state/preferences/preferences.h"
#include "app_state/session/app_session.h"

#include <QCoreApplication>
#include <QEvent>

namespace tarlex::app_state {

namespace {

bool isActivity(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::HoverMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
        return true;
    default:
        return false;
    }
}

constexpr int kMaxPostponements = 2;

} // namespace

AutoLock::AutoLock(state::ProviderContainer& container, TimerFactory& timers, QObject* parent)
    : QObject(parent)
    , m_container(container)
    , m_timer(timers.createTimer())
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
    // Other changes of the session leave the running stretch alone; a missing previous session
    // counts as signed out.
    m_subscriptions.push_back(
        m_container.listen(sessionProvider, [this](const AppSession* previous, const AppSession& next) {
            const bool wasSignedIn = previous && previous->user.has_value();
            if (wasSignedIn != next.user.has_value())
                arm();
        }));
    m_subscriptions.push_back(m_container.listen(
        autoLockMinutesProvider, [this](const state::AsyncValue<int>*, const state::AsyncValue<int>&) { arm(); }));
    // The end of a busy phase begins a full stretch, so the lock does not follow at once on work
    // that used up its postponements.
    m_subscriptions.push_back(m_container.listen(posBusyProvider, [this](const bool*, const bool& busy) {
        if (!busy)
            arm();
    }));
    arm();
}

AutoLock::~AutoLock()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
    m_timer->stop();
}

// Zero minutes switch the lock off, but a value that is not loaded yet or cannot be read gives the
// default.
std::optional<std::chrono::minutes> AutoLock::stretch() const
{
    if (!m_container.read(sessionProvider).user)
        return std::nullopt;
    int minutes = kDefaultAutoLockMinutes;
    try {
        const state::AsyncValue<int> stored = m_container.read(autoLockMinutesProvider);
        if (stored.hasValue())
            minutes = stored.value();
    } catch (...) {
        // The store cannot be read: the default stretch still protects the till.
    }
    if (minutes <= 0)
        return std::nullopt;
    return std::chrono::minutes(minutes);
}

bool AutoLock::armed() const
{
    return m_timer->isActive();
}

void AutoLock::arm()
{
    m_timer->stop();
    m_postponements = 0;
    if (const std::optional<std::chrono::minutes> length = stretch())
        m_timer->start(*length, false, [this] { expire(); });
}

// With 5 minutes and a till that stays busy without input, the timer runs out at 5 and 10 minutes
// and is postponed, then locks at 15.
void AutoLock::expire()
{
    m_timer->stop();
    if (m_container.read(posBusyProvider) && m_postponements < kMaxPostponements) {
        // With no stretch left to wait for, nothing is started and nothing is locked.
        if (const std::optional<std::chrono::minutes> length = stretch()) {
            ++m_postponements;
            m_timer->start(*length, false, [this] { expire(); });
        }
        return;
    }
    if (m_container.read(sessionProvider).user)
        m_container.notifier(sessionProvider).lock();
}

bool AutoLock::eventFilter(QObject* watched, QEvent* event)
{
    if (isActivity(event->type()))
        arm();
    // The filter just observes: the event goes on to its target.
    return QObject::eventFilter(watched, event);
}

} // namespace tarlex::app_state
