#include "data/repositories/product_search_index.h"

#include <QStringList>

#include <algorithm>

namespace tarlex {

namespace {

// Each trigger writes the exact text it indexed, so a delete removes what the insert added.
const std::vector<std::pair<QString, QString>>& searchIndexTriggers()
{
    static const std::vector<std::pair<QString, QString>> all = {
        { QStringLiteral("product_search_insert"),
            QStringLiteral("CREATE TRIGGER \"product_search_insert\" AFTER INSERT ON \"products\" BEGIN "
                           "INSERT INTO \"product_search\" (rowid, \"name_search\") VALUES (new.rowid, "
                           "new.\"name_search\"); END") },
        { QStringLiteral("product_search_delete"),
            QStringLiteral("CREATE TRIGGER \"product_search_delete\" AFTER DELETE ON \"products\" BEGIN "
                           "INSERT INTO \"product_search\" (\"product_search\", rowid, \"name_search\") VALUES "
                           "('delete', old.rowid, old.\"name_search\"); END") },
        { QStringLiteral("product_search_update"),
            QStringLiteral("CREATE TRIGGER \"product_search_update\" AFTER UPDATE OF \"name_search\" ON \"products\" "
                           "BEGIN INSERT INTO \"product_search\" (\"product_search\", rowid, \"name_search\") VALUES "
                           "('delete', old.rowid, old.\"name_search\"); INSERT INTO \"product_search\" (rowid, "
                           "\"name_search\") VALUES (new.rowid, new.\"name_search\"); END") },
    };
    return all;
}

const QString kSearchTableArguments = QStringLiteral(
    "\"product_search\" USING fts5(\"name_search\", content='products', content_rowid='rowid', tokenize='trigram')");
const QString kCreateSearchTable = QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS ") + kSearchTableArguments;
// The statement as sqlite_schema keeps it.
const QString kStoredSearchTable = QStringLiteral("CREATE VIRTUAL TABLE ") + kSearchTableArguments;

int64_t searchIndexCount(Database& db, const QString& sql)
{
    Statement s = db.prepare(sql);
    return s.step() ? s.integer(0) : 0;
}

// The rows covered, as a count and a sum of row ids on both sides: a file whose rows were
// renumbered (VACUUM may do that for a table without an integer key) or written without the
// triggers shows a difference.
bool searchIndexInStep(Database& db)
{
    Statement products = db.prepare(QStringLiteral("SELECT COUNT(*), TOTAL(rowid) FROM \"products\""));
    Statement indexed = db.prepare(QStringLiteral("SELECT COUNT(*), TOTAL(\"id\") FROM \"product_search_docsize\""));
    products.step();
    indexed.step();
    return products.integer(0) == indexed.integer(0) && products.value(1) == indexed.value(1);
}

bool hasSurrogateUnit(const QString& token)
{
    for (const QChar c : token) {
        if (c.isSurrogate())
            return true;
    }
    return false;
}

} // namespace

bool productSearchIndexPresent(Database& db)
{
    return searchIndexCount(db,
               QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name IN ('product_search', "
                              "'product_search_insert', 'product_search_delete', 'product_search_update')"))
        == 4;
}

void ensureProductSearchIndex(AppDatabase& database)
{
    Database& db = database.db();
    db.transaction([&] {
        const bool existed
            = searchIndexCount(db, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'product_search'"))
            > 0;
        db.execute(kCreateSearchTable);
        bool rebuild = !existed;
        for (const auto& [name, sql] : searchIndexTriggers()) {
            Statement found = db.prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND "
                                                        "name = ?"));
            found.bind(1, name);
            if (found.step() && found.text(0) == sql)
                continue;
            // A trigger missing or not ours: rows may have been written past the index.
            db.execute(QStringLiteral("DROP TRIGGER IF EXISTS \"") + name + QLatin1Char('"'));
            db.execute(sql);
            rebuild = true;
        }
        if (rebuild || !searchIndexInStep(db))
            db.execute(QStringLiteral("INSERT INTO \"product_search\" (\"product_search\") VALUES ('rebuild')"));
    });
}

void dropProductSearchIndex(Database& db)
{
    db.transaction([&] {
        for (const auto& [name, sql] : searchIndexTriggers())
            db.execute(QStringLiteral("DROP TRIGGER IF EXISTS \"") + name + QLatin1Char('"'));
        db.execute(QStringLiteral("DROP TABLE IF EXISTS \"product_search\""));
    });
}

bool isProductSearchObject(const QString& type, const QString& name, const QString& sql)
{
    if (type == QLatin1String("table"))
        return name == QLatin1String(kProductSearchTable) && sql == kStoredSearchTable;
    if (type != QLatin1String("trigger"))
        return false;
    const auto& triggers = searchIndexTriggers();
    return std::any_of(triggers.begin(), triggers.end(),
        [&](const std::pair<QString, QString>& trigger) { return trigger.first == name && trigger.second == sql; });
}

std::optional<QString> productSearchMatch(const std::vector<QString>& tokens)
{
    // A row holding a word holds its first and its last three characters: asking for those
    // two trigrams alone, without positions, reads far fewer lists than the whole phrase.
    QStringList terms;
    for (const QString& token : tokens) {
        if (token.size() < 3 || hasSurrogateUnit(token))
            continue;
        for (const QString& trigram : { token.first(3), token.last(3) }) {
            QString quoted = trigram;
            quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
            if (!terms.contains(quoted))
                terms.append(quoted);
        }
    }
    if (terms.isEmpty())
        return std::nullopt;
    return terms.join(QStringLiteral(" AND "));
}

} // namespace tarlex
