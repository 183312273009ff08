#pragma once

// The dry run of a catalog import: what an import of a backup's categories, brands, products
// and (on request) customers would do with each row against what the current store holds.
// Pure functions of their input; nothing here reads or writes the database.

#include <nlohmann/json.hpp>

#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace tarlex::backup {

using PlanJson = nlohmann::ordered_json;
// Language code to text, in the order the source gives them.
using NameMap = std::vector<std::pair<QString, QString>>;

struct PlanOptions {
    bool updateExisting;
    bool takeStock;
    bool importCustomers;
    bool openingBalances;

    PlanOptions copyWith(std::optional<bool> updateExisting = {}, std::optional<bool> takeStock = {},
        std::optional<bool> importCustomers = {}, std::optional<bool> openingBalances = {}) const;
    bool operator==(const PlanOptions&) const = default;
};

struct FileRef {
    QString id;
    NameMap names;
    bool deleted = false;
};

struct FilePrice {
    QString currencyCode;
    int64_t sellMinor = 0;
};

struct FileProduct {
    QString id;
    std::optional<QString> barcode;
    std::optional<QString> sku;
    NameMap names;
    std::optional<QString> categoryId;
    std::optional<QString> brandId;
    bool deleted = false;
    bool stockTracked = false;
    std::optional<QString> stockQuantity;
    std::vector<FilePrice> prices;
};

struct FileCustomer {
    QString id;
    QString name;
    std::optional<QString> phone;
    bool deleted = false;
};

struct FileBalance {
    QString customerId;
    QString currencyCode;
    int64_t balanceMinor = 0;
};

struct FileKeys {
    std::vector<FileRef> categories;
    std::vector<FileRef> brands;
    std::vector<FileProduct> products;
    std::vector<FileCustomer> customers;
    std::vector<FileBalance> balances;

    // Never fails: rows and values of the wrong kind are left out.
    static FileKeys fromParts(const PlanJson& catalog, const PlanJson& customers);
    // One more product row of the file, for rows read one at a time; as fromParts takes them.
    void addProduct(const PlanJson& row);
};

struct TargetRef {
    QString id;
    NameMap names;
    bool deleted = false;
};

struct TargetProduct {
    QString id;
    std::optional<QString> barcode;
    std::optional<QString> sku;
    bool deleted = false;
    NameMap names;
};

struct TargetCustomer {
    QString id;
    QString name;
    std::optional<QString> phone;
    bool deleted = false;
};

// The current store as the plan compares against it; deleted rows included.
struct TargetSnapshot {
    QString primaryCurrency;
    std::vector<QString> currencies; // active or primary store currencies
    std::vector<TargetRef> categories;
    std::vector<TargetRef> brands;
    std::vector<TargetProduct> products;
    std::vector<TargetCustomer> customers;
};

struct PlannedRef {
    QString fileId;
    QString action; // "create" or "match"
    QString targetId;
    PlanJson toJson() const;
};

struct PlannedProduct {
    QString fileId;
    QString action; // "create", "update", "keep" or "skip"
    std::optional<QString> targetId;
    std::optional<QString> reason; // "deleted", "barcode", "noPrice" or "currency"
    std::optional<QString> currencyCode;
    std::optional<QString> categoryId;
    std::optional<QString> brandId;
    std::optional<QString> stockTarget; // three decimals
    PlanJson toJson() const;
};

struct OpeningBalance {
    QString currencyCode;
    int64_t amountMinor = 0;
    PlanJson toJson() const;
};

struct PlannedCustomer {
    QString fileId;
    QString action; // "create", "match" or "skip"
    std::optional<QString> targetId;
    std::optional<QString> reason; // "deleted" or "noName"
    std::vector<OpeningBalance> openingBalances;
    PlanJson toJson() const;
};

struct PlanConflict {
    QString barcode;
    QString fileId;
    QString withId;
    NameMap withNames;
    PlanJson toJson() const;
};

struct PlanCounts {
    int64_t categoriesNew = 0, categoriesMatched = 0, brandsNew = 0, brandsMatched = 0, productsNew = 0,
            productsUpdated = 0, productsSkipped = 0, customersNew = 0, customersMatched = 0, customersSkipped = 0;
    PlanJson toJson() const;
    // Rows an import would write: new and updated products, new customers, categories, brands.
    int64_t writable() const { return productsNew + productsUpdated + customersNew + categoriesNew + brandsNew; }
};

struct ImportPlan {
    bool sameStore = false;
    std::vector<PlannedRef> categories;
    std::vector<PlannedRef> brands;
    std::vector<PlannedProduct> products;
    std::vector<PlannedCustomer> customers;
    std::vector<PlanConflict> conflicts;
    std::vector<std::pair<QString, int64_t>> skippedCurrencies; // ascending by code
    PlanCounts counts;
    // Updates of products the file does not name by their own id, found by barcode or SKU: the
    // preview tells of them, whichever shop the file comes from.
    int64_t matchedByCode = 0;
    PlanJson toJson() const;
};

// Trimmed, white-space runs as one blank, lower case; none counts as empty.
QString normalizeName(const std::optional<QString>& text);
// The digits of a phone (Arabic-Indic digits read as ASCII) without "00", "964" and leading
// zeros; empty when fewer than 6 digits remain.
QString normalizePhone(const std::optional<QString>& text);
// The store-side id of a row from another store: the first 32 hex digits of SHA-256 of
// "tarlex-import|" + store id + "|" + file id, grouped like a UUID.
QString importId(const QString& storeId, const QString& fileId);
// A stock quantity as decimal text with exactly three decimals; none for a text that is not
// a plain decimal with at most three decimals.
std::optional<QString> stockTargetOf(const std::optional<QString>& text);

ImportPlan planImport(const FileKeys& file, const PlanOptions& options, const std::optional<QString>& fileStoreId,
    const TargetSnapshot& target, const QString& targetStoreId);

} // namespace tarlex::backup
