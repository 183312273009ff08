#include "features/shell/view/lock_shortcut.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace tarlex::shell {

bool isLockShortcut(const QKeyEvent& event)
{
    if (event.isAutoRepeat() || event.key() != Qt::Key_L) {
        return false;
    }
    const Qt::KeyboardModifiers held = event.modifiers() & ~Qt::KeypadModifier;
    return held == Qt::ControlModifier || held == Qt::MetaModifier;
}

LockShortcut::LockShortcut(std::function<void()> lock, QObject* parent)
    : QObject(parent)
    , m_lock(std::move(lock))
{
    QCoreApplication::instance()->installEventFilter(this);
}

LockShortcut::~LockShortcut()
{
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeEventFilter(this);
    }
}

bool LockShortcut::eventFilter(QObject* watched, QEvent* event)
{
    // The shortcut override comes first and is taken, so no other shortcut claims the keys;
    // the press then locks and goes no further.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)
        && isLockShortcut(*static_cast<QKeyEvent*>(event))) {
        if (event->type() == QEvent::KeyPress && m_lock) {
            m_lock();
        }
        event->accept();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tarlex::shell
