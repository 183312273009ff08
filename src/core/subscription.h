#pragma once

#include <functional>

namespace tarlex {

// The registration of a listener with a source (the state container, the key-value watch,
// the database's change notifier). It ends the listening when cancelled or destroyed,
// whichever comes first; a source that can go first hands in a cancel function that
// checks it is still there (through a weak reference), so cancelling late is harmless.
// Move-only: one owner ends the listening once.
class Subscription {
public:
    using Cancel = std::function<void()>;

    Subscription() = default;
    explicit Subscription(Cancel cancel);
    Subscription(Subscription&& other) noexcept;
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription();

    // Ends the listening now; later calls do nothing.
    void cancel();
    // Whether cancel() would still end something: false once cancelled, moved from or
    // default-made.
    bool isActive() const { return static_cast<bool>(m_cancel); }

private:
    Cancel m_cancel;
};

} // namespace tarlex
