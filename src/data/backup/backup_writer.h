#pragma once

// The content of a backup file made from one database: the four JSON sections, the row counts
// of the manifest, the product image references whose images may go in, and the store facts
// the manifest names. Runs inside the backup job on the scrubbed snapshot, never on the live
// database; it reads only and catches nothing.

#include "data/backup/backup_request.h"
#include "data/backup/tarlex_format.h"

#include <QDateTime>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace tarlex {
class AppDatabase;
}

namespace tarlex::backup {

class TarlexZipWriter;

// What the sections leave for the manifest and the images: the counts, the image references and
// the store facts.
struct BackupFacts {
    // "categories", "brands", "storeUnits", "products", "customers", "ledgerEntries",
    // "shifts", "orders", in this order.
    TarlexCounts counts;
    // Product image references in product order, each once, kept as stored.
    std::vector<QString> imageRefs;
    QString storeId;
    std::optional<QString> organizationId;
    QString storeName;
    QString primaryCurrencyCode;

    // The manifest of a full backup made by this app from these facts.
    TarlexManifest manifest(
        const BackupRequest& request, const QDateTime& createdAt, const TarlexFiles& files, int64_t imageCount) const;
};

// The four sections in memory beside their facts.
struct TarlexDraft : BackupFacts {
    Json store = Json::object();
    Json catalog = Json::object();
    Json customers = Json::object();
    std::optional<Json> sales;
};

class BackupWriter final {
public:
    BackupWriter() = delete;

    // Of the request only `localImagesOnly` counts. Without a store row: StateError
    // "Kein Laden eingerichtet.".
    // Every section built in memory: a large shop's sections take gigabytes this way, so the
    // backup job writes them with `write`; this form serves small databases and checks.
    static TarlexDraft collect(AppDatabase& database, const BackupRequest& request);
    // The same sections, with the same text, written into `archive` as they are read: each table
    // is stepped through once (children beside their parents in the parents' order), and each
    // record is put into its entry's text as soon as it is made, so that memory holds one record
    // and one chunk of text whatever the shop's size.
    static BackupFacts write(AppDatabase& database, const BackupRequest& request, TarlexZipWriter& archive);
    // Product id to the sum of the stock movements not yet folded into its stored quantity.
    static std::map<QString, int64_t> pendingStock(AppDatabase& database);
};

} // namespace tarlex::backup
