#include "core/subscription.h"

#include <utility>

namespace tarlex {

Subscription::Subscription(Cancel cancel)
    : m_cancel(std::move(cancel))
{
}

Subscription::Subscription(Subscription&& other) noexcept
    : m_cancel(std::exchange(other.m_cancel, nullptr))
{
}

Subscription& Subscription::operator=(Subscription&& other) noexcept
{
    if (this != &other) {
        cancel();
        m_cancel = std::exchange(other.m_cancel, nullptr);
    }
    return *this;
}

Subscription::~Subscription()
{
    cancel();
}

void Subscription::cancel()
{
    // Taken out first: the cancel function may destroy or reassign this subscription.
    if (Cancel cancel = std::exchange(m_cancel, nullptr)) {
        cancel();
    }
}

} // namespace tarlex
