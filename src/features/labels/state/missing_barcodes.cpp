/*
 * Gives products without a barcode a generated one, and replaces own codes whose outbox entry was
 * rejected as a conflict. Generation picks the ids with productsToCode and writes through
 * giveCodes, either in one transaction or in many short ones; the worker variant runs the short
 * ones on a separate connection. The reconciler draws one new code per rejected entry and then
 * puts that entry up for retry. Uniqueness rests on checking and writing a code within the same
 * transaction.
 */
#include "features/labels/state/missing_barcodes.h"

#include "core/catalog/barcode_generator.h"
#include "core/time/app_clock.h"
#include "core/time/monotonic_clock.h"
#include "data/db/database.h"
#include "data/db/statement.h"
#include "data/db/table_access.h"
#include "data/repositories/batch_pace.h"
#include "data/repositories/catalog_repository.h"
#include "data/repositories/device_wipe.h"
#include "data/sync/generated/sync_kinds.g.h"
#include "data/sync/outbox_dao.h"
#include "data/sync/session_actor.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <chrono>
#include <thread>

namespace tarlex::labels {

namespace {

const QString kProductsKind = wireName(SyncKind::products);

} // namespace

// Deleted products are left out, and the empty text counts as no barcode. The query has no ORDER
// BY, so callers must not rely on the order of the ids.
std::vector<QString> productIdsWithoutBarcode(Database& db)
{
    std::vector<QString> ids;
    Statement statement = db.prepare(QStringLiteral(
        "SELECT \"id\" FROM \"products\" WHERE \"deleted_at\" IS NULL AND (\"barcode\" IS NULL OR \"barcode\" = '')"));
    while (statement.step())
        ids.push_back(statement.text(0));
    return ids;
}

namespace {

// The products of `productIds` (in their order) that still lack a code, or every one that does.
std::vector<QString> productsToCode(Database& db, const std::optional<std::vector<QString>>& productIds)
{
    std::vector<QString> missing = productIdsWithoutBarcode(db);
    if (!productIds)
        return missing;
    // Sets, so that a long list of ids costs one look-up each.
    QSet<QString> open(missing.begin(), missing.end());
    std::vector<QString> ids;
    for (const QString& id : *productIds) {
        // remove succeeds only the first time an id is met, so repeated ids are taken once and ids
        // that are not missing a code are passed over: with a and b missing, the list b, x, b, a
        // gives b, a.
        if (open.remove(id))
            ids.push_back(id);
    }
    return ids;
}

// Draws a code for each of `ids` and writes it to those still without one, inside the
// caller's transaction: the codes are checked against every product's and extra barcode
// there, so no other write can take one in between.
void giveCodes(
    CatalogRepository& catalog, const std::vector<QString>& ids, RandomByteSource& source, GenerateOutcome& outcome)
{
    // Codes are matched to ids by position below, so the batch has to hold one for each id.
    const std::vector<QString> codes = barcode_generator::generateBarcodeBatch(
        int(ids.size()), source, [&catalog](const QString& code) { return catalog.barcodeInUse(code); });
    std::vector<std::pair<QString, QString>> pairs;
    pairs.reserve(ids.size());
    for (size_t i = 0; i < ids.size(); ++i)
        pairs.emplace_back(ids[i], codes[i]);
    // The flag keeps codes that products already have. It matters for the stepwise run, whose ids
    // were read before this transaction; only ids reported as written count as created.
    const std::vector<QString> written = catalog.setBarcodes(pairs, true);
    const QSet<QString> wrote(written.begin(), written.end());
    for (auto& pair : pairs) {
        if (wrote.contains(pair.first))
            outcome.created.push_back(std::move(pair));
    }
}

// A step's aim: a sale that comes meanwhile waits for the write lock a few milliseconds at most.
constexpr qint64 kStepTargetNs = 4'000'000;
// Step sizes are in products per transaction: the first one, then the bounds handed to BatchPace.
constexpr int64_t kFirstStep = 64;
constexpr int64_t kSmallestStep = 8;
constexpr int64_t kLargestStep = 4096;
// The lock left free between two steps: other connections ask for it every quarter millisecond.
constexpr auto kBetweenSteps = std::chrono::milliseconds(2);

} // namespace

GenerateOutcome generateMissingBarcodes(
    CatalogRepository& catalog, const std::optional<std::vector<QString>>& productIds, RandomByteSource* random)
{
    SecureRandomBytes secure;
    RandomByteSource& source = random ? *random : secure;
    Database& db = catalog.context().db();
    GenerateOutcome outcome;
    // Choosing the products and writing their codes share one transaction, so the choice cannot go
    // stale in between. The price is that a long list keeps other writers waiting until the end.
    db.transaction([&] {
        const std::vector<QString> ids = productsToCode(db, productIds);
        if (!ids.empty())
            giveCodes(catalog, ids, source, outcome);
    });
    return outcome;
}

// Each step commits by itself, so a step that throws ends the run while the codes of earlier steps
// stay in the database.
GenerateOutcome generateMissingBarcodesInSteps(
    CatalogRepository& catalog, const std::optional<std::vector<QString>>& productIds, RandomByteSource* random)
{
    SecureRandomBytes secure;
    RandomByteSource& source = random ? *random : secure;
    Database& db = catalog.context().db();
    // Read once, outside the steps' transactions: a product that gains a code before its turn is
    // still in the list and is left alone by giveCodes.
    const std::vector<QString> ids = productsToCode(db, productIds);
    GenerateOutcome outcome;
    BatchPace pace(kFirstStep, kSmallestStep, kLargestStep, kStepTargetNs);
    for (size_t from = 0; from < ids.size();) {
        // The last step is cut at the end of the list: if the size stayed at 64, 150 ids would go
        // as 0 to 64, 64 to 128 and 128 to 150.
        const size_t to = std::min(ids.size(), from + size_t(pace.size()));
        const std::vector<QString> step(ids.begin() + qsizetype(from), ids.begin() + qsizetype(to));
        QElapsedTimer took;
        took.start();
        db.transaction([&] { giveCodes(catalog, step, source, outcome); });
        pace.took(took.nsecsElapsed());
        from = to;
        // This blocks the calling thread, which is why the run belongs on a worker; after the last
        // step there is nothing to wait for.
        if (from < ids.size())
            std::this_thread::sleep_for(kBetweenSteps);
    }
    return outcome;
}

void generateMissingBarcodesOnWorker(CatalogRepository& catalog, std::optional<std::vector<QString>> productIds,
    std::function<void(GenerateOutcome)> done, std::function<void(std::exception_ptr)> failed)
{
    RepoContext& context = catalog.context();
    // The time and the member are read on the calling side and captured by value; the worker
    // builds its own clock and session from them.
    const int64_t now = context.clock().nowMillis();
    const std::optional<QString> member = context.session().userId();
    auto outcome = std::make_shared<GenerateOutcome>();
    runOnWorkerConnection(
        context.app(),
        [now, member, outcome, productIds = std::move(productIds)](AppDatabase& worker) {
            // The catalog below gets pointers to the clock and the session, so these are declared
            // before it and outlive it.
            PostedClock wall(now);
            const Stopwatch stopwatch;
            AppClock clock(wall, stopwatch);
            SessionActor session;
            if (member)
                session.set(*member);
            CatalogRepository workerCatalog(worker, &clock, &session);
            *outcome = generateMissingBarcodesInSteps(workerCatalog, productIds);
        },
        [outcome, done = std::move(done), failed = std::move(failed)](std::exception_ptr error) {
            // On an error the shared outcome is not delivered, even though earlier steps may have
            // written codes. Either callback may be empty.
            if (error) {
                if (failed)
                    failed(error);
            } else if (done) {
                done(std::move(*outcome));
            }
        },
        { QStringLiteral("products"), QStringLiteral("outbox") });
}

LabelBarcodeReconciler::LabelBarcodeReconciler(CatalogRepository& catalog, RandomByteSource* random)
    : m_catalog(catalog)
    , m_random(random)
{
}

std::vector<std::pair<QString, QString>> LabelBarcodeReconciler::run()
{
    // Matches 99 and eleven more digits over the whole text, as in 9920260315007; any other
    // barcode on a rejected product is left as it is.
    static const QRegularExpression ownCode(QStringLiteral("\\A99[0-9]{11}\\z"));
    SecureRandomBytes secure;
    RandomByteSource& source = m_random ? *m_random : secure;
    RepoContext& context = m_catalog.context();
    AppDatabase& app = context.app();
    OutboxDao& outbox = context.outbox();
    std::vector<std::pair<QString, QString>> repaired;
    for (const OutboxRow& entry : outbox.rejected()) {
        if (entry.kind != kProductsKind || entry.rejectedReason != QStringLiteral("conflict"))
            continue;
        // The product's present row decides, not the outbox entry: if it is gone, deleted or
        // without a barcode, there is nothing to replace.
        const std::vector<ProductRow> rows
            = selectRows(app.db(), app.products(), QStringLiteral("WHERE \"id\" = ? LIMIT 1"), { entry.entityId });
        if (rows.empty() || !rows.front().barcode || rows.front().deletedAt)
            continue;
        if (!ownCode.match(*rows.front().barcode).hasMatch())
            continue;
        std::optional<QString> code;
        app.db().transaction([&] {
            const QString fresh = barcode_generator::generateUniqueBarcode(
                source, [this](const QString& candidate) { return m_catalog.barcodeInUse(candidate); });
            // Without the flag giveCodes passes, because this product already has a code and it is
            // the one to be replaced.
            if (!m_catalog.setBarcodes({ { entry.entityId, fresh } }).empty())
                code = fresh;
        });
        if (!code)
            continue; // deleted in the meantime
        // Reached only after the new code is committed; entries skipped above stay rejected.
        outbox.retryRejected(entry.id);
        repaired.emplace_back(entry.entityId, *code);
    }
    return repaired;
}

} // namespace tarlex::labels
