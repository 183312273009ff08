#pragma once

// The one router of the application: a stack of pages over the location table. Going to a
// location replaces the stack (a child location keeps its parent underneath, so back returns
// to it); pushing adds a page on top whose result comes back to the pusher when it is popped.
// Every navigation passes the redirect first, and refresh() asks it again for the present
// location. Leaving guards may keep the user on a page.

#include "app_state/router/location.h"
#include "app_state/router/route_table.h"

#include <QObject>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tarlex::app_state {

struct RouterPage {
    Location location;
    // None: the location matches no entry (the not-found screen).
    std::optional<RouteMatch> match;
    // A value handed over with the navigation (e.g. the product ids of the label screen).
    QVariant extra;
    // Unique per page for the life of the router: a view keeps a page's screen by it.
    uint64_t key = 0;
    // Called once with the page's result when it is popped (an invalid QVariant when it is
    // removed without a result, e.g. by a go()).
    std::function<void(const QVariant&)> onResult;
    // The page lies over the pages beneath it, which stay as they were (the lock over the
    // page in use): see Router::coverByRedirect().
    bool cover = false;
};

class Router final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Router)

public:
    using Redirect = std::function<std::optional<Location>(const Location&)>;
    // Answers whether the page at `pattern` may be left now.
    using LeaveGuard = std::function<bool()>;
    // A navigation a leaving guard refused: a go() to a location, or a pop().
    struct LeaveAttempt {
        bool pop = false;
        Location location;
        QVariant extra;
    };

    // Without a redirect every location stays. The start location is shown at once.
    explicit Router(Redirect redirect = {}, const Location& start = Location(), QObject* parent = nullptr);
    ~Router() override;

    const Location& currentLocation() const;
    const RouterPage& currentPage() const;
    const std::vector<RouterPage>& stack() const { return m_stack; }

    // Replaces the stack with the location (and its parent pages); refused when a leaving
    // guard of the present page says no. Returns whether the navigation happened.
    bool go(const Location& location, const QVariant& extra = {});
    bool go(const QString& location) { return go(Location::parse(location)); }
    // Puts the location on top; `onResult` gets the value given to pop().
    bool push(const Location& location, std::function<void(const QVariant&)> onResult = {}, const QVariant& extra = {});
    // Never off a cover: only the redirect takes it away (the lock over a page is no page to go
    // back from).
    bool canPop() const { return m_stack.size() > 1 && !covered(); }
    // Removes the top page, handing `result` to its pusher; nothing when only one page is left.
    bool pop(const QVariant& result = {});
    // Back one page: the top page closes when there is one beneath it, else (a page opened by
    // a deep link, alone on the stack) the router goes to `fallback`.
    bool backOr(const Location& fallback);
    // Gives the present page a location of the same path (another query): the page stays, and
    // with it the screen a view keeps for it, so a screen can drop a parameter it has taken in
    // without being made again. The redirect is asked first; a location it sends to another
    // path, like one of another path, is refused.
    bool replaceQuery(const Location& location);
    // Runs the redirect again for the present location. Over a cover, a redirect back to the
    // page beneath takes the cover off and shows that page as it was; one to anywhere else
    // replaces the whole stack, the covered pages with it.
    void refresh();
    // Runs the redirect for the present location and puts its answer over the stack instead
    // of replacing the stack with it: the pages stay beneath, as they were, until refresh()
    // sends back to them. Leaving guards are not asked (the session decides). Nothing happens
    // when the redirect keeps the present location.
    void coverByRedirect();
    // Whether the top page is a cover with pages beneath it.
    bool covered() const;
    // The pages beneath the cover go, as a go() removes them; the cover stays the only page.
    void dropCovered();

    void setRedirect(Redirect redirect);
    void addLeaveGuard(const QString& pattern, LeaveGuard guard);
    // While the leaving guards are asked: the navigation they are asked about, so that a page
    // that asks the user first can carry it out once the user agrees.
    const std::optional<LeaveAttempt>& leaving() const { return m_leaving; }
    // Carries out an attempt as it was asked (the guards are asked again).
    bool retry(const LeaveAttempt& attempt);

Q_SIGNALS:
    // The stack changed (after every navigation, redirect or pop).
    void changed();
    void locationChanged(const tarlex::app_state::Location& location);

private:
    Location resolve(const Location& asked) const;
    bool mayLeaveTop(LeaveAttempt attempt);
    RouterPage makePage(const Location& location, const QVariant& extra);
    void replaceStack(std::vector<RouterPage> pages);
    void announce(const Location& before);

    Redirect m_redirect;
    std::vector<RouterPage> m_stack;
    std::vector<std::pair<QString, LeaveGuard>> m_guards;
    std::optional<LeaveAttempt> m_leaving;
    uint64_t m_nextKey = 1;
};

} // namespace tarlex::app_state
