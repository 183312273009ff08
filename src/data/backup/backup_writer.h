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

struct TarlexDraft {
    Json store = Json::object();
    Json catalog = Json::object();
    Json customers = Json::object();
    std::optional<Json> sales;
    // "categories", "brands", "storeUnits", "products", "customers", "ledgerEntries",
    // "shifts", "orders", in this order.
    TarlexCounts counts;
    // Product image references in product order, each once, kept as stored.
    std::vector<QString> imageRefs;
    QString storeId;
    std::optional<QString> organizationId;
    QString storeName;
    QString primaryCurrencyCode;

    // The manifest of a full backup made by this app from this draft.
    TarlexManifest manifest(
        const BackupRequest& request, const QDateTime& createdAt, const TarlexFiles& files, int64_t imageCount) const;
};

class BackupWriter final {
public:
    BackupWriter() = delete;

    // Of the request only `localImagesOnly` counts. Without a store row: StateError
    // "Kein Laden eingerichtet.".
    static TarlexDraft collect(AppDatabase& database, const BackupRequest& request);
    // Product id to the sum of the stock movements not yet folded into its stored quantity.
    static std::map<QString, int64_t> pendingStock(AppDatabase& database);
};

} // namespace tarlex::backup
