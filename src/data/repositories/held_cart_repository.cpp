/*
 * Hands each call to a free function working on the database and adds only what those need: an id,
 * the time and the member. The two ways of parking differ in whom they trust for the member: one
 * checks a right and records who is signed in, the other checks nothing and records the caller's
 * id.
 */
#include "data/repositories/held_cart_repository.h"

#include "core/ids.h"

namespace tarlex {

// The owned clock and session are declared before the pointers to them, so they exist when the
// pointers are set. Objects passed in are not owned and must outlive the repository.
HeldCartRepository::HeldCartRepository(AppDatabase& database, AppClock* clock, const SessionActor* session)
    : m_app(database)
    , m_ownClock(clock ? nullptr : std::make_unique<AppClock>())
    , m_clock(clock ? clock : m_ownClock.get())
    , m_ownSession(session ? nullptr : std::make_unique<SessionActor>())
    , m_session(session ? session : m_ownSession.get())
{
}

QString HeldCartRepository::hold(
    const std::optional<QString>& label, const JsonMap& payload, const std::optional<QString>& /*userId*/)
{
    const Actor member = Actor::of(*m_session);
    // Checked before an id is made or a row written, so a refused cart leaves no trace.
    if (checkAccess(m_app, member, QStringLiteral("pos.checkout")) != Access::allowed)
        throw HeldCartException(kForbidden);
    const QDateTime now = m_clock->now();
    const QString id = newId(*m_clock);
    parkHeldCart(m_app.db(), id, label, member.userId(), payload, now);
    return id;
}

QString HeldCartRepository::holdRecovered(
    const std::optional<QString>& label, const JsonMap& payload, const std::optional<QString>& userId)
{
    const QDateTime now = m_clock->now();
    const QString id = newId(*m_clock);
    parkHeldCart(m_app.db(), id, label, userId, payload, now);
    return id;
}

HeldCartTake HeldCartRepository::take(const QString& id, const std::function<void(const JsonMap&)>& accept)
{
    return takeHeldCart(m_app.db(), id, accept);
}

int64_t HeldCartRepository::discard(const QString& id)
{
    return discardHeldCart(m_app.db(), id) ? 1 : 0;
}

Watch<std::vector<HeldCart>> HeldCartRepository::watchHeld(WatchListener<std::vector<HeldCart>> listener)
{
    return watchHeldCarts(m_app.db(), std::move(listener));
}

Watch<int64_t> HeldCartRepository::watchCount(WatchListener<int64_t> listener)
{
    return watchHeldCartCount(m_app.db(), std::move(listener));
}

} // namespace tarlex
