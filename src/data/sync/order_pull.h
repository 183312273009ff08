#pragma once

// Writes a pulled page's orders over the local ones. The server's version replaces the local
// one (no comparison of times), except for work of this device that the server has not had
// yet: a pending settlement holds the bill back, a local void survives, rounds waiting to be
// pushed keep their lines and pending line reductions are applied again.

#include "core/time/clock.h"
#include "data/db/app_database.h"
#include "data/sync/order_records.h"
#include "data/sync/table_pull.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace tarlex {

void applyPulledOrder(AppDatabase& app, const Clock& clock, const PulledOrder& order, TablePull& guard);

// Raises "invoiceSeq" to the highest running number among the pulled invoice numbers of this
// device's form (store prefix, "-", device code, "-", digits); it never goes down.
void bumpInvoiceCounter(AppDatabase& app, const std::vector<PulledOrder>& orders);

// The order step of a page: every record is read before any is written; a record that fails
// raises PullRecordError naming it. Gives the number of orders handed on.
int64_t applyPulledOrders(
    AppDatabase& app, const Clock& clock, const std::vector<nlohmann::ordered_json>& entries, const QString& storeId);

} // namespace tarlex
