#pragma once

// The till's expiry guard: which cart products only expired stock could still serve, whether
// a cart change raises one of them (the cart refuses that change), and what a product tile
// shows of its lots on the store's day.

#include "core/state/provider.h"
#include "core/stock/expiry_badge.h"
#include "data/repositories/stock_lots.h"

#include <QSet>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::pos {

struct PosCart;

// The stock a product's cart lines take, in base-unit thousandths (a pack line counts its
// pieces; a pack size outside 1 to 10,000 counts as 1).
int64_t cartBaseMilli(const PosCart& cart, const QString& productId);

// The cart's products with dated stock that unexpired and undated stock do not cover, in
// the order of their first line.
std::vector<QString> expiredOnlyProducts(const PosCart& cart, const LotsByProduct& lots, const QString& day);

// The first expired-only product of `after` whose stock quantity is greater than in
// `before`, or none: lowering or removing such a line is never refused.
std::optional<QString> blockedIncrease(
    const PosCart& before, const PosCart& after, const LotsByProduct& lots, const QString& day);

// What a product tile shows of its lots.
struct TileExpiry {
    std::optional<ExpiryBadge> badge;
    // The stock that may still be sold, in thousandths.
    int64_t sellableMilli = 0;

    friend bool operator==(const TileExpiry&, const TileExpiry&) = default;

    // None without lots or without dated stock.
    static std::optional<TileExpiry> of(const ProductLots* lots, const QString& day);
};
size_t qHash(const TileExpiry& expiry, size_t seed = 0) noexcept;
// Of `productIds`, those whose tile shows other lots with `after` than with `before` on `day`:
// after a sale the lots of every product are read again, and only a few tiles change.
QSet<QString> tileExpiryChanges(
    const QList<QString>& productIds, const LotsByProduct& before, const LotsByProduct& after, const QString& day);

// The store's day key now, in the current store's zone (the fallback zone without a store);
// made again when the store row or the clock provider changes.
extern const state::Provider<QString> posStoreDayProvider;
// One product's entry of the lots map (none while the lots load or without lots).
extern const state::ProviderFamily<std::optional<ProductLots>, QString> posProductLotsProvider;
// A product tile's expiry state; rebuilt only when that product's lots or the day change.
extern const state::ProviderFamily<std::optional<TileExpiry>, QString> tileExpiryProvider;

// The expired-only products of the open cart (empty while the lots load).
extern const state::Provider<QSet<QString>> posExpiredInCartProvider;

// The guard of the cart's changes: none when the store's profile has no lots module;
// otherwise `blockedIncrease` of the two carts with the lots now (an empty map while they
// load) and today's store day from the corrected clock. The cart controller refuses the
// change and shows the expired-only notice for the product it names.
std::optional<QString> expiryGuardBlocks(
    state::ProviderContainer& container, const PosCart& before, const PosCart& after);

} // namespace tarlex::pos
