#pragma once

// What every repository shares: the store of the database, change signals for reads combined
// in code, slices of id lists for IN conditions, blank texts, search conditions, the acting
// member and the access check of guarded writes, and the context a repository writes through.
//
// A repository write checks what needs no database first, then runs in one transaction
// (joining the caller's) that reads and validates before it writes, stamps every row and mark
// with one reading of the clock, and marks each changed syncable entity in the outbox after
// its rows. Device-local tables (kv, held carts) are never marked.

#include "core/errors.h"
#include "core/time/app_clock.h"
#include "data/db/app_database.h"
#include "data/db/generated/store_tables.g.h"
#include "data/db/watched_query.h"
#include "data/sync/outbox_dao.h"
#include "data/sync/session_actor.h"

#include <QDateTime>
#include <QString>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace tarlex {

// The store of every operation: the first `stores` row. None: StateError "Kein Laden
// eingerichtet.".
StoreRow requireStore(AppDatabase& database);

// A change signal: emits once at once and again after every committed change of any of the
// tables. The rows carry no data; combined reads recompute in code when it fires.
Watch<std::vector<ResultRow>> tableChanges(
    AppDatabase& database, const TableSet& tables, WatchListener<std::vector<ResultRow>> listener);
// The statement behind it: the same for the same set.
QString tableChangesSql(const TableSet& tables);

inline constexpr std::size_t kChunkSize = 500;

// Consecutive slices of at most `size` values in order; an empty list gives none.
template <class T> std::vector<std::vector<T>> chunked(const std::vector<T>& values, std::size_t size = kChunkSize)
{
    std::vector<std::vector<T>> slices;
    for (std::size_t start = 0; start < values.size(); start += size) {
        const std::size_t end = std::min(values.size(), start + size);
        slices.emplace_back(
            values.begin() + static_cast<std::ptrdiff_t>(start), values.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return slices;
}

// "(?, ?, ?)" for an IN list of `count` values.
QString sqlPlaceholders(std::size_t count);

// Trimmed at both ends; none for none or for a text that is blank.
std::optional<QString> blankToNull(const std::optional<QString>& text);

// A piece of WHERE clause: constant SQL with ? parameters, and their values in order.
struct SqlCondition {
    QString sql;
    std::vector<SqlValue> args;
};

// Every search token must occur in `column` (a constant column name of a normalised search
// column), in any order, matched literally; none when the search has no tokens.
std::optional<SqlCondition> tokensMatch(const QString& column, const std::optional<QString>& search);

class Actor;

// The right to write as the system. Only the program's own set-up paths make one (the
// onboarding, the offline store set-up, the device registration; the sync writes its pulled
// records below the repositories), through SetupAuthority (data/repositories/setup_authority.h,
// a header the layer check lets only those paths include), so no screen can hand a repository
// the system actor.
class SystemGrant final {
private:
    SystemGrant() = default;
    friend class SetupAuthority;
};

// Who a guarded write is made for: a member, or the system itself, which has to show its grant.
// Nobody signed in is neither and is refused. A member named by a caller is only ever the
// member signed in: a repository refuses any other (RepoContext::acting).
class Actor {
public:
    static Actor system(const SystemGrant&) { return Actor(true, std::nullopt); }
    static Actor member(std::optional<QString> userId) { return Actor(false, std::move(userId)); }
    static Actor of(const SessionActor& session) { return member(session.userId()); }

    bool isSystem() const { return m_system; }
    // The member's id; none for the system and for nobody.
    const std::optional<QString>& userId() const { return m_userId; }

private:
    Actor(bool system, std::optional<QString> userId)
        : m_system(system)
        , m_userId(std::move(userId))
    {
    }
    bool m_system;
    std::optional<QString> m_userId;
};

// The outcome of an access check; only `allowed` lets the write go on.
enum class Access { allowed, noMember, unknownMember, inactiveMember, notPermitted };

// The rule of the route access, run again where the write happens: the member must exist,
// be active and hold the permission through its role. The system is always allowed.
Access checkAccess(AppDatabase& database, const Actor& actor, const QString& permission);
// The member row of an active member, or none.
std::optional<MemberRow> activeMember(AppDatabase& database, const QString& userId);

// A business refusal of a repository: one code of a closed list; the text is the class name
// followed by the code in parentheses ("ShiftException(forbidden)").
class RepositoryException : public TarlexError {
public:
    RepositoryException(const QString& className, QString code)
        : TarlexError(className + QLatin1Char('(') + code + QLatin1Char(')'))
        , m_code(std::move(code))
    {
    }
    const QString& code() const noexcept { return m_code; }

private:
    QString m_code;
};

inline const QString kForbidden = QStringLiteral("forbidden");

class RepoContext;

// An access check made once for a run of writes that all need the same right of the same
// member (the rows of an import): a write handed the run skips its own reading of the member
// while the member it was made for is still the one the write acts as. Only a repository's
// context makes one, after the check allowed it.
class CheckedRun final {
public:
    const Actor& actor() const { return m_actor; }

private:
    friend class RepoContext;
    CheckedRun(const RepoContext* context, Actor actor, QString permission)
        : m_context(context)
        , m_actor(std::move(actor))
        , m_permission(std::move(permission))
    {
    }
    const RepoContext* m_context;
    Actor m_actor;
    QString m_permission;
};

// The objects a repository works with: the database, the clock (its own default one when
// none is given), the session's acting member (nobody when none is given) and the outbox
// marking for that member. What is handed in must outlive the context.
class RepoContext {
public:
    explicit RepoContext(AppDatabase& database, AppClock* clock = nullptr, const SessionActor* session = nullptr);
    RepoContext(const RepoContext&) = delete;
    RepoContext& operator=(const RepoContext&) = delete;

    AppDatabase& app() const { return m_app; }
    Database& db() const { return m_app.db(); }
    AppClock& clock() const { return *m_clock; }
    const SessionActor& session() const { return *m_session; }
    Actor sessionActor() const { return Actor::of(*m_session); }
    // Who a write acts as: the member signed in, whatever the caller names. The system's own
    // actor (made only with a SystemGrant) stays the system; a member other than the one
    // signed in becomes nobody, so that the write is refused.
    Actor acting(const std::optional<Actor>& named = std::nullopt) const;
    // The access check of a write made for `named` (the signed-in member when none).
    Access access(const QString& permission, const std::optional<Actor>& named = std::nullopt) const;
    // The check of `access`, made once for a run of writes; none when it is refused.
    std::optional<CheckedRun> checkRun(
        const QString& permission, const std::optional<Actor>& named = std::nullopt) const;
    // Whether `run` was made by this context for `permission` and the member a write for
    // `named` acts as now; a run of another repository, right or member counts for nothing.
    bool covers(const CheckedRun* run, const QString& permission, const std::optional<Actor>& named) const;
    OutboxDao& outbox() const { return *m_outbox; }

    // The corrected time, read once per write operation and used for all its rows and marks.
    QDateTime now() const;
    // Marks a changed syncable entity, inside the write's transaction and after its rows.
    void mark(SyncKind kind, const QString& entityId, const QDateTime& at) const
    {
        m_outbox->markDirty(kind, entityId, at);
    }

private:
    AppDatabase& m_app;
    std::unique_ptr<AppClock> m_ownClock;
    AppClock* m_clock;
    std::unique_ptr<SessionActor> m_ownSession;
    const SessionActor* m_session;
    std::unique_ptr<OutboxDao> m_outbox;
};

} // namespace tarlex
