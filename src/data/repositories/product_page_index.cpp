#include "data/repositories/product_page_index.h"

#include "data/repositories/product_page_query.h"

namespace tarlex {

namespace {

// The list an index is kept for: the five interface languages by their code, every other
// code by the one list they share.
QString listNameOf(const QString& languageCode)
{
    for (const QString& language : productPageIndexLanguages()) {
        if (language == languageCode)
            return language;
    }
    return QStringLiteral("other");
}

} // namespace

const std::vector<QString>& productPageIndexLanguages()
{
    static const std::vector<QString> languages = { QStringLiteral("ar"), QStringLiteral("ckb"), QStringLiteral("kmr"),
        QStringLiteral("en"), QStringLiteral("de") };
    return languages;
}

QString productPageIndexName(const QString& languageCode)
{
    return QStringLiteral("perf_products_shown_") + listNameOf(languageCode);
}

QString productPageIndexSql(const QString& languageCode)
{
    // The key over the bare column names: the planner matches it with the page's key over
    // "products"."…" and reads the rows in its order, skipping deleted ones. Not a partial
    // index: the planner would take one on "deleted_at IS NULL" for every scan of the live
    // products, the counts among them, and read each row through it (three times slower).
    return QStringLiteral("CREATE INDEX IF NOT EXISTS \"") + productPageIndexName(languageCode)
        + QStringLiteral("\" ON \"products\" (") + shownNameSortKeyOver(listNameOf(languageCode), QString())
        + QStringLiteral(", \"id\")");
}

namespace {

const QString kMovementSums = QStringLiteral("perf_stock_movements_product_qty");

// Every index of the page: the sort keys, then the movements' covering index.
std::vector<std::pair<QString, QString>> pageIndexes()
{
    std::vector<std::pair<QString, QString>> all;
    std::vector<QString> languages = productPageIndexLanguages();
    languages.push_back(QStringLiteral("other"));
    for (const QString& language : languages)
        all.emplace_back(productPageIndexName(language), productPageIndexSql(language));
    // The stock sums of the low bucket read the movements' amounts from the index alone.
    all.emplace_back(kMovementSums,
        QStringLiteral("CREATE INDEX IF NOT EXISTS \"") + kMovementSums
            + QStringLiteral("\" ON \"stock_movements\" (\"product_id\", \"qty_delta_milli\")"));
    return all;
}

} // namespace

bool productPageIndexesPresent(Database& db)
{
    for (const auto& [name, sql] : pageIndexes()) {
        Statement s = db.prepare(QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'index' AND name = ?"));
        s.bindAll({ name });
        if (!s.step())
            return false;
    }
    return true;
}

void ensureProductPageIndexes(Database& db)
{
    for (const auto& index : pageIndexes()) {
        const QString& sql = index.second;
        db.transaction([&db, &sql] { db.execute(sql); });
    }
}

void dropProductPageIndexes(Database& db)
{
    db.transaction([&] {
        for (const auto& [name, sql] : pageIndexes())
            db.execute(QStringLiteral("DROP INDEX IF EXISTS \"") + name + QLatin1Char('"'));
    });
}

} // namespace tarlex
