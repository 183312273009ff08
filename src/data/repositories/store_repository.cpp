/*
 * Reads and writes the store row, terminals and staff members, and decides who may make each
 * write. Settings and terminal writes pass requireStoreRight first, while member and PIN writes
 * compare the actor's role with the target's through the staff rules. Those member and PIN checks
 * run in the same transaction as the write, so the row judged is the row changed. Settings saved
 * in cloud mode and PIN writes also leave a sync mark on the context.
 */
#include "data/repositories/store_repository.h"

#include "core/rbac/staff_rules.h"
#include "data/db/kv_entry.h"
#include "data/db/table_access.h"
#include "data/sync/kv_keys.h"
#include "data/sync/store_fields.h"

namespace tarlex {

namespace {

// The SQL texts in this file spell 'OWNER' out themselves, so a change here has to be made there
// too.
const QString kOwnerRole = QStringLiteral("OWNER");
const QString kSettingsRight = QStringLiteral("store.settings.write");

// Owners first, then managers, then the rest, each by name: the staff list's order.
const QString kMemberOrder = QStringLiteral(
    "ORDER BY CASE \"role_key\" WHEN 'OWNER' THEN 0 WHEN 'MANAGER' THEN 1 ELSE 2 END, \"name\", \"user_id\"");

} // namespace

StoreRepository::StoreRepository(AppDatabase& database, AppClock* clock, const SessionActor* session)
    : m_ctx(database, clock, session)
    , m_app(database)
{
}

std::optional<StoreRow> StoreRepository::currentStore()
{
    return currentStoreOf(m_app);
}

Watch<std::optional<StoreRow>> StoreRepository::watchStore(WatchListener<std::optional<StoreRow>> listener)
{
    // The query calls back into this repository through the captured pointer, so the repository
    // must outlive the returned watch.
    return std::make_unique<WatchedQuery<std::optional<StoreRow>>>(
        m_app.db(), TableSet { m_app.stores().tableName() }, [this] { return currentStore(); }, std::move(listener));
}

void StoreRepository::upsertStore(const StoresCompanion& store, const std::optional<Actor>& actingFor)
{
    requireStoreRight(m_ctx, kSettingsRight, actingFor);
    insert(m_app.db(), m_app.stores(), store, InsertMode::insertOrUpdate);
}

QStringList StoreRepository::updateStoreSettings(
    const StoresCompanion& patch, bool cloud, const std::optional<Actor>& actingFor)
{
    requireStoreRight(m_ctx, kSettingsRight, actingFor);
    Database& db = m_app.db();
    // Reading, comparing, writing and marking share one transaction, so the names remembered for
    // the push match the row that was written.
    return db.transaction([&] {
        const std::optional<StoreRow> store = currentStore();
        if (!store)
            throw StateError(QStringLiteral("Kein Laden eingerichtet."));
        // The patch is laid over the stored row and the two are compared, so a field set to the
        // value it already has does not count as changed. When no tracked field differs, nothing
        // is written, not even the timestamp or other columns of the patch.
        const QStringList changed = changedStoreFields(*store, store->copyWith(patch));
        if (changed.isEmpty())
            return changed;
        const QDateTime now = m_ctx.now();
        StoresCompanion write = patch;
        // The id is taken out of the patch so that a settings write cannot rename the row it
        // updates.
        write.id = Value<QString>::absent();
        write.updatedAt = now;
        update(db, m_app.stores(), write, QStringLiteral("\"id\" = ?"), { store->id });
        if (cloud) {
            const QString key = KvKeys::storeFields(store->id);
            // Stays none when no entry exists yet for this store; the key is looked up with LIMIT
            // 1, so the loop runs once at most.
            std::optional<QString> stored;
            for (const KvRow& row :
                selectRows(db, m_app.kvEntries(), QStringLiteral("WHERE \"key\" = ? LIMIT 1"), { key }))
                stored = row.value;
            // Names from earlier saves are kept and the new ones added without duplicates. If the
            // entry holds B and this save changes A and B, the result names A and B once each.
            QStringList names = decodeStoreFields(stored);
            for (const QString& name : changed) {
                if (!names.contains(name))
                    names.append(name);
            }
            // Kept in the fixed order of the settings whatever order they changed in.
            QStringList ordered;
            // Walking the fixed list also drops any remembered name that the list does not
            // contain.
            for (const QString& field : storePushFields()) {
                if (names.contains(field))
                    ordered.append(field);
            }
            writeKvEntry(db, key, encodeStoreFields(ordered));
            m_ctx.mark(SyncKind::store, store->id, now);
        }
        return changed;
    });
}

std::vector<TerminalRow> StoreRepository::terminals()
{
    // The id breaks ties, so terminals of the same name keep a stable order.
    return selectRows(m_app.db(), m_app.terminals(), QStringLiteral("ORDER BY \"name\", \"id\""));
}

void StoreRepository::upsertTerminal(const TerminalsCompanion& terminal, const std::optional<Actor>& actingFor)
{
    requireStoreRight(m_ctx, QStringLiteral("device.manage"), actingFor);
    insert(m_app.db(), m_app.terminals(), terminal, InsertMode::insertOrUpdate);
}

std::vector<MemberRow> StoreRepository::members(bool activeOnly)
{
    // The blank at the end of the WHERE text separates it from the ORDER BY that is appended.
    return selectRows(m_app.db(), m_app.members(),
        activeOnly ? QStringLiteral("WHERE \"is_active\" = 1 ") + kMemberOrder : kMemberOrder);
}

Watch<std::vector<MemberRow>> StoreRepository::watchMembers(
    WatchListener<std::vector<MemberRow>> listener, bool activeOnly)
{
    return std::make_unique<WatchedQuery<std::vector<MemberRow>>>(
        m_app.db(), TableSet { m_app.members().tableName() }, [this, activeOnly] { return members(activeOnly); },
        std::move(listener));
}

std::optional<MemberRow> StoreRepository::member(const QString& userId)
{
    std::vector<MemberRow> rows
        = selectRows(m_app.db(), m_app.members(), QStringLiteral("WHERE \"user_id\" = ? LIMIT 1"), { userId });
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

// An empty user id counts as nobody signed in, just like a missing one.
std::optional<MemberRow> StoreRepository::actingMember() const
{
    const std::optional<QString>& userId = m_ctx.session().userId();
    if (!userId || userId->isEmpty())
        return std::nullopt;
    return activeMember(m_app, *userId);
}

// Throws unless the write is permitted, and writes nothing itself. The order matters: the owner
// rule comes first and binds the system actor too, then the system actor is let through, and only
// then is a staff member looked up and ranked.
void StoreRepository::checkMemberWrite(const MembersCompanion& member, const std::optional<Actor>& actingFor)
{
    if (!member.userId.present())
        throw ArgumentError(QStringLiteral("userId"), QString(), QStringLiteral("fehlt"));
    const std::optional<MemberRow> stored = this->member(member.userId.value());
    // A patch without a role keeps the stored one: changing only the name of a MANAGER is judged
    // as MANAGER to MANAGER. With neither a patch role nor a stored row the role is empty.
    const QString newRole = member.roleKey.present() ? member.roleKey.value() : stored ? stored->roleKey : QString();
    // Owners come only from the store's setup: nobody is made one here.
    const bool ownerRow = stored && stored->roleKey == kOwnerRole;
    // An existing owner row may be written again as OWNER; making a new row or another member
    // OWNER is refused.
    if (newRole == kOwnerRole && !ownerRow)
        throw MemberException(kForbidden);
    if (actingFor && actingFor->isSystem()) {
        // The system actor has no rank to compare, so owner rows are closed to it whatever the
        // patch changes.
        if (ownerRow)
            throw MemberException(kForbidden);
        return;
    }
    // A named member other than the one signed in acts as nobody.
    std::optional<MemberRow> actor;
    if (!actingFor)
        actor = actingMember();
    else if (const std::optional<QString> acting = m_ctx.acting(actingFor).userId())
        actor = activeMember(m_app, *acting);
    if (!actor)
        throw MemberException(kForbidden);
    // An edit is judged by both the stored and the new role, so the actor's rank is weighed
    // against what the member was as well as what it becomes.
    const bool allowed = stored ? canEditMember(actor->userId, actor->roleKey, stored->userId, stored->roleKey, newRole)
                                : canCreateMember(actor->roleKey, newRole);
    if (!allowed)
        throw MemberException(kForbidden);
    // Switching a member on or off follows the deactivation rule: never oneself.
    if (stored && member.isActive.present() && member.isActive.value() != stored->isActive
        && actor->userId == stored->userId)
        throw MemberException(kForbidden);
}

// Checks no rights: callers do that first, inside their own transaction. Any updatedAt in the
// companion is replaced by the present time.
void StoreRepository::writeMember(const MembersCompanion& member)
{
    MembersCompanion row = member;
    row.updatedAt = m_ctx.now();
    insert(m_app.db(), m_app.members(), row, InsertMode::insertOrUpdate);
}

void StoreRepository::upsertMember(const MembersCompanion& member, const std::optional<Actor>& actingFor)
{
    m_app.db().transaction([&] {
        checkMemberWrite(member, actingFor);
        writeMember(member);
    });
}

// Bypasses checkMemberWrite, which would refuse a new owner, and so carries its own conditions: an
// id, the role OWNER given explicitly, and no other active owner. An inactive owner does not block
// the setup, and the same user id may be written again.
void StoreRepository::upsertOwnerAtSetup(const MembersCompanion& owner)
{
    if (!owner.userId.present() || !owner.roleKey.present() || owner.roleKey.value() != kOwnerRole)
        throw ArgumentError(QStringLiteral("roleKey"), owner.roleKey.present() ? owner.roleKey.value() : QString(),
            QStringLiteral("muss OWNER sein"));
    m_app.db().transaction([&] {
        // A second owner is refused: the setup writes the one owner of a new store (or the
        // same one again when the setup is repeated).
        if (!selectRows(m_app.db(), m_app.members(),
                QStringLiteral("WHERE \"role_key\" = 'OWNER' AND \"is_active\" = 1 AND \"user_id\" <> ? LIMIT 1"),
                { owner.userId.value() })
                 .empty())
            throw MemberException(kForbidden);
        writeMember(owner);
    });
}

// A signed-in member is judged by the staff rule alone; the onboarding owner is consulted only
// when there is no active acting member. An unknown target throws StateError before any right is
// looked at.
void StoreRepository::checkPinWrite(const QString& userId)
{
    const std::optional<MemberRow> target = member(userId);
    if (!target)
        throw StateError(QStringLiteral("Unbekannter Mitarbeiter ") + userId);
    const std::optional<MemberRow> actor = actingMember();
    if (actor) {
        if (!canSetPinFor(actor->userId, actor->roleKey, target->isActive, target->userId, target->roleKey))
            throw MemberException(kForbidden);
        return;
    }
    // Nobody is signed in while the setup gives the new owner a PIN; that owner alone.
    const std::optional<QString>& settingUp = m_ctx.session().onboardingOwner();
    // The owner being set up must be the very user whose PIN is written, and that member row must
    // already exist and be active.
    if (!settingUp || *settingUp != userId || !target->isActive)
        throw MemberException(kForbidden);
}

// The shared path of the three public PIN writes. Hash and withoutPin flag change in one update,
// so a member never keeps an old hash beside a newly set flag.
void StoreRepository::writePin(const QString& userId, const std::optional<QString>& pinHash, bool withoutPin,
    const std::optional<QDateTime>& stamp)
{
    m_app.db().transaction([&] {
        checkPinWrite(userId);
        const QDateTime now = m_ctx.now();
        MembersCompanion change;
        change.pinHash = pinHash;
        change.withoutPin = withoutPin;
        // The stamp replaces only the row's updatedAt; the sync mark below still carries the
        // present time. With a stamp of 0 ms the row reads 1970-01-01 UTC while the mark says now.
        change.updatedAt = stamp.value_or(now);
        if (update(m_app.db(), m_app.members(), change, QStringLiteral("\"user_id\" = ?"), { userId }) == 0)
            throw StateError(QStringLiteral("Unbekannter Mitarbeiter ") + userId);
        m_ctx.mark(SyncKind::memberPins, userId, now);
    });
}

void StoreRepository::setMemberPin(const QString& userId, const QString& pinHash)
{
    writePin(userId, pinHash, false, std::nullopt);
}

void StoreRepository::setMemberWithoutPin(const QString& userId)
{
    writePin(userId, std::nullopt, true, std::nullopt);
}

void StoreRepository::skipPinAtSetup(const QString& userId)
{
    writePin(userId, std::nullopt, true, QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
}

} // namespace tarlex
