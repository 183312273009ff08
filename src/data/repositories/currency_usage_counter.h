#pragma once

// The live products priced in each currency, kept as a count per currency in
// "perf_currency_usage" so that switching a currency off asks one row instead of looking up
// every price of that currency. Triggers on the products and their prices keep it: a price
// added, removed or moved to another product or currency while its product is live, a product
// that becomes live or stops being live (is_active = 1 and not deleted), one added live over
// prices already there, one removed (counted before its row goes, so that the prices its
// removal cascades to find no live product and count nothing). Like the "perf_" indexes it is
// ours alone, beside the versioned schema, and never part of a backup (a restore counts afresh
// over the rows it copies). It only changes how fast the count comes, never the count: while
// it is missing or not as this program makes it, the count is read from the prices.

#include "data/db/database.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace tarlex {

// Lays the counter out and fills it with one counting statement, in one transaction, when it
// is missing, not ours or still being counted; nothing when it is in place. Reads every price:
// for a restore, which holds the file anyway.
void ensureCurrencyUsageCounter(Database& db);

// The same in short transactions beside the till, for a worker after the first screen: the
// counter is laid out with no product counted yet, and each batch counts the next products in
// id order, as many as fit the batch target (BatchPace), and notes the last one counted. Until
// the last batch the triggers keep the count of the products counted so far alone, so that a
// write of a product the batches have not reached yet is counted when they do, as it then is;
// the last batch hands the whole count to the triggers. A count stopped (`betweenBatches`
// false) goes on where it was at the next call.
void buildCurrencyUsageCounter(Database& db, const std::function<bool()>& betweenBatches = {});

// True when the table and every trigger are there as this program makes them once the count is
// whole, so that the counts may be used.
bool currencyUsageCounterPresent(Database& db);

// The live products priced in `code` as the counter holds them; none when it cannot be trusted.
std::optional<int64_t> countedCurrencyUsage(Database& db, const QString& code);

// The same count read from the products and their prices.
int64_t currencyUsageFromPrices(Database& db, const QString& code);

// Removes the table, its triggers and a count's progress. One transaction.
void dropCurrencyUsageCounter(Database& db);

// True for one of the counter's triggers exactly as this program creates it, whole or while
// it is counted (`type`, `name` and `sql` as sqlite_schema holds them): a copy of the live
// file holds them.
bool isCurrencyUsageObject(const QString& type, const QString& name, const QString& sql);

} // namespace tarlex
