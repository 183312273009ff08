#include "data/backup/catalog_import.h"

#include "core/catalog/pack.h"
#include "core/catalog/product_limits.h"
#include "core/catalog/units.h"
#include "core/customers/customer_limits.h"
#include "core/errors.h"
#include "core/money/checked_math.h"
#include "core/subscription.h"
#include "core/support/on_worker.h"
#include "core/time/app_clock.h"
#include "data/backup/backup_images.h"
#include "data/backup/import_units.h"
#include "data/backup/product_row_feed.h"
#include "data/backup/tarlex_format.h"
#include "data/backup/value_bounds.h"
#include "data/db/app_database.h"
#include "data/db/column_forms.h"
#include "data/db/store_unit_store.h"
#include "data/db/table_access.h"
#include "data/db/wal_checkpointer.h"
#include "data/repositories/catalog_repository.h"
#include "data/repositories/category_repository.h"
#include "data/repositories/customer_repository.h"
#include "data/repositories/product_derived_data.h"
#include "data/repositories/repo_support.h"
#include "data/repositories/stock_repository.h"
#include "data/repositories/store_unit_repository.h"
#include "data/sync/codec.h"
#include "data/sync/outbox_dao.h"
#include "data/sync/session_actor.h"

#include <set>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTimer>

#include <sqlite3.h>

#include <unordered_map>
#include <utility>

namespace tarlex::backup {

namespace {

Q_LOGGING_CATEGORY(lcCatalogImport, "tarlex.data.catalog_import")

using ImportJson = nlohmann::ordered_json;

constexpr int64_t kProgressEvery = 25;
constexpr int64_t kMaxTaxBp = 10000;

// Drops the products' derived data when the file brings at least `from` new products and no
// fewer than the store holds: building it afresh after the rows costs a fraction of what its
// triggers cost for each new product, and at most twice the new products' worth of building.
bool dropDerivedDataFor(int64_t adding, int64_t from, Database& db)
{
    if (adding < std::max<int64_t>(from, 1))
        return false;
    {
        Statement held = db.prepare(QStringLiteral("SELECT COUNT(*) FROM \"products\""));
        if (!held.step() || adding < held.integer(0))
            return false;
    }
    try {
        dropProductDerivedData(db);
    } catch (const std::exception& error) {
        // A part left in place goes on by its triggers; the parts dropped are built again.
        qCWarning(lcCatalogImport, "derived data not dropped for the import: %s", error.what());
    }
    return true;
}

// Copies the log into the store's file with passive checkpoints, which take no lock that a
// sale waits for, until one copies it whole (the next write then starts the log over) or
// `tries` have run: another sale's frames may come after the last, and a reader of the moment
// keeps what it reads in the log until a later commit.
void copyLogWhole(sqlite3* db, const char* schema, int tries)
{
    for (int attempt = 0; attempt < tries; ++attempt) {
        const PassiveCheckpoint done = checkpointPassively(db, schema);
        if (done.outcome == PassiveCheckpoint::Outcome::failed) {
            // The log only grows until a later checkpoint takes it; no row is at stake.
            qCWarning(lcCatalogImport, "checkpoint of the import's log: %s", sqlite3_errstr(done.code));
            return;
        }
        if (done.outcome == PassiveCheckpoint::Outcome::whole)
            return;
    }
}

// The import's connection checkpoints in its commits once the log holds this many pages, as
// SQLite's own checkpoint in the commit does, and once it holds the second number (64 MiB of
// pages of 4 KiB, the size its file is cut back to) it tries again until the log is copied
// whole: a single try seldom was, as a till's sale committed during its copy left its frames
// behind it, so the log grew for hundreds of batches in a row, and the commit that at last
// started it over cut back a file of hundreds of megabytes while a sale waited
// (backup_import_bench, 100,000 products: 650 MiB, 230 ms under the lock; 2.1 GB, 700 ms; at a
// busy machine's load seconds, and sales refused). Not sooner: each start of the log syncs its
// header inside the writer's lock.
constexpr int kLogCheckpointPages = 1000;
constexpr int kLogCopiedWholePages = 16384;
constexpr int kLogCopyTries = 3;

int importLogCommitted(void*, sqlite3* db, const char* schema, int pages)
{
    if (pages >= kLogCheckpointPages)
        copyLogWhole(db, schema, pages >= kLogCopiedWholePages ? kLogCopyTries : 1);
    return SQLITE_OK;
}

const ImportJson* importField(const ImportJson& row, const char* key)
{
    if (!row.is_object())
        return nullptr;
    const auto found = row.find(key);
    return found == row.end() ? nullptr : &*found;
}

const ImportJson& importValue(const ImportJson& row, const char* key)
{
    static const ImportJson none;
    const ImportJson* value = importField(row, key);
    return value ? *value : none;
}

// A JSON value in its text form; null and a missing value give none.
std::optional<QString> importText(const ImportJson& row, const char* key)
{
    const ImportJson* value = importField(row, key);
    if (!value || value->is_null())
        return std::nullopt;
    if (value->is_string())
        return QString::fromStdString(value->get<std::string>());
    return QString::fromStdString(value->dump());
}

std::optional<int64_t> importInt(const ImportJson& row, const char* key)
{
    const ImportJson* value = importField(row, key);
    if (!value || value->is_null())
        return std::nullopt;
    try {
        return codec::intOrNull(*value);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool importFlag(const ImportJson& row, const char* key)
{
    const ImportJson* value = importField(row, key);
    if (!value)
        return true;
    if (value->is_boolean())
        return value->get<bool>();
    if (value->is_number())
        return value->get<double>() != 0;
    if (value->is_string()) {
        const std::string text = value->get<std::string>();
        return text == "true" || text == "1";
    }
    return true;
}

int64_t importMilli(const ImportJson& row, const char* key, int64_t fallback)
{
    const ImportJson* value = importField(row, key);
    if (!value)
        return fallback;
    try {
        return codec::milliFromJson(*value, fallback);
    } catch (const std::exception&) {
        return fallback;
    }
}

I18nMap importNames(const ImportJson& row, const char* key = "nameI18n")
{
    I18nMap names;
    const ImportJson* value = importField(row, key);
    if (!value || !value->is_object())
        return names;
    for (const auto& [language, text] : value->items()) {
        if (!text.is_string())
            continue;
        const QString name = QString::fromStdString(text.get<std::string>());
        if (!name.trimmed().isEmpty())
            names.emplace_back(QString::fromStdString(language), name);
    }
    return names;
}

// The store's names overlaid entry by entry with the file's.
I18nMap overlayNames(I18nMap base, const I18nMap& overlay)
{
    for (const auto& entry : overlay) {
        const QString& language = entry.first;
        auto found = std::find_if(
            base.begin(), base.end(), [&language](const auto& stored) { return stored.first == language; });
        if (found != base.end())
            found->second = entry.second;
        else
            base.push_back(entry);
    }
    return base;
}

// The file's keys as the plan compares them; the products one row at a time when the file
// holds them (a catalogue of any size is never in memory whole).
FileKeys fileKeysOf(const TarlexContent& content)
{
    FileKeys keys = FileKeys::fromParts(content.catalog, content.customers);
    if (content.archive && content.archive->streamsProducts()) {
        content.forEachProduct([&keys](ImportJson&& row) {
            keys.addProduct(row);
            return true;
        });
    }
    return keys;
}

std::unordered_map<QString, ImportJson> rowsById(const ImportJson& section, const char* key)
{
    std::unordered_map<QString, ImportJson> rows;
    for (const ImportJson& row : TarlexContent::rows(section, key)) {
        // The first row of an id, as the plan takes it.
        if (const std::optional<QString> id = importText(row, "id"))
            rows.emplace(*id, row);
    }
    return rows;
}

std::vector<QString> acceptedCurrencies(AppDatabase& database, const StoreRow& store)
{
    std::vector<QString> codes;
    for (const StoreCurrencyRow& row : selectRows(database.db(), database.storeCurrencies(),
             QStringLiteral("WHERE store_id = ? AND (is_active = 1 OR is_primary = 1)"), { store.id }))
        codes.push_back(row.currencyCode);
    return codes;
}

// The codes a price, a balance or a credit limit of the file is taken in: the store's accepted
// currencies and its primary one.
std::set<QString> takenCurrencies(AppDatabase& database, const StoreRow& store)
{
    const std::vector<QString> codes = acceptedCurrencies(database, store);
    std::set<QString> taken(codes.begin(), codes.end());
    taken.insert(store.primaryCurrencyCode);
    return taken;
}

// The rows the import writes besides the products hold no more than the program itself
// writes (as a restored backup) and than their own forms take: an amount or a count beyond the
// largest the program writes (each opening balance of a new customer and their sum in a
// currency, a category's place), a name longer than the names editor takes, a customer's name,
// phone, address or note longer than its field, a credit limit above the form's highest. A row
// beyond them refuses the whole import before anything is written, naming the row and its field.
[[noreturn]] void refuseImportRow(const char* fault, const QString& where)
{
    throw StateError(
        QStringLiteral("Import abgelehnt: ") + QString::fromLatin1(fault) + QStringLiteral(" in ") + where);
}

QString rowName(const char* list, const QString& id)
{
    return QString::fromLatin1(list) + QLatin1Char('[') + id + QLatin1Char(']');
}

void refuseLongNames(const ImportJson& row, const QString& where)
{
    for (const auto& [language, name] : importNames(row)) {
        if (name.trimmed().size() > kProductNameMaxLength)
            refuseImportRow("Text zu lang", where + QStringLiteral(".nameI18n.") + language);
    }
}

void refuseLongText(const ImportJson& row, const char* key, int longest, const QString& where, bool trimmed = false)
{
    const std::optional<QString> text = importText(row, key);
    if (text && (trimmed ? text->trimmed() : *text).size() > longest)
        refuseImportRow("Text zu lang", where + QLatin1Char('.') + QString::fromLatin1(key));
}

void refuseRowsBeyondBounds(const ImportPlan& plan, const std::unordered_map<QString, ImportJson>& categories,
    const std::unordered_map<QString, ImportJson>& brands, const std::unordered_map<QString, ImportJson>& customers,
    const std::set<QString>& accepted)
{
    const auto rowOf = [](const std::unordered_map<QString, ImportJson>& rows, const QString& id) -> const ImportJson& {
        static const ImportJson none = ImportJson::object();
        const auto found = rows.find(id);
        return found == rows.end() ? none : found->second;
    };
    for (const PlannedRef& planned : plan.categories) {
        if (planned.action != u"create")
            continue;
        const ImportJson& row = rowOf(categories, planned.fileId);
        const QString where = rowName("categories", planned.fileId);
        refuseLongNames(row, where);
        if (const std::optional<int64_t> place = importInt(row, "sortOrder"); place && !withinWrittenAmounts(*place))
            refuseImportRow("Wert außerhalb des Bereichs", where + QStringLiteral(".sortOrder"));
    }
    for (const PlannedRef& planned : plan.brands) {
        if (planned.action == u"create")
            refuseLongNames(rowOf(brands, planned.fileId), rowName("brands", planned.fileId));
    }
    for (const PlannedCustomer& planned : plan.customers) {
        if (planned.action != u"create")
            continue;
        const ImportJson& row = rowOf(customers, planned.fileId);
        // A customer without a name is not written.
        if (importText(row, "name").value_or(QString()).trimmed().isEmpty())
            continue;
        const QString where = rowName("customers", planned.fileId);
        refuseLongText(row, "name", kCustomerNameMax, where, true);
        refuseLongText(row, "phone", kCustomerPhoneMax, where);
        refuseLongText(row, "address", kCustomerAddressMax, where);
        refuseLongText(row, "note", kCustomerNoteMax, where);
        const int64_t limit = importInt(row, "creditLimitMinor").value_or(0);
        const std::optional<QString> currency = importText(row, "creditLimitCurrency");
        if (currency && accepted.count(*currency) && limit > kCustomerCreditLimitMaxMinor)
            refuseImportRow("Wert außerhalb des Bereichs", where + QStringLiteral(".creditLimitMinor"));
        std::map<QString, Int128> sums;
        for (const OpeningBalance& balance : planned.openingBalances) {
            const QString in = QStringLiteral("balances[") + planned.fileId + QStringLiteral(", ")
                + balance.currencyCode + QLatin1Char(']');
            if (!withinWrittenAmounts(balance.amountMinor))
                refuseImportRow("Wert außerhalb des Bereichs", in + QStringLiteral(".balanceMinor"));
            Int128& sum = sums[balance.currencyCode];
            sum += balance.amountMinor;
            if (sum > kLargestAmount || sum < -kLargestAmount)
                refuseImportRow("Summe zu groß", in);
        }
    }
}

// A tax rate outside 0 to 100 %, a negative cost and a price not above zero are no values.
std::optional<int64_t> inRange(std::optional<int64_t> value, int64_t low, std::optional<int64_t> high = std::nullopt)
{
    if (!value || *value < low || (high && *value > *high))
        return std::nullopt;
    return value;
}

// The store's products asked for by index on the writer's connection, one key at a time, instead
// of a snapshot of every product held for the planning. The codes are compared as stored: the
// program writes them trimmed.
class StoreProducts final : public TargetProducts {
public:
    // `withNames`: with each product's names, which only a preview's conflicts show.
    explicit StoreProducts(Database& db, bool withNames = false)
        : m_db(db)
        , m_withNames(withNames)
    {
    }
    std::optional<TargetProduct> byId(const QString& id) const override
    {
        return first(QStringLiteral("FROM products WHERE id = ?"), id);
    }
    std::optional<TargetProduct> byBarcode(const QString& barcode) const override
    {
        return first(QStringLiteral("FROM products WHERE barcode = ? ORDER BY rowid DESC LIMIT 1"), barcode);
    }
    std::optional<TargetProduct> bySku(const QString& sku) const override
    {
        return first(QStringLiteral("FROM products WHERE sku = ? AND deleted_at IS NULL ORDER BY rowid LIMIT 1"), sku);
    }

private:
    std::optional<TargetProduct> first(const QString& from, const QString& key) const
    {
        using tarlex::db::mapColumn;
        using tarlex::db::mapOptionalColumn;
        const QString columns = m_withNames
            ? QStringLiteral("SELECT id, barcode, sku, deleted_at IS NOT NULL, name_i18n ")
            : QStringLiteral("SELECT id, barcode, sku, deleted_at IS NOT NULL ");
        const std::vector<ResultRow> rows = m_db.select(columns + from, { key });
        if (rows.empty())
            return std::nullopt;
        const std::vector<SqlValue>& v = rows.front().values();
        return TargetProduct { mapColumn<QString>(v[0], "id"), mapOptionalColumn<QString>(v[1], "barcode"),
            mapOptionalColumn<QString>(v[2], "sku"), mapColumn<bool>(v[3], "deleted"),
            m_withNames ? mapColumn<I18nMap>(v[4], "name_i18n") : I18nMap {} };
    }
    Database& m_db;
    bool m_withNames;
};

} // namespace

// Named rather than file-local: the importer's own types hold these, and they are declared in
// the header.
namespace catalog_import_scratch {

// A product the plan writes: whether it updates a product of the store, and that product's id
// when it is not the one the file's id gives.
struct DueProduct {
    bool update = false;
    std::optional<QString> storeId;
};

int64_t digestHalf(uint64_t half)
{
    return static_cast<int64_t>(half);
}

// The plan's keys and the products it writes, by digest, in a scratch file of the import's own:
// SQLite's private temporary database, deleted when closed and held in memory only up to a small
// page cache, so that the import's memory does not grow with the catalogue.
class ScratchKeys final : public PlanKeys {
public:
    ScratchKeys()
        : m_db(Database::open(QString()))
    {
        m_db->execute(QStringLiteral("PRAGMA cache_size = -1024"));
        m_db->execute(QStringLiteral("PRAGMA journal_mode = OFF"));
        m_db->execute(QStringLiteral("PRAGMA synchronous = OFF"));
        m_db->execute(QStringLiteral("CREATE TABLE keys (kind INTEGER NOT NULL, high INTEGER NOT NULL, low INTEGER "
                                     "NOT NULL, PRIMARY KEY (kind, high, low)) WITHOUT ROWID"));
        m_db->execute(QStringLiteral("CREATE TABLE claims (high INTEGER NOT NULL, low INTEGER NOT NULL, target_high "
                                     "INTEGER NOT NULL, target_low INTEGER NOT NULL, PRIMARY KEY (high, low)) "
                                     "WITHOUT ROWID"));
        m_db->execute(QStringLiteral("CREATE TABLE due (high INTEGER NOT NULL, low INTEGER NOT NULL, is_update "
                                     "INTEGER NOT NULL, store_id TEXT, PRIMARY KEY (high, low)) WITHOUT ROWID"));
        m_db->execute(QStringLiteral("CREATE TABLE shown (high INTEGER NOT NULL, low INTEGER NOT NULL, target_id TEXT "
                                     "NOT NULL, names TEXT NOT NULL, PRIMARY KEY (high, low)) WITHOUT ROWID"));
    }

    void addNamed(const KeyDigest& storeId) override { addKey(0, storeId); }
    bool named(const KeyDigest& storeId) const override
    {
        return rowOf(QStringLiteral("SELECT 1 FROM keys WHERE kind = 0 AND high = ? AND low = ?"), storeId).has_value();
    }
    bool addPlanned(const KeyDigest& fileId) override { return addKey(1, fileId); }
    std::optional<KeyDigest> claim(const KeyDigest& barcode) const override
    {
        const std::optional<std::vector<SqlValue>> v
            = rowOf(QStringLiteral("SELECT target_high, target_low FROM claims WHERE high = ? AND low = ?"), barcode);
        if (!v)
            return std::nullopt;
        return KeyDigest { static_cast<uint64_t>(std::get<int64_t>(v->at(0))),
            static_cast<uint64_t>(std::get<int64_t>(v->at(1))) };
    }
    void setClaim(const KeyDigest& barcode, const KeyDigest& storeId, bool replace) override
    {
        m_db->execute(replace ? QStringLiteral("INSERT OR REPLACE INTO claims VALUES (?, ?, ?, ?)")
                              : QStringLiteral("INSERT OR IGNORE INTO claims VALUES (?, ?, ?, ?)"),
            { digestHalf(barcode.high), digestHalf(barcode.low), digestHalf(storeId.high), digestHalf(storeId.low) });
    }

    // The names kept in the form the products' own names take.
    void setShown(const KeyDigest& barcode, const Shown& shown) override
    {
        m_db->execute(QStringLiteral("INSERT OR REPLACE INTO shown VALUES (?, ?, ?, ?)"),
            { digestHalf(barcode.high), digestHalf(barcode.low), shown.targetId, tarlex::db::sqlOf(shown.names) });
    }
    std::optional<Shown> shown(const KeyDigest& barcode) const override
    {
        const std::optional<std::vector<SqlValue>> v
            = rowOf(QStringLiteral("SELECT target_id, names FROM shown WHERE high = ? AND low = ?"), barcode);
        if (!v)
            return std::nullopt;
        return Shown { tarlex::db::mapColumn<QString>(v->at(0), "target_id"),
            tarlex::db::mapColumn<I18nMap>(v->at(1), "names") };
    }

    // A planned product, counted as due; a skipped one, counted in `skipped`.
    void addDue(const PlannedProduct& planned, const ProductPlanner& planner, int64_t& skipped)
    {
        if (planned.action != u"create" && planned.action != u"update") {
            ++skipped;
            return;
        }
        const KeyDigest key = KeyDigest::of(planned.fileId);
        const bool moved = planned.targetId && *planned.targetId != planner.idFor(planned.fileId);
        m_db->execute(QStringLiteral("INSERT OR IGNORE INTO due VALUES (?, ?, ?, ?)"),
            { digestHalf(key.high), digestHalf(key.low), int64_t(planned.action == u"update" ? 1 : 0),
                moved ? SqlValue(*planned.targetId) : SqlValue() });
        m_dueLeft += m_db->changes();
    }
    // The product due for a file id, taken: a later row of the id finds none.
    std::optional<DueProduct> takeDue(const KeyDigest& fileId)
    {
        const std::vector<ResultRow> rows
            = m_db->select(QStringLiteral("SELECT is_update, store_id FROM due WHERE high = ? AND low = ?"),
                { digestHalf(fileId.high), digestHalf(fileId.low) });
        if (rows.empty())
            return std::nullopt;
        m_db->execute(QStringLiteral("DELETE FROM due WHERE high = ? AND low = ?"),
            { digestHalf(fileId.high), digestHalf(fileId.low) });
        --m_dueLeft;
        const std::vector<SqlValue>& v = rows.front().values();
        DueProduct due;
        due.update = std::get<int64_t>(v[0]) != 0;
        if (const QString* id = std::get_if<QString>(&v[1]))
            due.storeId = *id;
        return due;
    }
    // The planned products not taken yet.
    int64_t dueLeft() const { return m_dueLeft; }
    // Forgets the products due, once the file holds no more rows for them.
    void dropDue()
    {
        m_db->execute(QStringLiteral("DELETE FROM due"));
        m_dueLeft = 0;
    }
    Database& db() { return *m_db; }

private:
    // The row that `sql` (which asks for a digest's two halves) finds for `key`.
    std::optional<std::vector<SqlValue>> rowOf(const QString& sql, const KeyDigest& key) const
    {
        const std::vector<ResultRow> rows = m_db->select(sql, { digestHalf(key.high), digestHalf(key.low) });
        if (rows.empty())
            return std::nullopt;
        return rows.front().values();
    }
    bool addKey(int kind, const KeyDigest& key)
    {
        m_db->execute(QStringLiteral("INSERT OR IGNORE INTO keys VALUES (?, ?, ?)"),
            { int64_t(kind), digestHalf(key.high), digestHalf(key.low) });
        return m_db->changes() > 0;
    }
    std::unique_ptr<Database> m_db;
    int64_t m_dueLeft = 0;
};

} // namespace catalog_import_scratch

using catalog_import_scratch::DueProduct;
using catalog_import_scratch::ScratchKeys;

// The connection and repositories the rows are written through: the importer's own on the
// screens' thread, or a connection of the run's own with repositories over it.
struct CatalogImporter::Writers {
    std::unique_ptr<AppDatabase> ownDatabase;
    // The file's checkpoints, held while the own connection writes; given back before it closes.
    std::unique_ptr<LogCheckpointsHeld> ownCheckpoints;
    std::unique_ptr<SessionActor> ownSession;
    std::unique_ptr<AppClock> ownClock;
    AppDatabase* database = nullptr;
    std::shared_ptr<CatalogRepository> catalog;
    std::shared_ptr<CategoryRepository> categories;
    std::shared_ptr<StockRepository> stock;
    std::shared_ptr<CustomerRepository> customers;
    std::shared_ptr<StoreUnitRepository> units;
    // The tables the own connection's commits wrote since the screens' thread last heard.
    TableSet written;
    // The member's right to write products and count their stock, read once in a batch (at its
    // first product) instead of once for each row's save and count.
    std::optional<CheckedRun> productRun;
    std::optional<CheckedRun> countRun;
    // The store and its units as the batch's saves read them, once a batch.
    std::optional<ProductWriteFacts> facts;
    Subscription listening;

    bool ownConnection() const { return ownDatabase != nullptr; }
};

struct CatalogImporter::Run {
    std::shared_ptr<CatalogImporter> importer;
    std::shared_ptr<const TarlexContent> content;
    Progress onProgress;
    Done done;
    // The member the import was begun for; every batch stops once another is signed in.
    std::optional<QString> memberId;
    std::optional<int64_t> clockOffsetMs;
    std::unique_ptr<Writers> writers;
    // The categories' and brands' steps, then (at `productPhaseAt`) the products, read from the
    // file as their turn comes, then the customers' steps.
    std::vector<std::function<void(Writers&)>> steps;
    size_t next = 0;
    size_t productPhaseAt = 0;
    // The planned products by their id in the file, each taken by the first row of its id, and
    // the planner that derives the rest of each one's plan from its row as it did when planning.
    std::shared_ptr<ScratchKeys> productsDue;
    std::shared_ptr<const ProductPlanner> planner;
    int64_t productsPlanned = 0;
    std::function<void(Writers&, const PlannedProduct&, const ImportJson& file)> writeProduct;
    std::unique_ptr<ProductRowFeed> feed;
    // The products' derived data was dropped for the rows (Parts::rebuildDerivedFrom) and is
    // not built again yet.
    bool derivedDropped = false;
    bool productsRead = false;
    int64_t doneSteps = 0;
    CatalogImportResult result;
    // Product id -> archive path, queue order; each image is read from the file only when its
    // turn comes, so that no more than one is held at a time.
    std::vector<std::pair<QString, QString>> images;
    std::unordered_map<QString, size_t> imageAt; // product id -> its place in `images`
    // The images of the batch being written, queued in `images` after its commit.
    std::vector<std::pair<QString, QString>> batchImages;
    std::map<QString, int64_t> activity;
    // What a batch written off the screens' thread leaves for them: its progress notes and the
    // failure that stopped it.
    std::vector<std::pair<int64_t, int64_t>> progressDue;
    std::exception_ptr failure;

    void schedule(const std::shared_ptr<Run>& self);
    // Whether every step was taken; the steps with the products planned, whatever the file holds.
    bool finished() const;
    int64_t totalSteps() const;
    // The next step to write in the batch, none after the last; throws when the file's rows no
    // longer read.
    std::function<void()> nextStep(Writers& w);
    void writeBatch();
    // The rows of one batch and its commit.
    void writeRows();
    // On the import's own connection, after its last batch: what its commits left unsynced
    // made durable, and the connection's commits synced again.
    void settle();
    // Writes the steps taken for a batch again, each in a savepoint of its own, after the batch
    // written whole was undone for a row of it that was refused.
    void writeRowByRow(Writers& w, const std::vector<std::function<void()>>& taken);
    // Counts a step written, and its progress note when one is due.
    void stepDone();
    // The batch's images, after its commit, in the queue of the import's images.
    void queueBatchImages();
    // On the import's own connection, once its rows are written or it failed: the derived data
    // dropped for them built again.
    void buildDerivedAgain();
    void afterBatch(const std::shared_ptr<Run>& self);
    void finishImages(const std::shared_ptr<Run>& self, size_t index);
    void fail(std::exception_ptr error)
    {
        feed.reset();
        writers.reset();
        Done callback = std::move(done);
        done = nullptr;
        if (callback)
            callback(std::nullopt, error);
    }
};

CatalogImporter::Defer CatalogImporter::nextLoopTurn()
{
    return [](std::function<void()> next) { QTimer::singleShot(0, QCoreApplication::instance(), std::move(next)); };
}

CatalogImporter::Offload CatalogImporter::onAWorker()
{
    return [](std::function<void()> work, std::function<void()> then) {
        onWorker(
            [work = std::move(work)] {
                work();
                return true;
            },
            [then = std::move(then)](bool) { then(); });
    };
}

CatalogImporter::CatalogImporter(Parts parts)
    : m_parts(std::move(parts))
{
}

Actor CatalogImporter::actor() const
{
    return m_parts.catalog->context().sessionActor();
}

bool CatalogImporter::mayImport() const
{
    return checkAccess(*m_parts.database, actor(), QString::fromLatin1(kImportRight)) == Access::allowed;
}

bool CatalogImporter::mayImportCustomers() const
{
    return checkAccess(*m_parts.database, actor(), QString::fromLatin1(kImportCustomersRight)) == Access::allowed;
}

TargetSnapshot CatalogImporter::snapshot()
{
    return snapshotOf(*m_parts.database);
}

TargetSnapshot CatalogImporter::snapshotOf(AppDatabase& database, bool withProducts)
{
    const StoreRow store = requireStore(database);
    TargetSnapshot target;
    target.primaryCurrency = store.primaryCurrencyCode;
    target.currencies = acceptedCurrencies(database, store);
    for (const CategoryRow& row : selectRows(database.db(), database.categories()))
        target.categories.push_back({ row.id, row.nameI18n, row.deletedAt.has_value() });
    for (const BrandRow& row : selectRows(database.db(), database.brands()))
        target.brands.push_back({ row.id, row.nameI18n, row.deletedAt.has_value() });
    // Only the columns the plan compares: a large catalogue's full rows would hold the screens.
    using tarlex::db::mapColumn;
    using tarlex::db::mapOptionalColumn;
    const std::vector<ResultRow> products = withProducts
        ? database.db().select(
            QStringLiteral("SELECT id, barcode, sku, deleted_at IS NOT NULL, name_i18n FROM products"))
        : std::vector<ResultRow> {};
    target.products.reserve(products.size());
    for (const ResultRow& row : products) {
        const std::vector<SqlValue>& v = row.values();
        target.products.push_back({ mapColumn<QString>(v[0], "id"), mapOptionalColumn<QString>(v[1], "barcode"),
            mapOptionalColumn<QString>(v[2], "sku"), mapColumn<bool>(v[3], "deleted"),
            mapColumn<I18nMap>(v[4], "name_i18n") });
    }
    for (const CustomerRow& row : selectRows(database.db(), database.customers()))
        target.customers.push_back({ row.id, row.name, row.phone, row.deletedAt.has_value() });
    return target;
}

CatalogImporter::PlanRequest CatalogImporter::planRequest(const TarlexContent& content, const PlanOptions& options)
{
    const StoreRow store = requireStore(*m_parts.database);
    PlanRequest request;
    if (!content.manifest.storeId.isEmpty())
        request.fileStore = content.manifest.storeId;
    // Customers are planned only for a member who may book their balances.
    request.options = options.importCustomers && !mayImportCustomers()
        ? options.copyWith(std::nullopt, std::nullopt, false, false)
        : options;
    // An opening balance is a decision on a balance, the store settings' right (a manager's
    // import would otherwise stop at the first customer with one).
    if (request.options.openingBalances
        && checkAccess(*m_parts.database, actor(), QString::fromLatin1(kOpeningBalancesRight)) != Access::allowed)
        request.options = request.options.copyWith(std::nullopt, std::nullopt, std::nullopt, false);
    request.storeId = store.id;
    return request;
}

ImportPlan CatalogImporter::preview(const TarlexContent& content, const PlanOptions& options)
{
    const PlanRequest request = planRequest(content, options);
    return planImport(fileKeysOf(content), request.options, request.fileStore, snapshot(), request.storeId);
}

void CatalogImporter::offload(std::function<void()> work, std::function<void()> then)
{
    if (m_parts.offload) {
        m_parts.offload(std::move(work), std::move(then));
        return;
    }
    work();
    then();
}

// The file's side of an import, worked out off the screens' thread: the plan and the file's
// rows by id.
struct CatalogImporter::Prepared {
    // Without the products: those are in `due`.
    ImportPlan plan;
    std::shared_ptr<ScratchKeys> due = std::make_shared<ScratchKeys>();
    std::shared_ptr<const ProductPlanner> planner;
    int64_t productsSkipped = 0;
    std::unordered_map<QString, ImportJson> categories;
    std::unordered_map<QString, ImportJson> brands;
    std::unordered_map<QString, ImportJson> customers;
    std::exception_ptr error;
};

void CatalogImporter::previewOffThread(
    std::shared_ptr<const TarlexContent> content, const PlanOptions& options, PreviewDone done)
{
    PlanRequest request;
    const bool ownConnection = bool(m_parts.openWriter);
    try {
        request = planRequest(*content, options);
        // Without a connection of its own the store is read here, once, and kept for the next
        // previews (a sheet's switches change only the options).
        if (!ownConnection && !m_previewTarget)
            m_previewTarget = std::make_shared<const TargetSnapshot>(snapshot());
    } catch (...) {
        done(std::nullopt, std::current_exception());
        return;
    }
    auto plan = std::make_shared<std::optional<ImportPlan>>();
    auto error = std::make_shared<std::exception_ptr>();
    offload(
        [self = shared_from_this(), ownConnection, content, request, target = m_previewTarget, plan, error] {
            try {
                if (ownConnection) {
                    // On a connection of its own, the products planned as the file streams
                    // against the store's found by index: neither the file's products, nor the
                    // store's, nor a plan of each is held, whatever the catalogue's size.
                    const std::unique_ptr<AppDatabase> reader = self->m_parts.openWriter();
                    Prepared prepared;
                    self->planStreamed(*content, request, *reader, prepared, true);
                    *plan = std::move(prepared.plan);
                } else {
                    *plan = planImport(
                        fileKeysOf(*content), request.options, request.fileStore, *target, request.storeId);
                }
            } catch (...) {
                *error = std::current_exception();
            }
        },
        [plan, error, done = std::move(done)] { done(std::move(*plan), *error); });
}

void CatalogImporter::planStreamed(const TarlexContent& content, const PlanRequest& request, AppDatabase& database,
    Prepared& prepared, bool forPreview)
{
    // The categories, brands and customers as before; the products read from the file twice
    // in its order (for the ids it names, then for their plan) and each planned against the
    // store's rows found by index, so that neither the file's products nor the store's are held.
    FileKeys keys = FileKeys::fromParts(content.catalog, content.customers);
    keys.products.clear();
    const TargetSnapshot target = snapshotOf(database, false);
    prepared.plan = planImport(keys, request.options, request.fileStore, target, request.storeId);
    const StoreProducts store(database.db(), forPreview);
    ScratchKeys& scratch = *prepared.due;
    auto planner = std::make_shared<ProductPlanner>(prepared.plan, request.options, request.storeId,
        target.primaryCurrency, target.currencies, &store, &scratch, forPreview);
    // Each pass one transaction of the scratch file's own; the store's file is only read.
    Transaction named(scratch.db());
    content.forEachProduct([&planner](ImportJson&& row) {
        if (const std::optional<FileProduct> product = fileProductOf(row))
            planner->name(*product);
        return true;
    });
    named.commit();
    Transaction planned(scratch.db());
    content.forEachProduct([&planner, &prepared, &scratch, forPreview](ImportJson&& row) {
        if (const std::optional<FileProduct> product = fileProductOf(row); product && !product->deleted) {
            const PlannedProduct planned = planner->plan(*product);
            // A preview shows the counts and the first conflicts: nothing is due.
            if (!forPreview)
                scratch.addDue(planned, *planner, prepared.productsSkipped);
        }
        return true;
    });
    planned.commit();
    planner->finish(prepared.plan);
    prepared.planner = std::move(planner);
}

void CatalogImporter::apply(
    std::shared_ptr<const TarlexContent> content, const PlanOptions& options, Progress onProgress, Done done)
{
    auto run = std::make_shared<Run>();
    run->importer = shared_from_this();
    run->content = content;
    run->onProgress = std::move(onProgress);
    run->done = std::move(done);
    PlanRequest request;
    std::shared_ptr<const TargetSnapshot> target;
    try {
        // Nothing is read or written for a member who may not change products.
        if (!mayImport())
            throw CatalogException(QStringLiteral("forbidden"));
        // Planned again against the store as it is now, not as the previews saw it.
        request = planRequest(*content, options);
        run->memberId = actor().userId();
        if (m_parts.clock)
            run->clockOffsetMs = m_parts.clock->offsetMs();
        run->writers = std::make_unique<Writers>();
        if (!m_parts.openWriter) {
            Writers& writers = *run->writers;
            writers.database = m_parts.database.get();
            writers.catalog = m_parts.catalog;
            writers.categories = m_parts.categories;
            writers.stock = m_parts.stock;
            writers.customers = m_parts.customers;
            writers.units = m_parts.units;
            target = std::make_shared<const TargetSnapshot>(snapshot());
        }
    } catch (...) {
        run->fail(std::current_exception());
        return;
    }
    auto prepared = std::make_shared<Prepared>();
    offload(
        [self = shared_from_this(), run, content, request, target, prepared] {
            try {
                Writers& writers = *run->writers;
                // With a writer of its own the store is read on that connection, and the row
                // steps are made there too, beside the planning.
                if (!target)
                    self->openWriters(writers, run->memberId, run->clockOffsetMs);
                if (target) {
                    // The rows written between the screens' turns on their own connection: the
                    // plan is made whole from the snapshot taken there.
                    prepared->plan = planImport(
                        fileKeysOf(*content), request.options, request.fileStore, *target, request.storeId);
                    auto planner = std::make_shared<ProductPlanner>(prepared->plan, request.options, request.storeId,
                        target->primaryCurrency, target->currencies, nullptr, nullptr, false);
                    Transaction due(prepared->due->db());
                    for (const PlannedProduct& planned : prepared->plan.products)
                        prepared->due->addDue(planned, *planner, prepared->productsSkipped);
                    due.commit();
                    prepared->plan.products.clear();
                    prepared->planner = std::move(planner);
                } else {
                    self->planStreamed(*content, request, *writers.database, *prepared);
                }
                prepared->categories = rowsById(content->catalog, "categories");
                prepared->brands = rowsById(content->catalog, "brands");
                prepared->customers = rowsById(content->customers, "customers");
                {
                    // Checked before anything is written, the products' derived data included.
                    std::set<QString> accepted;
                    if (target) {
                        accepted.insert(target->currencies.begin(), target->currencies.end());
                        accepted.insert(target->primaryCurrency);
                    } else {
                        accepted = takenCurrencies(*writers.database, requireStore(*writers.database));
                    }
                    refuseRowsBeyondBounds(
                        prepared->plan, prepared->categories, prepared->brands, prepared->customers, accepted);
                }
                if (writers.ownConnection()) {
                    // Before any of its rows is written.
                    run->derivedDropped = dropDerivedDataFor(
                        prepared->plan.counts.productsNew, self->m_parts.rebuildDerivedFrom, writers.database->db());
                    self->build(run, *prepared, writers);
                    // Freed here, not on the screens' thread: at a large catalogue the plan and
                    // the rows it was made from take a while to free.
                    Prepared built;
                    std::swap(built, *prepared);
                }
            } catch (...) {
                prepared->error = std::current_exception();
                // The import ends here: what was dropped for its rows is built again at once.
                if (run->writers->ownConnection())
                    run->buildDerivedAgain();
            }
        },
        [self = shared_from_this(), run, prepared] {
            if (prepared->error) {
                run->fail(prepared->error);
                return;
            }
            Writers& writers = *run->writers;
            if (!writers.ownConnection()) {
                try {
                    self->build(run, *prepared, writers);
                } catch (...) {
                    run->fail(std::current_exception());
                    return;
                }
            } else if (!writers.written.empty()) {
                // The own units made before the rows.
                self->m_parts.database->db().markWritten(std::exchange(writers.written, {}));
            }
            // The first batch gets a turn of its own too: building the steps was this turn's
            // work.
            run->schedule(run);
        });
}

void CatalogImporter::openWriters(
    Writers& writers, const std::optional<QString>& memberId, std::optional<int64_t> clockOffsetMs)
{
    writers.ownDatabase = m_parts.openWriter();
    // Its batches' commits are not synced each: an import can be run again, and its second run
    // finds every product of the first, so a power cut may lose its last batches, as long as it
    // loses no part of one (in the log each commit stays whole and the file sound). Its end is
    // synced before it reports done (Run::settle); a sale's commit on another connection stays
    // synced. About a third of the import's time was its batches' synced commits.
    writers.ownDatabase->db().execute(QStringLiteral("PRAGMA synchronous = NORMAL"));
    writers.ownDatabase->db().select(
        QStringLiteral("PRAGMA journal_size_limit = ") + QString::number(std::max<int64_t>(0, m_parts.logSizeLimit)));
    // The screens' clock is theirs alone; this one dates the rows with its correction.
    writers.ownClock = std::make_unique<AppClock>();
    if (clockOffsetMs)
        writers.ownClock->adoptServerOffset(*clockOffsetMs);
    writers.database = writers.ownDatabase.get();
    // Its checkpoints stay inside its batches' commits: on a worker of their own they let the log
    // grow while the batches follow each other, and a till's write beside the import then waited
    // up to 700 ms instead of 130 (backup_import_bench). The screens' checkpointer leaves the log
    // to them meanwhile, instead of copying the same log beside them.
    writers.ownCheckpoints = std::make_unique<LogCheckpointsHeld>(writers.ownDatabase->db().handle());
    // In place of SQLite's own checkpoint in the commit, which tries once.
    sqlite3_wal_hook(writers.ownDatabase->db().handle(), &importLogCommitted, nullptr);
    writers.ownSession = std::make_unique<SessionActor>();
    if (memberId)
        writers.ownSession->set(*memberId);
    AppDatabase& database = *writers.database;
    const SessionActor* session = writers.ownSession.get();
    writers.catalog = std::make_shared<CatalogRepository>(database, writers.ownClock.get(), session);
    writers.categories = std::make_shared<CategoryRepository>(database, writers.ownClock.get(), session);
    writers.stock = std::make_shared<StockRepository>(database, writers.ownClock.get(), session);
    writers.customers = std::make_shared<CustomerRepository>(database, writers.ownClock.get(), session);
    writers.units = std::make_shared<StoreUnitRepository>(database, writers.ownClock.get(), session);
    Writers* target = &writers;
    writers.listening = database.db().addChangeListener(
        [target](const TableSet& tables) { target->written.insert(tables.begin(), tables.end()); });
}

void CatalogImporter::build(const std::shared_ptr<Run>& run, Prepared& prepared, Writers& writers)
{
    const std::shared_ptr<const TarlexContent>& content = run->content;
    {
        const ImportPlan& plan = prepared.plan;
        AppDatabase& database = *writers.database;
        // Off the screens' thread the member is the writers' own session's, the one the import
        // was begun for: the screens' session is theirs alone.
        const Actor actor = writers.catalog->context().sessionActor();
        const std::optional<QString> actorUserId = actor.userId();
        const auto& categories = prepared.categories;
        const auto& brands = prepared.brands;
        const auto& customers = prepared.customers;

        std::unordered_map<QString, QString> categoryTargets;
        for (const PlannedRef& row : plan.categories)
            categoryTargets.emplace(row.fileId, row.targetId);
        for (const PlannedRef& row : plan.categories) {
            if (row.action != u"create") {
                run->steps.emplace_back([](Writers&) {});
                continue;
            }
            run->activity[QStringLiteral("categories")] += 1;
            run->steps.emplace_back([row, categoryTargets, actor,
                                        file = categories.count(row.fileId) ? categories.at(row.fileId)
                                                                            : ImportJson::object()](Writers& w) {
                static const QRegularExpression colour(QRegularExpression::anchoredPattern("#[0-9a-fA-F]{6}"));
                CategoryDraft draft;
                draft.id = row.targetId;
                draft.nameI18n = importNames(file);
                const std::optional<QString> code = importText(file, "colorCode");
                draft.colorCode = code && colour.match(*code).hasMatch() ? *code : QStringLiteral("#3B82F6");
                if (const std::optional<QString> parent = importText(file, "parentId")) {
                    if (const auto found = categoryTargets.find(*parent); found != categoryTargets.end())
                        draft.parentId = found->second;
                }
                draft.sortOrder = importInt(file, "sortOrder").value_or(100);
                w.categories->saveCategory(draft, actor);
            });
        }
        for (const PlannedRef& row : plan.brands) {
            if (row.action != u"create") {
                run->steps.emplace_back([](Writers&) {});
                continue;
            }
            run->activity[QStringLiteral("brands")] += 1;
            const auto brandRow = brands.find(row.fileId);
            const ImportJson file = brandRow == brands.end() ? ImportJson::object() : brandRow->second;
            run->steps.emplace_back([row, actor, file](Writers& w) {
                BrandDraft draft;
                draft.id = row.targetId;
                draft.nameI18n = importNames(file);
                w.categories->saveBrand(draft, actor);
            });
        }

        // Own units first, outside the row steps: the products below need their ids.
        const StoreRow store = requireStore(database);
        std::vector<TargetUnit> ownUnits;
        for (const StoreUnitRow& unit : selectRows(database.db(), database.storeUnits(),
                 QStringLiteral("WHERE store_id = ? ORDER BY created_at, id"), { store.id })) {
            if (!unit.builtinKey && unit.name)
                ownUnits.push_back({ unit.id, *unit.name, unit.allowsDecimal });
        }
        int placeholderCount = 0;
        const UnitImportPlan unitPlan
            = planUnitImport(readFileUnits(importValue(content->catalog, "storeUnits")), ownUnits, [&placeholderCount] {
                  return QChar(u'\0') + QStringLiteral("neu-") + QString::number(placeholderCount++);
              });
        std::map<QString, QString> created;
        for (const UnitCreate& create : unitPlan.creates) {
            try {
                const StoreUnitRow row = writers.units->createCustomUnit(create.allowsDecimal, create.name);
                if (!create.active)
                    writers.units->setUnitActive(row.id, false);
                created[create.key] = row.id;
                ++run->result.unitsCreated;
            } catch (const StoreUnitException&) {
                ++run->result.unitsSkipped;
            }
        }
        run->result.unitsMatched = unitPlan.matched;
        run->result.unitsSkipped += int64_t(unitPlan.skipped.size());
        auto unitMap = std::make_shared<std::map<QString, QString>>();
        for (const auto& [fileId, target] : unitPlan.map) {
            if (!target.startsWith(QChar(u'\0')))
                (*unitMap)[fileId] = target;
            else if (const auto found = created.find(target); found != created.end())
                (*unitMap)[fileId] = found->second;
        }
        const auto refs = std::make_shared<const std::vector<StoreUnitRef>>(storeUnitRefs(database, store.id));
        auto ownIds = std::make_shared<QSet<QString>>();
        for (const StoreUnitRef& ref : *refs) {
            if (!ref.builtinKey && ref.name)
                ownIds->insert(ref.id);
        }

        Run* r = run.get();
        r->productsDue = std::move(prepared.due);
        r->productsPlanned = r->productsDue->dueLeft();
        r->planner = std::move(prepared.planner);
        r->result.skipped += prepared.productsSkipped;
        r->productPhaseAt = r->steps.size();
        {
            r->writeProduct = [this, r, unitMap, refs, ownIds, actor, actorUserId](
                                  Writers& w, const PlannedProduct& planned, const ImportJson& file) {
                const QString targetId = *planned.targetId;
                const bool creating = planned.action == u"create";
                std::optional<ProductDetail> existing;
                if (!creating)
                    existing = w.catalog->productById(targetId);
                std::optional<QString> barcode = importText(file, "barcode");
                if (barcode)
                    barcode = barcode->trimmed();
                ImportJson priceRow = ImportJson::object();
                for (ImportJson& candidate : TarlexContent::rows(file, "prices")) {
                    if (importText(candidate, "currencyCode") == planned.currencyCode) {
                        priceRow = std::move(candidate);
                        break;
                    }
                }
                const QString unit = resolveProductUnit(*ownIds, creating, importedUnit(file, *unitMap),
                    importText(file, "unitKey").value_or(QStringLiteral("piece")),
                    existing ? std::optional<QString>(existing->product.unitKey) : std::nullopt);
                const UnitDef unitDefinition = unitDef(unit, *refs);
                const Levels fileLevels = normalizeLevels(importValue(file, "midLabel"),
                    importValue(file, "midNameKey"), importValue(file, "midQty"), importValue(file, "packLabel"),
                    importValue(file, "packNameKey"), importValue(file, "packQty"), unitDefinition);
                const bool hasPack = importField(file, "packQty") != nullptr;
                QString unitKey = unit;
                bool keepUnit = false;
                bool convert = false;
                if (existing && existing->product.unitKey != unit) {
                    const ProductRow& old = existing->product;
                    const Levels levels = hasPack
                        ? fileLevels
                        : storedLevels(ImportJson(old.packLabel.value_or(QString()).toStdString()),
                            old.packNameKey ? ImportJson(old.packNameKey->toStdString()) : ImportJson(),
                            old.packQty ? ImportJson(*old.packQty) : ImportJson(),
                            old.midQty ? ImportJson(*old.midQty) : ImportJson(),
                            old.midNameKey ? ImportJson(old.midNameKey->toStdString()) : ImportJson(),
                            old.midLabel ? ImportJson(old.midLabel->toStdString()) : ImportJson());
                    const UnitChange change = w.catalog->unitChangeFor(targetId, unit, levels);
                    if (change.kind == UnitChangeKind::blocked && !planned.stockTarget) {
                        keepUnit = true;
                        unitKey = old.unitKey;
                    } else {
                        convert = change.kind == UnitChangeKind::convert;
                    }
                }
                ProductDraft draft;
                draft.id = targetId;
                draft.nameI18n = overlayNames(existing ? existing->product.nameI18n : I18nMap {}, importNames(file));
                draft.categoryId = planned.categoryId;
                draft.brandId = planned.brandId;
                draft.barcode = barcode;
                draft.sku = importText(file, "sku");
                draft.unitKey = unitKey;
                draft.minStockMilli = importMilli(file, "minStockWarning", 5000);
                draft.isDiscountAllowed = importFlag(file, "isDiscountAllowed");
                draft.taxBp = inRange(importInt(file, "taxBp"), 0, kMaxTaxBp);
                if (const ImportJson* attributes = importField(file, "attributes");
                    attributes && attributes->is_object())
                    draft.attributes = *attributes;
                draft.imagePath = existing ? existing->product.imagePath : std::nullopt;
                draft.isActive = importFlag(file, "isActive");
                if (hasPack && !keepUnit)
                    draft.pack = fileLevels.pack;
                if (importField(file, "midQty") && !keepUnit)
                    draft.mid = fileLevels.mid;
                if (const ImportJson* saleUnit = importField(file, "defaultSaleUnit"); saleUnit && !keepUnit)
                    draft.defaultSaleUnit
                        = saleUnit->is_null() ? QStringLiteral("base") : importText(file, "defaultSaleUnit").value();

                PriceDraft priceDraft;
                priceDraft.currencyCode = planned.currencyCode.value_or(QString());
                priceDraft.sellMinor = importInt(priceRow, "sellMinor").value_or(0);
                if (priceDraft.sellMinor <= 0 || priceDraft.sellMinor > kProductPriceMaxMinor) {
                    // Another row of the same currency than the one planned: the plan's own check.
                    ++r->result.skipped;
                    return;
                }
                if (m_parts.canSeeCost)
                    priceDraft.costMinor = inRange(importInt(priceRow, "costMinor"), 0, kProductPriceMaxMinor);
                if (importField(priceRow, "packSellMinor"))
                    priceDraft.packSellMinor = inRange(importInt(priceRow, "packSellMinor"), 1, kProductPriceMaxMinor);
                if (importField(priceRow, "midSellMinor"))
                    priceDraft.midSellMinor = inRange(importInt(priceRow, "midSellMinor"), 1, kProductPriceMaxMinor);

                std::vector<BarcodeDraft> extras;
                for (const ImportJson& extra : TarlexContent::rows(file, "barcodes")) {
                    std::optional<QString> code = importText(extra, "barcode");
                    if (!code)
                        continue;
                    *code = code->trimmed();
                    if (code->isEmpty() || code->size() > kProductCodeMaxLength || code == barcode)
                        continue;
                    // Asked of the file as it is, the rows written so far included, rather than
                    // of a map of every barcode of the store held for the whole import.
                    if (!w.database->db()
                             .select(QStringLiteral("SELECT 1 FROM products WHERE barcode = ? AND id <> ? LIMIT 1"),
                                 { *code, targetId })
                             .empty())
                        continue;
                    extras.push_back({ *code, importMilli(extra, "packSize", 1000) });
                }
                ProductSave save;
                save.prices = std::vector<PriceDraft> { priceDraft };
                save.dropOtherCurrencies = true;
                save.barcodes = extras;
                save.userId = actorUserId;
                save.actingFor = actor;
                save.startTracked = creating && planned.stockTarget.has_value();
                if (!w.productRun)
                    w.productRun = w.catalog->beginWrites(actor);
                save.run = &*w.productRun;
                if (!w.facts)
                    w.facts = w.catalog->writeFacts();
                save.facts = &*w.facts;
                try {
                    if (convert)
                        w.catalog->changeUnitWithConversion(draft, save);
                    else
                        w.catalog->saveProduct(draft, save);
                } catch (const DuplicateBarcodeException&) {
                    ++r->result.skipped;
                    throw;
                }
                ++(creating ? r->result.created : r->result.updated);
                if (planned.stockTarget) {
                    const int64_t counted = codec::milliFromJson(ImportJson(planned.stockTarget->toStdString()));
                    if (!w.countRun)
                        w.countRun = w.stock->beginCounts(actor);
                    if (w.stock->countStock(counted, targetId, actorUserId, std::nullopt, false, actor, &*w.countRun)) {
                        // The count's movement started the tracking already.
                        r->activity[QStringLiteral("stock")] += 1;
                    } else {
                        // A count that matched the stock: the product is tracked from now on all the same.
                        Database& db = w.database->db();
                        Transaction mark(db);
                        db.execute(
                            QStringLiteral("UPDATE products SET stock_tracked = 1 WHERE id = ? AND stock_tracked = 0"),
                            { targetId });
                        if (db.changes() > 0)
                            w.catalog->context().outbox().markDirty(SyncKind::products, targetId);
                        mark.commit();
                    }
                }
                if (const std::optional<QString> reference = importText(file, "imagePath");
                    reference && (creating || !existing->product.imagePath)) {
                    if (const std::optional<QString> path = r->content->imagePathOf(*reference);
                        path && r->content->holdsImage(*path)) {
                        // Queued once the batch is committed: a batch written again leaves
                        // none of its first try's behind.
                        r->batchImages.emplace_back(targetId, *path);
                    }
                }
            };
        }

        const std::set<QString> accepted = takenCurrencies(database, store);
        for (const PlannedCustomer& planned : plan.customers) {
            if (planned.action != u"create")
                continue;
            const auto fileRow = customers.find(planned.fileId);
            const ImportJson file = fileRow == customers.end() ? ImportJson::object() : fileRow->second;
            r->steps.emplace_back([r, planned, file, accepted, actor, actorUserId](Writers& w) {
                const QString name = importText(file, "name").value_or(QString()).trimmed();
                if (name.isEmpty())
                    return;
                CustomerDraft draft;
                draft.id = planned.targetId;
                draft.name = name;
                draft.phone = importText(file, "phone");
                draft.address = importText(file, "address");
                draft.note = importText(file, "note");
                const int64_t limit = importInt(file, "creditLimitMinor").value_or(0);
                const std::optional<QString> currency = importText(file, "creditLimitCurrency");
                if (currency && accepted.count(*currency) && limit >= 1) {
                    draft.creditLimitMinor = limit;
                    draft.creditLimitCurrency = currency;
                }
                w.customers->saveCustomer(draft);
                for (const OpeningBalance& balance : planned.openingBalances) {
                    LedgerEntryDraft entry;
                    entry.amountMinor = balance.amountMinor;
                    entry.currencyCode = balance.currencyCode;
                    entry.customerId = *planned.targetId;
                    entry.typeKey = QStringLiteral("OPENING");
                    entry.userId = actorUserId;
                    w.customers->addLedgerEntry(entry, actor);
                    r->activity[QStringLiteral("opening")] += 1;
                }
                ++r->result.customers;
            });
        }
    }
}

void CatalogImporter::Run::schedule(const std::shared_ptr<Run>& self)
{
    if (writers->ownConnection()) {
        // Off the screens' thread; they hear of the batch once it is committed.
        importer->offload([self] { self->writeBatch(); }, [self] { self->afterBatch(self); });
        return;
    }
    const Parts& parts = importer->m_parts;
    const auto batch = [self] {
        self->writeBatch();
        self->afterBatch(self);
    };
    if (parts.defer)
        parts.defer(batch);
    else
        batch();
}

bool CatalogImporter::Run::finished() const
{
    return next >= steps.size() && productsRead;
}

int64_t CatalogImporter::Run::totalSteps() const
{
    return int64_t(steps.size()) + productsPlanned;
}

std::function<void()> CatalogImporter::Run::nextStep(Writers& w)
{
    while (next == productPhaseAt && !productsRead) {
        if (productsDue->dueLeft() == 0) {
            // Nothing more to take from the file: the rest of it is not read at all.
            productsRead = true;
            feed.reset();
            break;
        }
        if (!feed)
            feed = std::make_unique<ProductRowFeed>(content);
        std::optional<ImportJson> row = feed->next();
        if (!row) {
            // Planned rows the file no longer holds (it changed since it was planned).
            result.skipped += productsDue->dueLeft();
            doneSteps += productsDue->dueLeft();
            productsDue->dropDue();
            if (doneSteps == totalSteps())
                progressDue.emplace_back(doneSteps, doneSteps);
            productsRead = true;
            feed.reset();
            break;
        }
        const std::optional<FileProduct> keys = fileProductOf(*row);
        const std::optional<DueProduct> due = keys ? productsDue->takeDue(KeyDigest::of(keys->id)) : std::nullopt;
        if (!due)
            continue; // a row the plan skips, or a later row of an id
        auto planned = std::make_shared<const PlannedProduct>(
            planner->planned(*keys, due->update ? QStringLiteral("update") : QStringLiteral("create"),
                due->storeId.value_or(planner->idFor(keys->id))));
        auto file = std::make_shared<const ImportJson>(std::move(*row));
        return [this, &w, planned, file] { writeProduct(w, *planned, *file); };
    }
    if (next >= steps.size())
        return nullptr;
    return [this, &w, step = next++] { steps[step](w); };
}

void CatalogImporter::Run::writeBatch()
{
    writeRows();
    if (writers->ownConnection() && (failure || finished()))
        buildDerivedAgain();
    if (!failure && writers->ownConnection() && finished()) {
        try {
            settle();
        } catch (...) {
            failure = std::current_exception();
        }
    }
}

void CatalogImporter::Run::buildDerivedAgain()
{
    if (!std::exchange(derivedDropped, false))
        return;
    try {
        // Its steps back to back: a till's write waits for one at most, and the import is done
        // once they are.
        buildProductDerivedData(writers->database->db());
    } catch (const std::exception& error) {
        // Left to the program's builder at the next start; meanwhile the reads go to the
        // products themselves.
        qCWarning(lcCatalogImport, "derived data not built again after the import: %s", error.what());
    }
}

void CatalogImporter::Run::settle()
{
    Database& db = writers->database->db();
    db.execute(QStringLiteral("PRAGMA synchronous = FULL"));
    // What the last commits left in the log copied first by passive checkpoints, beside the
    // sales: the checkpoint below holds the write lock for all it copies.
    copyLogWhole(db.handle(), nullptr, kLogCopyTries);
    // Every row of the log copied into the file, the log synced before and the file after (the
    // log of the unsynced commits may have been partly copied already): once it returns, no
    // batch of the import is left to a later synced commit. Then, once the readers of the moment
    // are done, the log's file is cut to nothing: the largest log of the import stayed on the
    // disk otherwise (386 MiB after 100,000 products), as no later write of this connection
    // cuts it back.
    db.select(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

void CatalogImporter::Run::writeRows()
{
    const Parts& parts = importer->m_parts;
    Writers& w = *writers;
    Database& db = w.database->db();
    try {
        // One transaction per batch, its rows written without a savepoint each: at each savepoint
        // the search index writes out what it has gathered as a segment of its own, which it
        // merges again later. The member's rights are read again for each batch.
        w.productRun.reset();
        w.countRun.reset();
        w.facts.reset();
        // What the batch's rows count, taken back when the batch is written again.
        const CatalogImportResult counted = result;
        const std::map<QString, int64_t> activityBefore = activity;
        const int64_t stepsBefore = doneSteps;
        const size_t notesBefore = progressDue.size();
        std::vector<std::function<void()>> taken;
        {
            // Nor do the saves' own transactions take one: any of them undone undoes the batch
            // (as the batch is the outermost transaction, not inside another).
            const bool flat = !db.inTransaction();
            if (flat)
                db.nestWithoutSavepoints(true);
            const auto savepointsAgain = qScopeGuard([&db, flat] {
                if (flat)
                    db.nestWithoutSavepoints(false);
            });
            Transaction batch(db);
            QElapsedTimer spent;
            spent.start();
            bool refused = false;
            while (int(taken.size()) < std::max(1, parts.batchRows)) {
                if (!taken.empty() && spent.elapsed() >= parts.batchTime.count())
                    break;
                std::function<void()> step;
                try {
                    step = nextStep(w);
                } catch (...) {
                    // The file no longer reads as it was checked: what was written stays.
                    failure = std::current_exception();
                    break;
                }
                if (!step)
                    break;
                taken.push_back(step);
                try {
                    step();
                } catch (...) {
                    refused = true;
                    break;
                }
                if (db.nestedRolledBack()) {
                    // Refused inside and passed over by the save: its part is not undone alone.
                    refused = true;
                    break;
                }
                stepDone();
            }
            if (!refused) {
                // With savepoints again before the commit: its listeners may write, in
                // transactions of their own.
                if (flat)
                    db.nestWithoutSavepoints(false);
                batch.commit();
                queueBatchImages();
                return;
            }
        }
        // A row was refused: the batch as it was is undone and written again from the same rows,
        // each in a savepoint of its own, so that the refused row goes alone.
        result = counted;
        activity = activityBefore;
        doneSteps = stepsBefore;
        progressDue.resize(notesBefore);
        batchImages.clear();
        writeRowByRow(w, taken);
    } catch (...) {
        failure = std::current_exception();
    }
}

void CatalogImporter::Run::writeRowByRow(Writers& w, const std::vector<std::function<void()>>& taken)
{
    Database& db = w.database->db();
    w.productRun.reset();
    w.countRun.reset();
    w.facts.reset();
    Transaction batch(db);
    for (const std::function<void()>& step : taken) {
        try {
            Transaction row(db);
            step();
            row.commit();
        } catch (const DuplicateBarcodeException&) {
            // Counted as skipped by the step; the import goes on.
        } catch (...) {
            failure = std::current_exception();
            break;
        }
        stepDone();
    }
    // What was written before a failure stays.
    batch.commit();
    queueBatchImages();
}

void CatalogImporter::Run::stepDone()
{
    ++doneSteps;
    const int64_t total = totalSteps();
    if (doneSteps % kProgressEvery == 0 || doneSteps == total)
        progressDue.emplace_back(doneSteps, total);
}

void CatalogImporter::Run::queueBatchImages()
{
    for (auto& [productId, path] : std::exchange(batchImages, {})) {
        // Looked up by id, not searched: a large catalogue's pictures would cost a pass over the
        // queue for each of them.
        const auto [queued, added] = imageAt.try_emplace(productId, images.size());
        if (added)
            images.emplace_back(productId, std::move(path));
        else
            images[queued->second].second = std::move(path);
    }
}

void CatalogImporter::Run::afterBatch(const std::shared_ptr<Run>& self)
{
    if (writers->ownConnection()) {
        if (!writers->written.empty())
            importer->m_parts.database->db().markWritten(std::exchange(writers->written, {}));
        // The rows were written for the member signed in when the import began; one signed in
        // since (or nobody) stops it, as a write made for another member is refused.
        if (!failure && importer->actor().userId() != memberId)
            failure = std::make_exception_ptr(CatalogException(QStringLiteral("forbidden")));
    }
    for (const auto& [stepsDone, stepsTotal] : std::exchange(progressDue, {})) {
        if (onProgress)
            onProgress(stepsDone, stepsTotal);
    }
    if (failure && derivedDropped) {
        // Stopped between batches (another member signed in): what was dropped for the rows is
        // built again first, on the import's connection off the screens' thread.
        importer->offload([self] { self->buildDerivedAgain(); }, [self] { self->afterBatch(self); });
        return;
    }
    if (failure) {
        fail(failure);
        return;
    }
    if (!finished()) {
        schedule(self);
        return;
    }
    if (totalSteps() == 0 && onProgress)
        onProgress(0, 0);
    feed.reset();
    writers.reset();
    finishImages(self, 0);
}

void CatalogImporter::Run::finishImages(const std::shared_ptr<Run>& self, size_t index)
{
    const Parts& parts = importer->m_parts;
    while (index < images.size()) {
        const QString productId = images[index].first;
        const std::optional<QByteArray> read = content->image(images[index].second);
        ++index;
        // An image the file does not hold is passed over, as is anything but a JPEG, PNG or WebP
        // picture.
        if (!read)
            continue;
        const QByteArray& bytes = *read;
        const std::optional<QString> extension = imageExtensionOf(bytes);
        if (!extension)
            continue;
        if (!parts.saveImage) {
            ++result.imagesFailed;
            continue;
        }
        parts.saveImage(productId, bytes, *extension, [self, index](bool saved) {
            if (!saved)
                ++self->result.imagesFailed;
            self->finishImages(self, index);
        });
        return;
    }
    if (parts.recordActivity) {
        std::map<QString, int64_t> counts { { QStringLiteral("categories"), activity[QStringLiteral("categories")] },
            { QStringLiteral("brands"), activity[QStringLiteral("brands")] },
            { QStringLiteral("products"), result.created + result.updated },
            { QStringLiteral("customers"), result.customers },
            { QStringLiteral("stock"), activity[QStringLiteral("stock")] },
            { QStringLiteral("opening"), activity[QStringLiteral("opening")] } };
        parts.recordActivity(QStringLiteral("catalogImport"), importer->actor().userId(), counts);
    }
    Done callback = std::move(done);
    done = nullptr;
    if (callback)
        callback(result, nullptr);
}

} // namespace tarlex::backup
