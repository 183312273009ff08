#pragma once

// Kept light (no state headers): screens hold it as a member in headers that moc reads.

#include <QObject>

#include <functional>
#include <optional>
#include <utility>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {

class ProviderSubscriber;

class FollowedWatchBase {
public:
    FollowedWatchBase(state::ProviderContainer& container, std::function<void()> refresh, QObject* owner);
    FollowedWatchBase(const FollowedWatchBase&) = delete;
    FollowedWatchBase& operator=(const FollowedWatchBase&) = delete;

protected:
    // Drops the present subscriber (after this turn: the call usually comes from inside one of
    // its refreshes) and gives a new one.
    ProviderSubscriber& renew();
    bool watching() const { return m_watch != nullptr; }

private:
    state::ProviderContainer& m_container;
    std::function<void()> m_refresh;
    QObject* m_owner;
    ProviderSubscriber* m_watch = nullptr;
};

/// Watches the one member of a provider family that a screen shows now (a page of a query,
/// a detail by id): `follow` moves the watch when the key changes and keeps it otherwise.
template <class Key> class FollowedWatch final : public FollowedWatchBase {
public:
    using FollowedWatchBase::FollowedWatchBase;

    template <class P> void follow(const Key& key, const P& provider)
    {
        followWith(key, [&provider](auto& watch) { watch.watch(provider); });
    }

    /// As `follow`, with the subscriptions made by `watchAll` (none, for a key without a read).
    template <class WatchAll> void followWith(const Key& key, WatchAll&& watchAll)
    {
        if (watching() && m_key == key)
            return;
        m_key = key;
        watchAll(renew());
    }

    const std::optional<Key>& key() const { return m_key; }

private:
    std::optional<Key> m_key;
};

} // namespace tarlex::ui
