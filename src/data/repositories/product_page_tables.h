#pragma once

// How the product page's sort-key tables and counts' table (product_page_index.h) are laid out,
// filled in and dropped, for the page's build.

#include "data/db/database.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

namespace tarlex {

// The text sqlite_schema keeps for the object of `type` and `name`; none when there is none.
std::optional<QString> productPageSchemaSql(Database& db, const QString& type, const QString& name);

// The next batch of at most `size` products in id order after the one reached that the
// progress row of `progressTable` records: that id and the batch's last, which the row now
// records as reached (in the caller's transaction); none once every product is, and the row is
// marked complete.
std::optional<std::pair<QString, QString>> nextProductBatch(Database& db, const QString& progressTable, int64_t size);

// Runs `batch` (one transaction of about `size` products, true once every product is done)
// with sizes paced to the writer's limit; false when `betweenBatches` stopped it first.
bool fillProductPageInBatches(
    Database& db, bool (*batch)(Database&, int64_t), const std::function<bool()>& betweenBatches);

// Lays the tables out with their triggers and the touched table when they are missing or of
// another layout (an index of an earlier build under one of their names goes first, one
// transaction each) and fills them table by table in their own key's order, from a read-only
// connection's sorted read of the products; false when `betweenBatches` stopped it first. A
// transaction stopped by another writer leaves the read open on this thread for the fill tried
// again; a fill that returns ends it.
bool fillProductPageTables(Database& db, const std::function<bool()>& betweenBatches);

// The tables, their triggers, progress rows and touched table, and the indexes of an earlier build.
void dropProductPageTables(Database& db);

// Ends a fill's read left open on this thread (one that threw, or was stopped by another
// writer): a caller whose thread outlives its build, such as a pool's, lets go of the file's
// read with it.
void endProductPageFillRead();

// True for one of the tables' triggers exactly as this program creates it.
bool isProductPageTableTrigger(const QString& name, const QString& sql);

} // namespace tarlex
