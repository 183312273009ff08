#pragma once

// Fills an empty database with the sample shop of demo mode: the store with its currencies
// and rate, the three demo members with their PINs, a till, the catalog's categories,
// products, customers (with statuses and opening debts) and employees, a floor plan for
// trades with tables, and two weeks of sales history. A database that holds a store is left
// alone. Everything is written in one transaction and nothing is queued for sync: a demo
// never syncs.

#include "data/demo/demo_catalog.h"

#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace tarlex {

class AppDatabase;
class Clock;

struct DemoSeedResult {
    // The new store's id, or that of the store that was there already.
    QString storeId;
    // True only when this call made the sample shop.
    bool seeded = false;

    bool operator==(const DemoSeedResult&) const = default;
};

// Hashes a PIN into its stored form (the app's PIN hashing); `done` gets the hash, or none
// when hashing failed. The same shape as the app's PIN hasher, which may hash on a worker
// thread and answer later on the UI thread.
using DemoPinHasher = std::function<void(const QString& pin, std::function<void(std::optional<QString> hash)> done)>;

// The text of a business type's own catalog, or none when it has none.
using DemoTypeCatalogLoader = std::function<std::optional<QString>(const QString& businessTypeKey)>;

// Exactly one of the two is set.
using DemoSeedDone = std::function<void(std::optional<DemoSeedResult> result, std::exception_ptr error)>;

// Seeds the sample shop for the business type from the base catalog text, or that type's own
// catalog when `typeCatalogLoader` (none: the catalogs among the assets) gives a usable one.
// `languageCode` (none: the stored "locale") picks the language of single-language texts.
// `done` runs exactly once: at once when a store exists or the base catalog is broken,
// otherwise after the last PIN was hashed, on the hasher's thread of answer (the UI thread).
// On an error nothing was written. The database and clock are kept until `done` has run.
void seedDemo(std::shared_ptr<AppDatabase> database, const QString& businessTypeKey, const QString& baseCatalogText,
    DemoPinHasher hashPin, std::optional<DemoTypeCatalogLoader> typeCatalogLoader, std::optional<QString> languageCode,
    std::shared_ptr<const Clock> clock, DemoSeedDone done);

// The catalog a sample shop of the business type is made from: the base catalog (whose
// errors are raised), unless the type has a catalog of its own that reads, names that type
// and has at least one product. Errors of the type's catalog fall back to the base catalog.
DemoCatalog chooseDemoCatalog(
    const QString& businessTypeKey, const QString& baseCatalogText, const DemoTypeCatalogLoader& typeCatalogLoader);

} // namespace tarlex
