#pragma once

// Helpers of the database tests: files of older schema versions built from the schema
// description, minimal rows, and a comparable description of a file's schema.

#include "data/db/database.h"

#include <QString>

#include <map>
#include <memory>
#include <set>
#include <tuple>

namespace tarlex::testing {

// Creates `path` with the schema that `version` had and stores that user version.
void writeSchemaFixture(const QString& path, int version);

// Inserts a row into `table` giving `values` plus a placeholder for every other column
// that `version` (by default the current one) requires (NOT NULL, no default).
void insertMinimal(Database& db, const QString& table, const std::map<QString, SqlValue>& values, int version);
void insertMinimal(Database& db, const QString& table, const std::map<QString, SqlValue>& values);

// Tables with their columns (name, type, not null, default, key position) and indexes
// with their columns, as sets, for comparing two files.
struct SchemaShape {
    using Column = std::tuple<QString, QString, int, QString, int>;
    std::map<QString, std::set<Column>> tables;
    std::map<QString, std::pair<QString, std::vector<QString>>> indexes;
    bool operator==(const SchemaShape&) const = default;
};
SchemaShape schemaShape(Database& db);
QString describe(const SchemaShape& shape);

QString kvValue(Database& db, const QString& key); // "<absent>" when missing

} // namespace tarlex::testing
