/*
 * Finds the products in a cart whose wanted quantity exceeds what their unexpired lots can supply,
 * and blocks changes that would increase them. Quantities are summed per product in thousandths of
 * the base unit, then compared with the lots for the store's current day. The providers serve the
 * tiles and the cart's warnings from the watched lots, while expiryGuardBlocks reads the container
 * once per call, comparing the cart before and after a change.
 */
#include "features/pos/state/pos_expiry.h"

#include "app_state/session/store_context.h"
#include "core/catalog/pack.h"
#include "core/format/datetime.h"
#include "core/money/checked_math.h"
#include "core/state/provider_container.h"
#include "data/providers/data_providers.h"
#include "data/providers/stock_lot_providers.h"
#include "data/providers/stock_repository_provider.h"
#include "features/pos/state/pos_cart.h"
#include "features/pos/state/pos_cart_controller.h"

#include <QHashFunctions>

#include <cmath>

namespace tarlex::pos {

namespace {

// The distinct product ids of the cart's lines, in the order of their first line.
std::vector<QString> cartProductIds(const PosCart& cart)
{
    std::vector<QString> ids;
    QSet<QString> seen;
    for (const PosCartLine& line : cart.lines) {
        // Lines without a product, such as custom amounts, have no lots to check.
        if (!line.productId || seen.contains(*line.productId))
            continue;
        seen.insert(*line.productId);
        ids.push_back(*line.productId);
    }
    return ids;
}

const LotsByProduct& lotsOrNone(const state::AsyncValue<SharedLotsByProduct>& value)
{
    // Static, since a reference to it is returned and must outlive the call.
    static const LotsByProduct none;
    const LotsByProduct* lots = loadedLots(value);
    return lots ? *lots : none;
}

} // namespace

// Adds up all the product's lines converted to base units, so packs and single units of one
// product count together and a split over several lines hides nothing.
int64_t cartBaseMilli(const PosCart& cart, const QString& productId)
{
    int64_t sum = 0;
    for (const PosCartLine& line : cart.lines) {
        if (line.productId == productId)
            sum = checkedAdd(sum, stockMilliOf(line.quantityMilli, line.packQty));
    }
    return sum;
}

std::vector<QString> expiredOnlyProducts(const PosCart& cart, const LotsByProduct& lots, const QString& day)
{
    std::vector<QString> result;
    for (const QString& id : cartProductIds(cart)) {
        const auto entry = lots.find(id);
        // A product without dated lots cannot be judged by expiry and is passed over, even if its
        // stock is short.
        if (entry == lots.end() || !entry->second.hasDated())
            continue;
        // The shortfall is worked out in whole units, so 1500 thousandths go in as 1.5.
        const double wanted = static_cast<double>(cartBaseMilli(cart, id)) / 1000.0;
        const double stock = static_cast<double>(entry->second.stockMilli) / 1000.0;
        if (expiryShortfall(entry->second.lots, day, stock, wanted) > 0)
            result.push_back(id);
    }
    return result;
}

std::optional<QString> blockedIncrease(
    const PosCart& before, const PosCart& after, const LotsByProduct& lots, const QString& day)
{
    for (const QString& id : expiredOnlyProducts(after, lots, day)) {
        // Only growth is blocked. For a product that falls short at any quantity from 3 up, going
        // from 5 to 3 passes and from 3 to 4 is refused, so a cashier can always reduce a line. As
        // base units are compared, changing a pack into the same number of single units passes
        // too.
        if (cartBaseMilli(after, id) > cartBaseMilli(before, id))
            return id;
    }
    return std::nullopt;
}

std::optional<TileExpiry> TileExpiry::of(const ProductLots* lots, const QString& day)
{
    if (!lots || !lots->hasDated())
        return std::nullopt;
    // Sellable stock is summed in thousandths already; the rounding only removes the
    // binary remainder of the division.
    return TileExpiry { ExpiryBadge::of(lots->lots, day), std::llround(lots->sellable(day) * 1000.0) };
}

size_t qHash(const TileExpiry& expiry, size_t seed) noexcept
{
    // -1 stands for a missing badge or a badge without days. A clash with a real value only costs
    // a hash collision.
    const int kind = expiry.badge ? static_cast<int>(expiry.badge->kind) : -1;
    const qint64 days = expiry.badge && expiry.badge->days ? *expiry.badge->days : -1;
    return qHashMulti(seed, kind, days, static_cast<qint64>(expiry.sellableMilli));
}

QSet<QString> tileExpiryChanges(
    const QList<QString>& productIds, const LotsByProduct& before, const LotsByProduct& after, const QString& day)
{
    const auto entry = [](const LotsByProduct& lots, const QString& id) -> const ProductLots* {
        const auto found = lots.find(id);
        return found == lots.end() ? nullptr : &found->second;
    };
    QSet<QString> changed;
    for (const QString& id : productIds) {
        // Compares what a tile would show, not the lots themselves, so a stock change that leaves
        // badge and sellable quantity alike is not reported. A product missing from one map counts
        // as having no expiry there.
        if (TileExpiry::of(entry(before, id), day) != TileExpiry::of(entry(after, id), day))
            changed.insert(id);
    }
    return changed;
}

const state::Provider<QString> posStoreDayProvider(
    [](state::Ref& ref) {
        const auto store = ref.watch(app_state::currentStoreProvider);
        const std::shared_ptr<AppClock> clock = ref.watch(appClockProvider);
        // While the store is loading or absent, the day follows the default zone setting.
        const ZoneSetting zone
            = store.hasValue() && store.value() ? ZoneSetting(store.value()->timezone) : ZoneSetting();
        return storeDayKey(clock->nowMillis(), zone);
    },
    { .name = "posStoreDayProvider" });

const state::ProviderFamily<std::optional<ProductLots>, QString> posProductLotsProvider(
    [](state::Ref& ref, const QString& productId) -> std::optional<ProductLots> {
        const auto lots = ref.watch(productLotsProvider);
        const LotsByProduct& byProduct = lotsOrNone(lots);
        const auto entry = byProduct.find(productId);
        // No entry, and lots not loaded yet, both read as none.
        if (entry == byProduct.end())
            return std::nullopt;
        return entry->second;
    },
    { .name = "posProductLotsProvider", .autoDispose = true });

const state::ProviderFamily<std::optional<TileExpiry>, QString> tileExpiryProvider(
    [](state::Ref& ref, const QString& productId) {
        // Goes through the single product's lots, so that a tile depends on its own product's
        // entry and the day.
        const std::optional<ProductLots> lots = ref.watch(posProductLotsProvider(productId));
        return TileExpiry::of(lots ? &*lots : nullptr, ref.watch(posStoreDayProvider));
    },
    { .name = "tileExpiryProvider", .autoDispose = true });

const state::Provider<QSet<QString>> posExpiredInCartProvider(
    [](state::Ref& ref) {
        const auto lots = ref.watch(productLotsProvider);
        const auto cart = ref.watch(posCartProvider);
        const LotsByProduct& byProduct = lotsOrNone(lots);
        QSet<QString> ids;
        // Nothing to check, so the day is not watched either.
        if (byProduct.empty() || cart->lines.empty())
            return ids;
        for (const QString& id : expiredOnlyProducts(*cart, byProduct, ref.watch(posStoreDayProvider)))
            ids.insert(id);
        return ids;
    },
    { .name = "posExpiredInCartProvider", .autoDispose = true });

std::optional<QString> expiryGuardBlocks(
    state::ProviderContainer& container, const PosCart& before, const PosCart& after)
{
    // Stores without the lots module are never held up by expiry.
    if (!container.read(app_state::storeProfileProvider)->modules.lots)
        return std::nullopt;
    const auto store = container.read(app_state::currentStoreProvider);
    const ZoneSetting zone = store.hasValue() && store.value() ? ZoneSetting(store.value()->timezone) : ZoneSetting();
    // Worked out from the clock at each call, so the check uses the day on which the item is
    // added.
    const QString today = storeDayKey(container.read(appClockProvider)->nowMillis(), zone);
    const auto lots = container.read(productLotsProvider);
    if (const LotsByProduct* all = loadedLots(lots))
        return blockedIncrease(before, after, *all, today);
    // The catalogue's lots are still being read after the start: the cart's own products are
    // read at once, so that nothing expired slips through meanwhile.
    const std::vector<QString> ids = cartProductIds(after);
    // An emptied cart cannot increase anything, so the repository is not asked.
    if (ids.empty())
        return std::nullopt;
    return blockedIncrease(before, after, container.read(stockRepositoryProvider)->lotsByProduct(ids), today);
}

} // namespace tarlex::pos
