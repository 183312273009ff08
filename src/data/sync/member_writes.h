#pragma once

// Writes of the store's staff (table members): creating a member, switching one on or off
// and storing a discount policy, each in one transaction and, when asked, queued for the
// push together with the markers that tell the packager what the member record must carry.
// PIN changes of existing members travel as "memberPins" through the store repository.

#include "core/sale/discount_policy.h"
#include "core/time/clock.h"
#include "data/db/app_database.h"
#include "data/sync/outbox_dao.h"

#include <optional>

namespace tarlex {

struct NewMember {
    QString userId;
    QString storeId;
    QString name; // stored without surrounding white space
    QString roleKey;
    std::optional<QString> pinHash; // ignored when the member works without a PIN
    bool withoutPin = false;
    QString locale;
    DiscountPolicy discountPolicy;
    bool queueForPush = false;
    bool pushPolicy = false; // only with queueForPush
};

class MemberWrites {
public:
    // All three must outlive the writer.
    MemberWrites(AppDatabase& database, OutboxDao& outbox, const Clock& clock);

    // A new member, active and PIN-only. ArgumentError for a member with neither a PIN nor
    // the choice to work without one; a user id that exists fails the insert.
    void create(const NewMember& member);
    // StateError "Unbekannter Mitarbeiter <id>" when there is no such member; nothing is
    // then queued.
    void setActive(const QString& userId, bool active, bool queueForPush);
    void setDiscountPolicy(const QString& userId, const DiscountPolicy& policy, bool queueForPush);

private:
    void putMarker(const QString& key);

    AppDatabase& m_app;
    OutboxDao& m_outbox;
    const Clock& m_clock;
};

} // namespace tarlex
