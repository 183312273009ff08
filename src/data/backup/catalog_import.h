#pragma once

// The catalog import: a backup's categories, brands, own units, products (price, extra
// barcodes, stock count, picture) and new customers with their opening balances written into
// the current store through the repositories, so that every row is marked for sync like a
// change made by hand. Rows are written in batches of one transaction each; a batch with a
// refused row is undone and written again with every row in a savepoint of its own, so that the
// refused row is undone alone. The UI loop runs between batches.
// Given a writer of its own (Parts::openWriter), the planning and the rows' writes run off the
// screens' thread on a connection of their own; the screens' thread then only hears of each
// batch's commit. Running the same import again finds the rows of the first one by their
// derived ids.

#include "data/backup/import_plan.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace tarlex {
class Actor;
class AppClock;
class AppDatabase;
class CatalogRepository;
class CategoryRepository;
class StockRepository;
class CustomerRepository;
class StoreUnitRepository;
} // namespace tarlex

namespace tarlex::backup {

struct TarlexContent;

struct CatalogImportResult {
    int64_t created = 0;
    int64_t updated = 0;
    int64_t skipped = 0;
    int64_t customers = 0;
    int64_t imagesFailed = 0;
    int64_t unitsCreated = 0;
    int64_t unitsMatched = 0;
    int64_t unitsSkipped = 0;
    bool operator==(const CatalogImportResult&) const = default;
};

// The rights the import is written under: products need "product.write", customers
// "customer.give" (a debt booked by hand).
inline constexpr const char* kImportRight = "product.write";
inline constexpr const char* kImportCustomersRight = "customer.give";
// Opening balances are booked only under the store settings' right, as by hand.
inline constexpr const char* kOpeningBalancesRight = "store.settings.write";

class CatalogImporter final : public std::enable_shared_from_this<CatalogImporter> {
public:
    using SaveImage = std::function<void(
        const QString& productId, const QByteArray& bytes, const QString& extension, std::function<void(bool)> done)>;
    using RecordActivity = std::function<void(
        const QString& action, const std::optional<QString>& actorId, const std::map<QString, int64_t>& counts)>;
    using Progress = std::function<void(int64_t done, int64_t total)>;
    using Done = std::function<void(std::optional<CatalogImportResult> result, std::exception_ptr error)>;
    // Hands the next batch to the event loop; runs it at once when unset (tests, benches).
    using Defer = std::function<void(std::function<void()>)>;
    // Runs `work` off the screens' thread and `then` back on it afterwards; both at once when
    // unset. The planning (which reads only the file's content and a snapshot of the store)
    // goes through it, so a large file never holds the screens.
    using Offload = std::function<void(std::function<void()> work, std::function<void()> then)>;
    // The two as the program runs them: the next turn of the application's event loop, and
    // a worker of the shared pool with `then` back on the screens' thread.
    static Defer nextLoopTurn();
    static Offload onAWorker();

    struct Parts {
        std::shared_ptr<AppDatabase> database;
        std::shared_ptr<CatalogRepository> catalog;
        std::shared_ptr<CategoryRepository> categories;
        std::shared_ptr<StockRepository> stock;
        std::shared_ptr<CustomerRepository> customers;
        std::shared_ptr<StoreUnitRepository> units;
        bool canSeeCost = false;
        SaveImage saveImage;
        RecordActivity recordActivity;
        Defer defer;
        Offload offload;
        // Rows written in one transaction before the loop gets a turn: at most this many, and
        // none more once the batch has taken `batchTime`, so that the till answers between them
        // however slow a row is on a large or busy file.
        int batchRows = 250;
        std::chrono::milliseconds batchTime { 50 };
        // The size the log's file is cut back to when the import's own connection starts the log
        // over: a large import lets the log grow to hundreds of megabytes for a while, which the
        // file would otherwise keep on the disk until the program ends.
        int64_t logSizeLimit = int64_t(64) << 20;
        // A file that brings at least this many new products, and no fewer than the store holds
        // already, is written on the import's own connection without the products' derived data,
        // which the import then builds afresh before it reports done: kept by the triggers a row
        // at a time, it was most of a large import's time.
        int64_t rebuildDerivedFrom = 2000;
        // Opens the store's file once more, for the thread that writes the rows: the planning and
        // the batches then run through `offload` on that connection, with repositories of their
        // own over it (for the member signed in when the import began, dated by a clock of their
        // own that takes `clock`'s correction as it stands then), and the screens' thread hears
        // of each batch's tables after its commit. Unset, the rows are written with the
        // repositories above on the screens' thread, a batch per turn.
        std::function<std::unique_ptr<AppDatabase>()> openWriter;
        std::shared_ptr<AppClock> clock;
    };

    explicit CatalogImporter(Parts parts);

    // The current store as the plan compares against it; StateError without a store.
    TargetSnapshot snapshot();
    ImportPlan preview(const TarlexContent& content, const PlanOptions& options);
    // The plan as a preview shows it, worked out through `offload`: with a writer of its own
    // (Parts::openWriter) on a connection of its own as the file streams, its products' counts
    // and first conflicts but no row of each product; else against a snapshot of the store taken
    // at the first preview and kept for the next ones. `done` gets the plan or the failure.
    using PreviewDone = std::function<void(std::optional<ImportPlan> plan, std::exception_ptr error)>;
    void previewOffThread(std::shared_ptr<const TarlexContent> content, const PlanOptions& options, PreviewDone done);
    // Plans again against the store as it is now and writes that plan. `onProgress` comes at
    // every 25th step and at the last; `done` once, with the result or the failure that
    // stopped the import (what was written before it stays).
    void apply(
        std::shared_ptr<const TarlexContent> content, const PlanOptions& options, Progress onProgress, Done done);

    // Whether the member signed in (the repositories' session, never a member a caller names)
    // may import at all, and customers too; nobody signed in and a deactivated member may not.
    bool mayImport() const;
    bool mayImportCustomers() const;

private:
    struct Run;
    struct Prepared;
    struct Writers;
    struct PlanRequest {
        PlanOptions options;
        std::optional<QString> fileStore;
        QString storeId;
    };
    PlanRequest planRequest(const TarlexContent& content, const PlanOptions& options);
    void offload(std::function<void()> work, std::function<void()> then);
    void build(const std::shared_ptr<Run>& run, Prepared& prepared, Writers& writers);
    static TargetSnapshot snapshotOf(AppDatabase& database, bool withProducts = true);
    // The plan of `apply` on the writer's own connection, its products planned as the file streams.
    // `forPreview`: the plan a preview shows (its counts and first conflicts), nothing made due.
    void planStreamed(const TarlexContent& content, const PlanRequest& request, AppDatabase& database,
        Prepared& prepared, bool forPreview = false);
    // A connection of the run's own (Parts::openWriter) and repositories over it, for the member.
    void openWriters(Writers& writers, const std::optional<QString>& memberId, std::optional<int64_t> clockOffsetMs);
    // The member signed in, whom every write is checked and recorded for.
    Actor actor() const;
    Parts m_parts;
    std::shared_ptr<const TargetSnapshot> m_previewTarget;
};

} // namespace tarlex::backup
