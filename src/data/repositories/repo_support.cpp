/*
 * Shared helpers under the repositories: SQL text building, table watching, and the decision
 * whether a member may do something. A permission question runs through RepoContext, which first
 * settles who is acting from the session and then has checkAccess read that member's row. checkRun
 * keeps a passed check as a CheckedRun, and covers later compares against it without reading the
 * database.
 */
#include "data/repositories/repo_support.h"

#include "core/rbac/permissions.h"
#include "core/search_text.h"
#include "data/db/table_access.h"

#include <QStringList>

namespace tarlex {

StoreRow requireStore(AppDatabase& database)
{
    std::vector<StoreRow> rows = selectRows(database.db(), database.stores(), QStringLiteral("LIMIT 1"));
    if (rows.empty())
        throw StateError(QStringLiteral("Kein Laden eingerichtet."));
    return std::move(rows.front());
}

QString tableChangesSql(const TableSet& tables)
{
    // A TableSet is ordered, so the names come sorted; a comment cannot be closed early by a
    // table name, which is one of ours, but "*/" is kept out all the same.
    QStringList names;
    for (const QString& table : tables)
        names.append(QString(table).replace(QStringLiteral("*/"), QStringLiteral("* /")));
    return QStringLiteral("SELECT 1 /* ") + names.join(QLatin1Char(',')) + QStringLiteral(" */");
}

Watch<std::vector<ResultRow>> tableChanges(
    AppDatabase& database, const TableSet& tables, WatchListener<std::vector<ResultRow>> listener)
{
    Database& db = database.db();
    // The query keeps a reference to the database, which must therefore outlive the returned
    // watch.
    return std::make_unique<WatchedQuery<std::vector<ResultRow>>>(
        db, tables, [&db, sql = tableChangesSql(tables)] { return db.select(sql); }, std::move(listener));
}

QString sqlPlaceholders(std::size_t count)
{
    // Three values give "(?, ?, ?)", zero give "()", which SQLite accepts after IN as an empty
    // list.
    QString out = QStringLiteral("(");
    for (std::size_t i = 0; i < count; ++i)
        out += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
    return out + QLatin1Char(')');
}

std::optional<QString> blankToNull(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// No value means no filter: the search is missing or yields no tokens. Otherwise every token must
// occur somewhere in the column, which goes into the SQL as written, while the tokens are bound.
std::optional<SqlCondition> tokensMatch(const QString& column, const std::optional<QString>& search)
{
    if (!search)
        return std::nullopt;
    const std::vector<QString> tokens = searchTokens(*search);
    if (tokens.empty())
        return std::nullopt;
    SqlCondition condition;
    QStringList parts;
    for (const QString& token : tokens) {
        QString escaped = token;
        // The backslash goes first, or it would double the ones added for % and _. A token 5% is
        // bound as %5\%%.
        escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
        escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
        parts.append(column + QStringLiteral(" LIKE ? ESCAPE '\\'"));
        condition.args.emplace_back(QLatin1Char('%') + escaped + QLatin1Char('%'));
    }
    condition.sql = parts.join(QStringLiteral(" AND "));
    return condition;
}

std::optional<MemberRow> activeMember(AppDatabase& database, const QString& userId)
{
    std::vector<MemberRow> rows
        = selectRows(database.db(), database.members(), QStringLiteral("WHERE \"user_id\" = ? LIMIT 1"), { userId });
    if (rows.empty() || !rows.front().isActive)
        return std::nullopt;
    return std::move(rows.front());
}

// The role and active flag are read anew at each call, so a changed member row counts from the
// next check. The system actor passes without a row.
Access checkAccess(AppDatabase& database, const Actor& actor, const QString& permission)
{
    if (actor.isSystem())
        return Access::allowed;
    if (!actor.userId() || actor.userId()->isEmpty())
        return Access::noMember;
    const std::vector<MemberRow> rows = selectRows(
        database.db(), database.members(), QStringLiteral("WHERE \"user_id\" = ? LIMIT 1"), { *actor.userId() });
    if (rows.empty())
        return Access::unknownMember;
    if (!rows.front().isActive)
        return Access::inactiveMember;
    return can(rows.front().roleKey, permission) ? Access::allowed : Access::notPermitted;
}

// The outbox holds on to the session and clock chosen here, so both must be set before it. A clock
// or session passed in stays the caller's and must outlive the context.
RepoContext::RepoContext(AppDatabase& database, AppClock* clock, const SessionActor* session)
    : m_app(database)
    , m_ownClock(clock ? nullptr : std::make_unique<AppClock>())
    , m_clock(clock ? clock : m_ownClock.get())
    , m_ownSession(session ? nullptr : std::make_unique<SessionActor>())
    , m_session(session ? session : m_ownSession.get())
    , m_outbox(std::make_unique<OutboxDao>(m_app, *m_session, *m_clock))
{
}

// A named member counts only when it is the signed-in one. With "a" signed in and "b" named, the
// result has no user id, which checkAccess answers with noMember.
Actor RepoContext::acting(const std::optional<Actor>& named) const
{
    if (named && named->isSystem())
        return *named;
    const std::optional<QString>& signedIn = m_session->userId();
    if (named && named->userId() != signedIn)
        return Actor::member(std::nullopt);
    return Actor::member(signedIn);
}

Access RepoContext::access(const QString& permission, const std::optional<Actor>& named) const
{
    return checkAccess(m_app, acting(named), permission);
}

std::optional<CheckedRun> RepoContext::checkRun(const QString& permission, const std::optional<Actor>& named) const
{
    const Actor actor = acting(named);
    if (checkAccess(m_app, actor, permission) != Access::allowed)
        return std::nullopt;
    return CheckedRun(this, actor, permission);
}

// The actor is worked out again, so a run stops covering once another member signs in, unless it
// was made for the system actor and that is named again.
bool RepoContext::covers(const CheckedRun* run, const QString& permission, const std::optional<Actor>& named) const
{
    if (!run || run->m_context != this || run->m_permission != permission)
        return false;
    const Actor actor = acting(named);
    return actor.isSystem() == run->m_actor.isSystem() && actor.userId() == run->m_actor.userId();
}

QDateTime RepoContext::now() const
{
    return m_clock->now();
}

} // namespace tarlex
