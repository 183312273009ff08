/*
 * An in-memory key-value store that tells watchers of a key about each set or remove, even when
 * the value is unchanged. The returned Subscription carries the call that drops its watcher.
 */
#include "support/fake_kv_watch.h"

namespace tarlex {

Subscription FakeKvWatch::watch(const QString& key, Listener listener)
{
    const int id = m_nextId++;
    auto watcher = std::make_shared<Watcher>(Watcher { key, std::move(listener) });
    m_watchers.emplace(id, watcher);
    // The listener gets the current value at once, or nullopt if the key is unset.
    watcher->listener(value(key));
    return Subscription([this, id] { m_watchers.erase(id); });
}

void FakeKvWatch::set(const QString& key, const QString& text)
{
    m_values[key] = text;
    notify(key);
}

void FakeKvWatch::remove(const QString& key)
{
    m_values.erase(key);
    notify(key);
}

std::optional<QString> FakeKvWatch::value(const QString& key) const
{
    const auto it = m_values.find(key);
    return it == m_values.end() ? std::nullopt : std::optional<QString>(it->second);
}

int FakeKvWatch::watcherCount() const
{
    return static_cast<int>(m_watchers.size());
}

void FakeKvWatch::notify(const QString& key)
{
    // Collected first, since a listener may add or drop watchers; the shared pointers keep each
    // one alive through its call.
    std::vector<std::shared_ptr<Watcher>> targets;
    for (const auto& [id, watcher] : m_watchers) {
        if (watcher->key == key)
            targets.push_back(watcher);
    }
    const std::optional<QString> text = value(key);
    for (const auto& watcher : targets)
        watcher->listener(text);
}

} // namespace tarlex
