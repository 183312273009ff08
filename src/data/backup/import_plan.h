#pragma once

// The dry run of a catalog import: what an import of a backup's categories, brands, products
// and (on request) customers would do with each row against what the current store holds.
// Pure functions of their input; nothing here reads or writes the database.

#include <nlohmann/json.hpp>

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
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
    // No text of its "attributes", key or value, is longer than an attribute field takes.
    bool attributesFit = true;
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

// A product row of the file as the plan reads it; none for a row without an id.
std::optional<FileProduct> fileProductOf(const PlanJson& row);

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

// The conflicts a plan keeps with the names they show: a file of any size shows a few of them
// and counts the rest.
inline constexpr size_t kKeptConflicts = 100;

struct ImportPlan {
    bool sameStore = false;
    std::vector<PlannedRef> categories;
    std::vector<PlannedRef> brands;
    std::vector<PlannedProduct> products;
    std::vector<PlannedCustomer> customers;
    // The first conflicts (at most kKeptConflicts), in the file's order; conflictCount counts them all.
    std::vector<PlanConflict> conflicts;
    int64_t conflictCount = 0;
    std::vector<std::pair<QString, int64_t>> skippedCurrencies; // ascending by code
    PlanCounts counts;
    // Products skipped for want of a price above zero.
    int64_t productsWithoutPrice = 0;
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

// A key (an id, a barcode) as 128 bits of its SHA-256: the sets of a large catalogue's keys that
// the product plan keeps while it reads the file hold these, 16 bytes a key, instead of the texts.
struct KeyDigest {
    uint64_t high = 0;
    uint64_t low = 0;
    static KeyDigest of(const QString& text);
    bool operator==(const KeyDigest&) const = default;
};

struct KeyDigestHash {
    size_t operator()(const KeyDigest& key) const { return size_t(key.low); }
};

// The store's products as the plan asks for them, one key at a time: from a snapshot held whole
// (a preview, the tests) or by index on the store's file (an import's writer). Deleted rows
// included; codes compared trimmed.
class TargetProducts {
public:
    virtual ~TargetProducts() = default;
    virtual std::optional<TargetProduct> byId(const QString& id) const = 0;
    // The store's last product (in its order) with the barcode.
    virtual std::optional<TargetProduct> byBarcode(const QString& barcode) const = 0;
    // The store's first live product with the SKU.
    virtual std::optional<TargetProduct> bySku(const QString& sku) const = 0;
};

class SnapshotProducts final : public TargetProducts {
public:
    explicit SnapshotProducts(const std::vector<TargetProduct>& products);
    std::optional<TargetProduct> byId(const QString& id) const override;
    std::optional<TargetProduct> byBarcode(const QString& barcode) const override;
    std::optional<TargetProduct> bySku(const QString& sku) const override;

private:
    std::unordered_map<QString, const TargetProduct*> m_byId;
    std::unordered_map<QString, const TargetProduct*> m_byBarcode;
    std::unordered_map<QString, const TargetProduct*> m_bySku;
};

// What the product plan keeps of the rows it has read, by digest: the store ids the file names,
// the file ids planned so far and the barcodes they claimed with the store id each goes to.
// Held in memory (a preview's) or in a scratch file of an import's own, so that an import plans a
// catalogue of any size in about the memory of one page of work.
class PlanKeys {
public:
    virtual ~PlanKeys() = default;
    virtual void addNamed(const KeyDigest& storeId) = 0;
    virtual bool named(const KeyDigest& storeId) const = 0;
    // False when the id was planned already.
    virtual bool addPlanned(const KeyDigest& fileId) = 0;
    // The store id that claimed the barcode.
    virtual std::optional<KeyDigest> claim(const KeyDigest& barcode) const = 0;
    // Claims the barcode for `storeId`; one that holds a claim already keeps it unless `replace`.
    virtual void setClaim(const KeyDigest& barcode, const KeyDigest& storeId, bool replace) = 0;
    // The product a claim shows in a conflict (a preview's): its store id and names.
    struct Shown {
        QString targetId;
        NameMap names;
    };
    virtual void setShown(const KeyDigest& barcode, const Shown& shown) = 0;
    virtual std::optional<Shown> shown(const KeyDigest& barcode) const = 0;
};

class MemoryPlanKeys final : public PlanKeys {
public:
    void addNamed(const KeyDigest& storeId) override { m_named.insert(storeId); }
    bool named(const KeyDigest& storeId) const override { return m_named.count(storeId) > 0; }
    bool addPlanned(const KeyDigest& fileId) override { return m_planned.insert(fileId).second; }
    std::optional<KeyDigest> claim(const KeyDigest& barcode) const override;
    void setClaim(const KeyDigest& barcode, const KeyDigest& storeId, bool replace) override;
    void setShown(const KeyDigest& barcode, const Shown& shown) override { m_shown[barcode] = shown; }
    std::optional<Shown> shown(const KeyDigest& barcode) const override;

private:
    std::unordered_set<KeyDigest, KeyDigestHash> m_named;
    std::unordered_set<KeyDigest, KeyDigestHash> m_planned;
    std::unordered_map<KeyDigest, KeyDigest, KeyDigestHash> m_claims;
    std::unordered_map<KeyDigest, Shown, KeyDigestHash> m_shown;
};

// The file's products planned one row at a time, in the file's order, as planImport plans them:
// every id the file names first (name), then each row (plan). What it keeps while it reads is
// the rows' keys as digests, not the rows: a catalogue of any size is planned while it streams.
class ProductPlanner {
public:
    // `plan` holds the categories' and brands' plan the products refer to; `store` and `keys` are
    // asked only by `name` and `plan`; `keepConflicts` keeps the first barcode conflicts with the
    // names they show (a preview's) and counts them all, else they are left out.
    ProductPlanner(const ImportPlan& plan, const PlanOptions& options, const QString& targetStoreId,
        const QString& primaryCurrency, const std::vector<QString>& currencies, const TargetProducts* store,
        PlanKeys* keys, bool keepConflicts);

    // The store id a file row's product gets when it is new.
    QString idFor(const QString& fileId) const;
    // Before the first plan: a row of the file, for the store ids the file names.
    void name(const FileProduct& row);
    PlannedProduct plan(const FileProduct& row);
    // A row planned as `action` for `targetId` earlier, with what the plan derives from the row
    // itself (its currency, category, brand and stock count): the same as plan gave it then.
    PlannedProduct planned(const FileProduct& row, const QString& action, const QString& targetId) const;
    // The products' share of `plan`: conflicts, skipped currencies, matches by code and counts.
    void finish(ImportPlan& plan);
    const PlanCounts& counts() const { return m_counts; }

private:
    void claim(
        const QString& barcode, const KeyDigest& target, const QString& targetId, const NameMap& names, bool replace);
    std::optional<QString> currencyOf(const FileProduct& row, bool* tooHigh) const;
    bool anotherRows(const TargetProduct& found, const QString& own) const;

    PlanOptions m_options;
    bool m_sameStore;
    QString m_targetStoreId;
    QString m_primaryCurrency;
    std::set<QString> m_accepted;
    std::unordered_map<QString, QString> m_categoryIds;
    std::unordered_map<QString, QString> m_brandIds;
    const TargetProducts* m_store;
    PlanKeys* m_keys;
    bool m_keepConflicts;
    std::vector<PlanConflict> m_conflicts;
    int64_t m_conflictCount = 0;
    int64_t m_withoutPrice = 0;
    std::map<QString, int64_t> m_skippedCurrencies;
    int64_t m_matchedByCode = 0;
    PlanCounts m_counts;
};

ImportPlan planImport(const FileKeys& file, const PlanOptions& options, const std::optional<QString>& fileStoreId,
    const TargetSnapshot& target, const QString& targetStoreId);

} // namespace tarlex::backup
