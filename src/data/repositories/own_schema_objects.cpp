/*
 * Reads sqlite_schema for triggers, views and virtual tables and keeps those that none of the
 * index and summary modules claims as its own. Each module is asked with the type, name and sql as
 * stored, so an object that borrows a known name but has other sql is still listed.
 */
#include "data/repositories/own_schema_objects.h"

#include "data/db/database.h"
#include "data/repositories/currency_usage_counter.h"
#include "data/repositories/order_search_index.h"
#include "data/repositories/product_page_index.h"
#include "data/repositories/product_search_index.h"
#include "data/repositories/report_summary.h"

#include <variant>

namespace tarlex {

namespace {

// Empty text for a missing column, a NULL or a value that is not text, so the callers need no
// check of their own.
QString schemaText(const ResultRow& row, size_t column)
{
    const std::vector<SqlValue>& values = row.values();
    if (column >= values.size())
        return {};
    const auto* text = std::get_if<QString>(&values[column]);
    return text ? *text : QString();
}

} // namespace

QStringList foreignSchemaObjects(Database& db)
{
    // Apart from the products' search index and page tables, the orders' receipt-number index,
    // the sales summary and the products counted per currency as this program makes them.
    QStringList found;
    // A virtual table is stored with type 'table', so only its sql tells it from a plain one.
    for (const ResultRow& row : db.select(QStringLiteral("SELECT type, name, sql FROM sqlite_schema "
                                                         "WHERE type NOT IN ('table', 'index') "
                                                         "OR sql LIKE 'CREATE VIRTUAL TABLE%'"))) {
        const QString type = schemaText(row, 0);
        const QString name = schemaText(row, 1);
        const QString sql = schemaText(row, 2);
        if (!isProductSearchObject(type, name, sql) && !isProductPageObject(type, name, sql)
            && !isOrderSearchObject(type, name, sql) && !isReportSummaryObject(type, name, sql)
            && !isCurrencyUsageObject(type, name, sql))
            found.push_back(type + QLatin1Char(' ') + name);
    }
    return found;
}

} // namespace tarlex
