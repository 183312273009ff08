#pragma once

// The lock over the page in use. Locking covers the page: it stays as it was, typed input and
// open sheets included, out of reach behind the lock screen, and the member who locked gets it
// back with their PIN. Another member who unlocks gets the page built anew, and is told when the
// page of the one before held unsaved input that is now gone. Unsaved input that a lock covers
// or that is open when the program ends is noted in the store, so that the next start says what
// it did not keep.

#include <QPointer>
#include <QString>

#include <optional>
#include <vector>

class QWidget;

namespace tarlex::state {
class ProviderContainer;
}
namespace tarlex::app_state {
struct AppSession;
class Router;
class RouterView;
} // namespace tarlex::app_state

namespace tarlex::host {

// The key of the store under which the names of the input not kept over an end are noted.
inline constexpr char kInputUnderLockKey[] = "lock.inputUnderCover";

class LockCover final {
public:
    LockCover(
        state::ProviderContainer& container, app_state::Router& router, app_state::RouterView& view, QWidget& window);

    // The session went from `previous` to `next`: covers, gives back or drops the page, and has
    // the router follow the session.
    void sessionChanged(const app_state::AppSession* previous, const app_state::AppSession& next);
    // The program ends: unsaved input on the page in use (or under the cover) is noted.
    void programEnds();

private:
    void note(const std::vector<QString>& names);
    // The input a program that ended left unsaved, said once, after the first unlock.
    void tellWhatTheLastEndLost();
    void tell(const QString& text);

    state::ProviderContainer& m_container;
    app_state::Router& m_router;
    app_state::RouterView& m_view;
    QPointer<QWidget> m_window;
    // The member the covered page is kept for.
    std::optional<QString> m_coveredFor;
    bool m_noted = false;
    bool m_toldLastEnd = false;
};

} // namespace tarlex::host
