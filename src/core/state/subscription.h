#pragma once

#include <memory>

namespace tarlex::state {

namespace detail {
class ListenerBase;
}

/// A listener's registration, returned by ProviderContainer::listen. Closing it (or
/// destroying it) ends the listening; it is harmless after the container is gone.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::weak_ptr<detail::ListenerBase> listener);
    Subscription(Subscription&& other) noexcept;
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription();

    void close();
    bool isActive() const;

private:
    std::weak_ptr<detail::ListenerBase> m_listener;
};

} // namespace tarlex::state
