#pragma once

#include <QObject>

#include <functional>

class QKeyEvent;

namespace tarlex::shell {

// Whether a key event is the lock shortcut: L pressed (not repeated) with exactly Control or
// exactly Meta (Command) held; Num Lock and the keypad flag do not count.
bool isLockShortcut(const QKeyEvent& event);

// Sees every key event of the application while it lives, also those meant for a text field,
// and locks on the shortcut; the event then goes no further.
class LockShortcut final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LockShortcut)

public:
    LockShortcut(std::function<void()> lock, QObject* parent);
    ~LockShortcut() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_lock;
};

} // namespace tarlex::shell
