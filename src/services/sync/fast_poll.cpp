/*
 * Counts the screens that want fast polling, each through a claim that can be moved but not
 * copied. acquire() raises the controller's state by one and hands out a claim, and giving the
 * claim up lowers it again. FastTablePoll ties one claim to one widget: its show and hide events
 * and setActive() end in synchronise(), which compares what is wanted with what is held.
 */
#include "services/sync/fast_poll.h"

#include "core/state/provider_container.h"

#include <QEvent>
#include <QWidget>

#include <utility>

namespace tarlex {

FastPollClaim::FastPollClaim(FastPollController* controller, std::weak_ptr<void> alive)
    : m_controller(controller)
    , m_alive(std::move(alive))
{
}

FastPollClaim::~FastPollClaim()
{
    release();
}

FastPollClaim::FastPollClaim(FastPollClaim&& other) noexcept
    : m_controller(std::exchange(other.m_controller, nullptr))
    , m_alive(std::move(other.m_alive))
{
}

FastPollClaim& FastPollClaim::operator=(FastPollClaim&& other) noexcept
{
    if (this != &other) {
        // The claim held so far is given back first; overwriting it would leave the count one too
        // high for good.
        release();
        m_controller = std::exchange(other.m_controller, nullptr);
        m_alive = std::move(other.m_alive);
    }
    return *this;
}

void FastPollClaim::release()
{
    // The pointer is cleared before the controller is called, so a second release(), or the
    // destructor after an explicit one, finds null and cannot lower the count twice.
    FastPollController* controller = std::exchange(m_controller, nullptr);
    if (controller && !m_alive.expired())
        controller->releaseOne();
    m_alive.reset();
}

FastPollController::FastPollController()
    : m_alive(std::make_shared<int>(0))
{
}

int FastPollController::build(state::Ref&)
{
    return 0;
}

FastPollClaim FastPollController::acquire()
{
    setState(state() + 1);
    return FastPollClaim(this, m_alive);
}

void FastPollController::releaseOne()
{
    if (state() > 0)
        setState(state() - 1);
}

const state::NotifierProvider<FastPollController> fastPollControllerProvider(
    state::ProviderOptions { .name = "fastPollControllerProvider" });

FastTablePoll::FastTablePoll(QWidget* child, state::ProviderContainer& container, bool active)
    : QObject(child)
    , m_child(child)
    , m_container(container)
    , m_active(active)
{
    child->installEventFilter(this);
    // The widget may be visible already, and then no Show event would come to take the claim.
    synchronise(true);
}

FastTablePoll::~FastTablePoll() = default;

void FastTablePoll::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    synchronise(true);
}

bool FastTablePoll::eventFilter(QObject* watched, QEvent* event)
{
    // A widget hears of its own showing and hiding and of that of the screens it lies in. A
    // minimised window still counts its widgets as visible, so a hide is taken as one.
    if (watched == m_child && event->type() == QEvent::Show)
        synchronise(true);
    else if (watched == m_child && event->type() == QEvent::Hide)
        synchronise(false);
    return false;
}

void FastTablePoll::synchronise(bool shown)
{
    // Repeated events change nothing: a second Show while the claim is held returns below, so one
    // widget counts once.
    const bool wanted = m_active && shown && m_child && m_child->isVisible();
    if (wanted == m_claim.held())
        return;
    if (wanted)
        m_claim = m_container.notifier(fastPollControllerProvider).acquire();
    else
        m_claim.release();
}

} // namespace tarlex
