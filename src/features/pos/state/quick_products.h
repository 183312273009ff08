#pragma once

// The till's quick products: the articles this store sold most, and most recently, over the
// last 30 days, as till products in quick order, rebuilt whenever those sales or the
// products change.

#include "core/state/async_provider.h"
#include "core/state/provider.h"
#include "data/repositories/catalog_query_models.h"
#include "features/pos/state/pos_product.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace tarlex::pos {

// Ids taken from each ranking, and the length of the merged list.
inline constexpr size_t kQuickRankLimit = 12;
inline constexpr size_t kQuickLimit = 12;
inline constexpr size_t kQuickTopFirst = 8;
inline constexpr size_t kQuickRecentMax = 4;
// The sales window, in seconds.
inline constexpr int64_t kQuickWindowSeconds = 30 * 24 * 3600;

// Up to 12 ids of products with at least one order: most orders first, then latest sold,
// then id.
std::vector<QString> rankTopSold(const std::vector<SoldStat>& stats);
// Up to 12 ids of products with at least one order: latest sold first, then id.
std::vector<QString> rankRecentSold(const std::vector<SoldStat>& stats);
// Up to 8 top sellers, then up to 4 recent sellers not yet chosen, then further top sellers
// until 12; no id twice.
std::vector<QString> mergeQuick(const std::vector<QString>& recent, const std::vector<QString>& top);
std::vector<QString> quickIds(const std::vector<SoldStat>& stats);

// The quick products as the catalog lists them (live and active ones only, in quick order),
// picked from the store's sales since the window start, which is fixed when the provider is
// built; one empty list without a store. The month's sales are read and ranked on a worker.
extern const state::StreamProvider<std::vector<ProductListItem>> posQuickItemsProvider;
// The quick products in quick order; empty while anything they need is loading.
extern const state::Provider<std::vector<PosProduct>> posQuickProvider;

} // namespace tarlex::pos
