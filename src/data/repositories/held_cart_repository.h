#pragma once

// Carts the cashier parks at the till to serve someone else first. They belong to this
// device: nothing here is queued for pushing.

#include "core/time/app_clock.h"
#include "data/db/app_database.h"
#include "data/db/table_rules/held_cart_payload.h"
#include "data/repositories/repo_support.h"

#include <functional>
#include <memory>
#include <optional>

namespace tarlex {

// A cart parked by nobody who may sell: "forbidden".
class HeldCartException : public RepositoryException {
public:
    explicit HeldCartException(QString code)
        : RepositoryException(QStringLiteral("HeldCartException"), std::move(code))
    {
    }
};

class HeldCartRepository {
public:
    // Without a clock the repository keeps a corrected clock of its own (no offset); without a
    // session nobody is signed in.
    explicit HeldCartRepository(
        AppDatabase& database, AppClock* clock = nullptr, const SessionActor* session = nullptr);
    HeldCartRepository(const HeldCartRepository&) = delete;
    HeldCartRepository& operator=(const HeldCartRepository&) = delete;

    // Parks the cart under a new id; `payload` is the cart's JSON object. The member signed in
    // parks it (it needs "pos.checkout") and is recorded, whatever `userId` says.
    QString hold(const std::optional<QString>& label, const JsonMap& payload, const std::optional<QString>& userId);
    // The till's own keeping of a sale it displaced or found saved from before (a store or
    // mode left, a start after a crash): parked whoever is signed in, even nobody, so that the
    // sale is never lost, under the member it belonged to.
    QString holdRecovered(
        const std::optional<QString>& label, const JsonMap& payload, const std::optional<QString>& userId);
    // Reads the cart and deletes it in the same transaction, but only once its payload has
    // been read: a stored payload that is no JSON object, or one that `accept` (the till
    // reading it into its cart) throws on, stays parked and comes back as damaged. An id
    // taken before, or never parked, is missing and deletes nothing.
    HeldCartTake take(const QString& id, const std::function<void(const JsonMap&)>& accept = {});
    // Deletes the cart whether its payload is readable or not; the number of rows deleted.
    int64_t discard(const QString& id);

    // Every parked cart, the last changed first.
    Watch<std::vector<HeldCart>> watchHeld(WatchListener<std::vector<HeldCart>> listener);
    Watch<int64_t> watchCount(WatchListener<int64_t> listener);

private:
    AppDatabase& m_app;
    std::unique_ptr<AppClock> m_ownClock;
    AppClock* m_clock;
    std::unique_ptr<SessionActor> m_ownSession;
    const SessionActor* m_session;
};

} // namespace tarlex
