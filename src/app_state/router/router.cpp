/*
 * Keeps the pages in a vector whose back is the page shown, and follows each change to it with
 * announce(). Asked locations go through resolve(), and makePage() matches the outcome and gives
 * the page its key. go() asks the leaving guards and hands a new vector to replaceStack(), while
 * push(), pop() and the covers work on the back in place. The stack holds at least one page from
 * construction on, which currentLocation() and currentPage() rely on.
 */
#include "app_state/router/router.h"

#include <utility>

namespace tarlex::app_state {

namespace {

// More redirects in a row than the rules ever chain; beyond it the last answer is taken.
constexpr int kMaxRedirects = 8;

} // namespace

Router::Router(Redirect redirect, const Location& start, QObject* parent)
    : QObject(parent)
    , m_redirect(std::move(redirect))
{
    // The stack is filled directly, since replaceStack() begins by reading currentLocation(),
    // which needs a page. The start page gets no parents beneath it.
    const Location target = resolve(start);
    std::vector<RouterPage> pages;
    pages.push_back(makePage(target, {}));
    m_stack = std::move(pages);
}

Router::~Router() = default;

const Location& Router::currentLocation() const
{
    return m_stack.back().location;
}

const RouterPage& Router::currentPage() const
{
    return m_stack.back();
}

Location Router::resolve(const Location& asked) const
{
    Location location = asked;
    if (!m_redirect)
        return location;
    // Stops at the first location the redirect keeps: with A sent to B and B kept, the second step
    // ends on B. If A and B send to each other, the eighth step ends on A.
    for (int step = 0; step < kMaxRedirects; ++step) {
        const std::optional<Location> next = m_redirect(location);
        if (!next || *next == location)
            break;
        location = *next;
    }
    return location;
}

bool Router::mayLeaveTop(LeaveAttempt attempt)
{
    const RouterPage& top = m_stack.back();
    if (!top.match)
        return true;
    // A guard may itself start a navigation that asks guards, so the outer attempt is put back
    // afterwards rather than cleared.
    const std::optional<LeaveAttempt> outer = std::exchange(m_leaving, std::move(attempt));
    bool may = true;
    for (const auto& [pattern, guard] : m_guards) {
        if (pattern == top.match->entry->pattern && guard && !guard()) {
            may = false;
            break;
        }
    }
    m_leaving = outer;
    return may;
}

bool Router::retry(const LeaveAttempt& attempt)
{
    return attempt.pop ? pop() : go(attempt.location, attempt.extra);
}

RouterPage Router::makePage(const Location& location, const QVariant& extra)
{
    RouterPage page;
    page.location = location;
    page.match = matchLocation(location);
    page.extra = extra;
    // Keys start at 1, so the 0 a view holds before its first page matches none.
    page.key = m_nextKey++;
    return page;
}

void Router::replaceStack(std::vector<RouterPage> pages)
{
    // A copy, because currentLocation() refers into the stack that is moved away next.
    const Location before = currentLocation();
    std::vector<RouterPage> removed = std::move(m_stack);
    m_stack = std::move(pages);
    announce(before);
    // Runs after the new stack is in place and over a local vector, so a callback may navigate
    // without disturbing this loop.
    for (RouterPage& page : removed) {
        if (page.onResult)
            page.onResult(QVariant());
    }
}

void Router::announce(const Location& before)
{
    Q_EMIT changed();
    if (before != currentLocation())
        Q_EMIT locationChanged(currentLocation());
}

bool Router::go(const Location& location, const QVariant& extra)
{
    if (!mayLeaveTop({ false, location, extra }))
        return false;
    const Location target = resolve(location);
    std::vector<RouterPage> pages;
    // A child location keeps its parents underneath, so that back returns to them.
    RouterPage top = makePage(target, extra);
    std::vector<Location> parents;
    if (top.match) {
        RouteMatch current = *top.match;
        // Walks upwards and inserts at the front: if C has parent B and B has parent A, the stack
        // becomes A, B, C. At most four parents are added.
        for (int depth = 0; depth < 4; ++depth) {
            const std::optional<Location> parent = parentLocation(current);
            if (!parent)
                break;
            const std::optional<RouteMatch> parentMatch = matchLocation(*parent);
            if (!parentMatch)
                break;
            parents.insert(parents.begin(), *parent);
            current = *parentMatch;
        }
    }
    for (const Location& parent : parents)
        pages.push_back(makePage(parent, {}));
    pages.push_back(std::move(top));
    replaceStack(std::move(pages));
    return true;
}

bool Router::replaceQuery(const Location& location)
{
    if (m_stack.empty())
        return false;
    const Location target = resolve(location);
    if (target.path() != currentLocation().path())
        return false;
    const Location before = currentLocation();
    // Key, extra, onResult and cover stay untouched; the unchanged key lets the view keep its
    // screen.
    RouterPage& top = m_stack.back();
    top.location = target;
    top.match = matchLocation(target);
    announce(before);
    return true;
}

bool Router::push(const Location& location, std::function<void(const QVariant&)> onResult, const QVariant& extra)
{
    const Location target = resolve(location);
    if (target != location) {
        // The redirect sent the push elsewhere (a lock, a refused page): that is a new stack.
        if (onResult)
            onResult(QVariant());
        return go(target, extra);
    }
    const Location before = currentLocation();
    RouterPage page = makePage(target, extra);
    page.onResult = std::move(onResult);
    m_stack.push_back(std::move(page));
    announce(before);
    return true;
}

bool Router::pop(const QVariant& result)
{
    if (!canPop() || !mayLeaveTop({ true, Location(), QVariant() }))
        return false;
    const Location before = currentLocation();
    // Moved out first, so its callback outlives the removal and runs once the page beneath is
    // current.
    RouterPage top = std::move(m_stack.back());
    m_stack.pop_back();
    announce(before);
    if (top.onResult)
        top.onResult(result);
    return true;
}

bool Router::backOr(const Location& fallback)
{
    // A pop refused by a guard returns false and does not fall through to the fallback.
    if (canPop())
        return pop();
    return go(fallback);
}

void Router::refresh()
{
    const Location target = resolve(currentLocation());
    if (target == currentLocation())
        return;
    if (covered() && m_stack[m_stack.size() - 2].location == target) {
        // The cover goes and the page beneath is the one shown, with its screen as it was.
        const Location before = currentLocation();
        m_stack.pop_back();
        announce(before);
        return;
    }
    // The session decides here (a lock, a sign-out): leaving guards are not asked.
    const std::vector<std::pair<QString, LeaveGuard>> guards = std::move(m_guards);
    m_guards.clear();
    go(target);
    m_guards = guards;
}

void Router::coverByRedirect()
{
    const Location target = resolve(currentLocation());
    if (target == currentLocation())
        return;
    const Location before = currentLocation();
    RouterPage page = makePage(target, {});
    page.cover = true;
    m_stack.push_back(std::move(page));
    announce(before);
}

bool Router::covered() const
{
    // A cover left alone by dropCovered() keeps its flag but no longer counts as covering.
    return m_stack.size() > 1 && m_stack.back().cover;
}

void Router::dropCovered()
{
    if (!covered())
        return;
    std::vector<RouterPage> pages;
    pages.push_back(std::move(m_stack.back()));
    // covered() ensures a page remains after this, as replaceStack() requires.
    m_stack.pop_back();
    replaceStack(std::move(pages));
}

void Router::setRedirect(Redirect redirect)
{
    m_redirect = std::move(redirect);
}

void Router::addLeaveGuard(const QString& pattern, LeaveGuard guard)
{
    // Guards with the same pattern are asked in the order added, until one refuses.
    m_guards.emplace_back(pattern, std::move(guard));
}

} // namespace tarlex::app_state
