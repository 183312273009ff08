#pragma once

// The till's general providers (the paged product list has its own file): the categories
// and their colours, the promotion rules, whether the store has product
// images or foreign prices, the open cashier shift, the held carts and the key clock. All
// but the key clock are released once nothing watches them.

#include "core/state/async_provider.h"
#include "core/state/notifier_provider.h"
#include "core/state/provider.h"
#include "data/db/generated/catalog_tables.g.h"
#include "data/db/generated/shift_tables.g.h"
#include "data/db/table_rules/held_cart_payload.h"
#include "data/repositories/catalog_models.h"
#include "features/pos/state/pos_product.h"

#include <QColor>
#include <QHash>
#include <QSet>
#include <QString>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarlex::pos {

// Product id -> the running offers on it.
extern const state::StreamProvider<QHash<QString, std::vector<PromotionRule>>> promotionRulesProvider;
// The ids of every loaded rule, or none while the rules have no value (the cart then lets
// every offer of a line count when it changes level).
std::optional<QSet<QString>> livePromotionIdsOf(
    const state::AsyncValue<QHash<QString, std::vector<PromotionRule>>>& rules);

// The live categories in display order, and the colour of each whose code reads as one.
extern const state::StreamProvider<std::vector<CategoryRow>> posCategoriesProvider;
extern const state::Provider<QHash<QString, QColor>> posCategoryColorsProvider;
// The first "#" removed, exactly six hexadecimal digits: an opaque colour; else none.
std::optional<QColor> categoryColorOf(const QString& code);

// Whether an active, live product has an image path that is not empty.
extern const state::StreamProvider<bool> posStoreHasImagesProvider;
// The currencies other than the primary one in which products are priced (empty without a
// store); passed on only when the list changes.
extern const state::StreamProvider<std::vector<QString>> pricedCurrenciesProvider;
extern const state::Provider<state::AsyncValue<bool>> posStoreHasForeignPricesProvider;

// The setup's terminal id alone (none while the setup loads), so that other changes of the
// setup do not reach what depends on it.
extern const state::Provider<std::optional<QString>> posTerminalIdProvider;
// The open shift of this terminal; without a terminal that of the signed-in member; none
// when neither is known.
extern const state::StreamProvider<std::optional<ShiftRow>> posOpenShiftProvider;

// Every held cart, the last changed first (a new list object on every read), and how many
// there are.
using PosHeldCartList = std::shared_ptr<const std::vector<HeldCart>>;
extern const state::StreamProvider<PosHeldCartList> posHeldCartsProvider;
extern const state::StreamProvider<int64_t> posHeldCountProvider;

// The elapsed time of the till's stopwatch, started once for the program; key presses of
// the keypads are timed with it.
using PosKeyClock = std::function<std::chrono::microseconds()>;
extern const state::Provider<PosKeyClock> posKeyClockProvider;

} // namespace tarlex::pos
