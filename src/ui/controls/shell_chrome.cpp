/*
 * Counts the visible screens that take over the shell's chrome and lets them find it by walking up
 * their parents. A ShellChromeClaim watches its screen's events, defers to the next event-loop
 * turn, then compares the counter it should hold with the one it holds. The counter emits changed
 * only when it leaves or returns to zero. The claim keeps its counter in a QPointer, so either may
 * go first.
 */
#include "ui/controls/shell_chrome.h"

#include <QEvent>
#include <QTimer>
#include <QVariant>

namespace tarlex::ui {

namespace {

constexpr char kShellAction[] = "tarlexShellAction";

} // namespace

void markShellAction(QWidget& action)
{
    action.setProperty(kShellAction, true);
}

bool isShellAction(const QWidget& widget)
{
    // A control inside a marked action counts too. The walk ends before the window, so a mark on
    // the window itself has no effect.
    for (const QWidget* up = &widget; up != nullptr && !up->isWindow(); up = up->parentWidget()) {
        if (up->property(kShellAction).toBool()) {
            return true;
        }
    }
    return false;
}

ShellChromeClaims::ShellChromeClaims(QObject* parent)
    : QObject(parent)
{
}

void ShellChromeClaims::claim()
{
    if (m_disposed) {
        return;
    }
    if (++m_count == 1) {
        Q_EMIT changed();
    }
}

void ShellChromeClaims::release()
{
    // A release at zero is ignored, so the count cannot go negative and swallow a later claim.
    if (m_disposed || m_count == 0) {
        return;
    }
    if (--m_count == 0) {
        Q_EMIT changed();
    }
}

void ShellChromeClaims::dispose()
{
    m_disposed = true;
    // Drops all listeners of changed, whoever connected them.
    disconnect(this, &ShellChromeClaims::changed, nullptr, nullptr);
}

ShellChrome::ShellChrome(QWidget& body, ShellChromeClaims* claims)
    : QObject(&body)
    , m_claims(claims)
{
    setObjectName(QStringLiteral("shell-chrome"));
}

void ShellChrome::setTitle(std::optional<QString> title)
{
    if (title != m_title) {
        m_title = std::move(title);
        Q_EMIT changed();
    }
}

void ShellChrome::setActions(std::vector<ChromeAction> actions)
{
    // Actions are callbacks and cannot be compared: a new list always counts as a change.
    m_actions = std::move(actions);
    Q_EMIT changed();
}

ShellChrome* ShellChrome::maybeOf(const QWidget* context)
{
    for (const QWidget* w = context; w != nullptr; w = w->parentWidget()) {
        // Only direct children are searched, so the nearest ancestor with a chrome wins and one in
        // a neighbouring branch is not found.
        if (auto* chrome = w->findChild<ShellChrome*>(QString(), Qt::FindDirectChildrenOnly)) {
            return chrome;
        }
    }
    return nullptr;
}

ShellChromeClaims* ShellChrome::claimsOf(const QWidget* context)
{
    const ShellChrome* chrome = maybeOf(context);
    return chrome != nullptr ? chrome->claims() : nullptr;
}

ShellChromeClaim::ShellChromeClaim(QWidget& screen)
    : QObject(&screen)
    , m_screen(&screen)
{
    screen.installEventFilter(this);
    schedule();
}

ShellChromeClaim::~ShellChromeClaim()
{
    // Released after the present turn, as a page being torn down releases after its pop.
    if (QPointer<ShellChromeClaims> held = m_held) {
        // The claim is gone when this runs, so the lambda holds the counter; with the counter as
        // context, the call is dropped if that goes too.
        QTimer::singleShot(0, held.data(), [held] {
            if (held != nullptr) {
                held->release();
            }
        });
    }
}

bool ShellChromeClaim::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_screen) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        // A new parent may lie under another shell, with another counter.
        case QEvent::ParentChange:
            schedule();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void ShellChromeClaim::schedule()
{
    // Several events in one turn share one update, so a hide followed by a show leaves the claim
    // as it was.
    if (m_pending) {
        return;
    }
    m_pending = true;
    QTimer::singleShot(0, this, [this] { update(); });
}

void ShellChromeClaim::update()
{
    m_pending = false;
    if (m_screen == nullptr) {
        return;
    }
    ShellChromeClaims* counter = ShellChrome::claimsOf(m_screen);
    ShellChromeClaims* target = counter != nullptr && m_screen->isVisible() ? counter : nullptr;
    // An unchanged target ends here, so a screen adds at most one to a counter however often it is
    // updated.
    if (target == m_held) {
        return;
    }
    // The old counter is released before the new one is claimed, so a screen moved between shells
    // does not count in both.
    if (m_held != nullptr) {
        m_held->release();
    }
    m_held = target;
    if (m_held != nullptr) {
        m_held->claim();
    }
}

} // namespace tarlex::ui
