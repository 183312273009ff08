#pragma once

// Parked carts of the till. A cart is stored whole as a JSON object in `payload`; a
// stored payload that is no JSON object is damage, which these reads report instead of
// handing out an empty cart, and taking a cart deletes its row only once its payload has
// been read.

#include "data/db/database.h"
#include "data/db/generated/local_tables.g.h"
#include "data/db/watched_query.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarlex {

struct HeldCart {
    HeldCartRow row; // `payload` is the empty object when the stored one is damaged
    std::optional<QString> damage; // why the stored payload cannot be read; none when it can
    bool damaged() const { return damage.has_value(); }
};

// Why a stored payload value is not a cart's JSON object, or none when it is one.
std::optional<QString> heldCartPayloadDamage(const SqlValue& stored);

// Parks a cart: a new id is inserted with `created_at` and `updated_at` both `at`; an id
// parked before gets the new label, member, payload and `updated_at` and keeps its
// `created_at`. Throws ArgumentError when `payload` is not a JSON object.
void parkHeldCart(Database& db, const QString& id, const std::optional<QString>& label,
    const std::optional<QString>& userId, const JsonMap& payload, const QDateTime& at);

std::optional<HeldCart> readHeldCart(Database& db, const QString& id);
// Every parked cart, the last written first (ties by id).
std::vector<HeldCart> listHeldCarts(Database& db);
int64_t heldCartCount(Database& db);

// The list and the count, handed to `listener` now and after every committed write of
// `held_carts`, until the returned watch is destroyed.
Watch<std::vector<HeldCart>> watchHeldCarts(Database& db, WatchListener<std::vector<HeldCart>> listener);
Watch<int64_t> watchHeldCartCount(Database& db, WatchListener<int64_t> listener);

enum class HeldCartTakeStatus { missing, damaged, taken };
struct HeldCartTake {
    HeldCartTakeStatus status = HeldCartTakeStatus::missing;
    std::optional<HeldCart> cart; // set unless missing
};

// Reads the cart and, in the same transaction, deletes it, but only when its payload is
// a JSON object and `accept` (the caller's own reading of the payload, e.g. into the
// till's cart) returned without throwing; otherwise the row stays and the result is
// damaged, with the reason in `cart->damage`.
HeldCartTake takeHeldCart(Database& db, const QString& id, const std::function<void(const JsonMap&)>& accept = {});

// Deletes a parked cart on the user's request, readable or not; false when none had the id.
bool discardHeldCart(Database& db, const QString& id);

} // namespace tarlex
