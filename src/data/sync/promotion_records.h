#pragma once

// Sync records of promotions and their codes, both ways, and how pulled ones are written
// over the local tables (see people_records.h for the common rules).

#include "data/db/app_database.h"
#include "data/sync/generated/wire_codecs.g.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace tarlex {

// Target, minimum total and usage limit mean something only for a promotion that needs a
// code; any other is pushed as an "items" offer without them.
nlohmann::ordered_json promotionToPush(const PromotionRow& row, const std::vector<QString>& productIds);
PromotionsCompanion promotionFromPull(const nlohmann::ordered_json& record, const QString& storeId);
// A coupon's products come under "codeProductIds", an offer's under "productIds"; only
// non-empty texts count.
std::vector<QString> promotionProductIdsFromPull(const nlohmann::ordered_json& record);

// promotionCodeToPush is generated from the schema; a pulled code is single use only for a
// JSON true.
PromotionCodesCompanion promotionCodeFromPull(const nlohmann::ordered_json& record, const QString& storeId);

// Last writer wins; the product list is replaced only when the pulled promotion was written.
bool applyPulledPromotion(AppDatabase& app, const PromotionsCompanion& record, const std::vector<QString>& productIds);
// The server's code, counts and sequence always arrive; a newer local deletion or undeletion
// that still waits in the outbox keeps its deleted and updated times.
void applyPulledPromotionCode(AppDatabase& app, PromotionCodesCompanion record);

} // namespace tarlex
