#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace tarlex {

// Ends a key-value watch when destroyed (or when cancel() is called). Move-only.
class KvWatchSubscription {
public:
    KvWatchSubscription() = default;
    explicit KvWatchSubscription(std::function<void()> cancel)
        : m_cancel(std::move(cancel))
    {
    }
    KvWatchSubscription(KvWatchSubscription&& other) noexcept
        : m_cancel(std::move(other.m_cancel))
    {
        other.m_cancel = nullptr;
    }
    KvWatchSubscription& operator=(KvWatchSubscription&& other) noexcept
    {
        if (this != &other) {
            cancel();
            m_cancel = std::move(other.m_cancel);
            other.m_cancel = nullptr;
        }
        return *this;
    }
    KvWatchSubscription(const KvWatchSubscription&) = delete;
    KvWatchSubscription& operator=(const KvWatchSubscription&) = delete;
    ~KvWatchSubscription() { cancel(); }

    void cancel()
    {
        if (m_cancel) {
            auto cancel = std::move(m_cancel);
            m_cancel = nullptr;
            cancel();
        }
    }

private:
    std::function<void()> m_cancel;
};

// The watch side of the key-value settings store: a listener receives the entry's text
// (none when the entry is absent), first its present value, then again after every write
// or removal of that key.
class KvWatch {
public:
    using Listener = std::function<void(const std::optional<QString>& text)>;

    virtual ~KvWatch() = default;
    [[nodiscard]] virtual KvWatchSubscription watch(const QString& key, Listener listener) = 0;
};

} // namespace tarlex
