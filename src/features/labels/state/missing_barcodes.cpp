#include "features/labels/state/missing_barcodes.h"

#include "core/catalog/barcode_generator.h"
#include "data/db/database.h"
#include "data/db/statement.h"
#include "data/db/table_access.h"
#include "data/repositories/catalog_repository.h"
#include "data/sync/generated/sync_kinds.g.h"
#include "data/sync/outbox_dao.h"

#include <QRegularExpression>
#include <QSet>

namespace tarlex::labels {

namespace {

const QString kProductsKind = wireName(SyncKind::products);

} // namespace

std::vector<QString> productIdsWithoutBarcode(Database& db)
{
    std::vector<QString> ids;
    Statement statement = db.prepare(QStringLiteral(
        "SELECT \"id\" FROM \"products\" WHERE \"deleted_at\" IS NULL AND (\"barcode\" IS NULL OR \"barcode\" = '')"));
    while (statement.step())
        ids.push_back(statement.text(0));
    return ids;
}

GenerateOutcome generateMissingBarcodes(
    CatalogRepository& catalog, const std::optional<std::vector<QString>>& productIds, RandomByteSource* random)
{
    SecureRandomBytes secure;
    RandomByteSource& source = random ? *random : secure;
    Database& db = catalog.context().db();
    GenerateOutcome outcome;
    db.transaction([&] {
        std::vector<QString> missing = productIdsWithoutBarcode(db);
        std::vector<QString> ids;
        if (productIds) {
            // Sets, so that a long list of ids costs one look-up each.
            QSet<QString> open(missing.begin(), missing.end());
            for (const QString& id : *productIds) {
                if (open.remove(id))
                    ids.push_back(id);
            }
        } else {
            ids = std::move(missing);
        }
        if (ids.empty())
            return;
        const std::vector<QString> codes = barcode_generator::generateBarcodeBatch(
            int(ids.size()), source, [&catalog](const QString& code) { return catalog.barcodeInUse(code); });
        std::vector<std::pair<QString, QString>> pairs;
        pairs.reserve(ids.size());
        for (size_t i = 0; i < ids.size(); ++i)
            pairs.emplace_back(ids[i], codes[i]);
        const std::vector<QString> written = catalog.setBarcodes(pairs, true);
        const QSet<QString> wrote(written.begin(), written.end());
        for (auto& pair : pairs) {
            if (wrote.contains(pair.first))
                outcome.created.push_back(std::move(pair));
        }
    });
    return outcome;
}

LabelBarcodeReconciler::LabelBarcodeReconciler(CatalogRepository& catalog, RandomByteSource* random)
    : m_catalog(catalog)
    , m_random(random)
{
}

std::vector<std::pair<QString, QString>> LabelBarcodeReconciler::run()
{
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
            if (!m_catalog.setBarcodes({ { entry.entityId, fresh } }).empty())
                code = fresh;
        });
        if (!code)
            continue; // deleted in the meantime
        outbox.retryRejected(entry.id);
        repaired.emplace_back(entry.entityId, *code);
    }
    return repaired;
}

} // namespace tarlex::labels
