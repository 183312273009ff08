/*
 * Writes staff rows and, on request, queues them for the push. Each operation opens one
 * transaction that covers the row, its markers and the outbox entry, so a change cannot be stored
 * without being queued or queued without being stored. One clock reading per operation stamps both
 * the row and the outbox entry.
 */
#include "data/sync/member_writes.h"

#include "core/errors.h"
#include "data/db/kv_entry.h"
#include "data/db/table_access.h"
#include "data/sync/kv_keys.h"

namespace tarlex {

MemberWrites::MemberWrites(AppDatabase& database, OutboxDao& outbox, const Clock& clock)
    : m_app(database)
    , m_outbox(outbox)
    , m_clock(clock)
{
}

void MemberWrites::putMarker(const QString& key)
{
    writeKvEntry(m_app.db(), key, QStringLiteral("1"));
}

void MemberWrites::create(const NewMember& member)
{
    // Checked before the transaction opens, so a refused member leaves no trace.
    if (!member.pinHash && !member.withoutPin) {
        throw ArgumentError(QStringLiteral("pinHash"), QString(),
            QStringLiteral("Weder PIN noch \u201Eohne PIN\" f\u00FCr ") + member.userId);
    }
    m_app.db().transaction([&] {
        const QDateTime now = m_clock.now();
        MembersCompanion row
            = MembersCompanion::insert(member.userId, member.storeId, member.name.trimmed(), member.roleKey, now);
        // Choosing to work without a PIN wins over a supplied hash, which is then not stored.
        row.pinHash = member.withoutPin ? std::nullopt : member.pinHash;
        row.withoutPin = member.withoutPin;
        row.pinOnly = true;
        row.locale = member.locale;
        row.discountPolicy = std::optional<DiscountPolicy>(normalizeDiscountPolicy(member.discountPolicy));
        insert(m_app.db(), m_app.members(), row);
        // Leaves the lambda but not the transaction's work: the inserted member is kept, just
        // without markers or an outbox entry.
        if (!member.queueForPush)
            return;
        putMarker(KvKeys::memberNew(member.userId));
        if (member.pushPolicy)
            putMarker(KvKeys::memberPolicy(member.userId));
        m_outbox.markDirty(SyncKind::members, member.userId, now);
    });
}

void MemberWrites::setActive(const QString& userId, bool active, bool queueForPush)
{
    m_app.db().transaction([&] {
        const QDateTime now = m_clock.now();
        MembersCompanion change;
        change.isActive = active;
        change.updatedAt = now;
        // Zero changed rows means the id is unknown; throwing inside the transaction also prevents
        // the queuing below.
        if (update(m_app.db(), m_app.members(), change, QStringLiteral("user_id = ?"), { userId }) == 0)
            throw StateError(QStringLiteral("Unbekannter Mitarbeiter ") + userId);
        if (queueForPush)
            m_outbox.markDirty(SyncKind::members, userId, now);
    });
}

void MemberWrites::setDiscountPolicy(const QString& userId, const DiscountPolicy& policy, bool queueForPush)
{
    m_app.db().transaction([&] {
        const QDateTime now = m_clock.now();
        MembersCompanion change;
        change.discountPolicy = std::optional<DiscountPolicy>(normalizeDiscountPolicy(policy));
        change.updatedAt = now;
        if (update(m_app.db(), m_app.members(), change, QStringLiteral("user_id = ?"), { userId }) == 0)
            throw StateError(QStringLiteral("Unbekannter Mitarbeiter ") + userId);
        if (queueForPush) {
            // Switching a member on or off sets no such marker; a policy change does.
            putMarker(KvKeys::memberPolicy(userId));
            m_outbox.markDirty(SyncKind::members, userId, now);
        }
    });
}

} // namespace tarlex
