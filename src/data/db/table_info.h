#pragma once

#include "data/db/sql_value.h"

#include <QString>

#include <functional>

#include <span>
#include <vector>

namespace tarlex {

enum class SqlType { text, integer, boolean };

enum class ConverterKind { none, utcMillis, jsonMap, i18n, printStations, discountPolicy, fulfillment };

// One column as the schema description declares it.
struct ColumnInfo {
    const char* name; // SQL name, snake_case
    const char* field; // row and companion field, lowerCamelCase (also the JSON key)
    SqlType type;
    bool nullable;
    bool requiredOnInsert; // NOT NULL, no default, not auto-increment
    bool autoIncrement;
    const char* defaultLiteral; // nullptr when the column has no default
    const char* constraint; // boolean check, reference or auto-increment key; nullptr for none
    const char* references; // the parent table of a cascading reference, or nullptr
    ConverterKind converter;
    int since; // first schema version that had the column
    const char* definition; // the column definition of CREATE TABLE
    const char* addColumnSql; // ALTER TABLE ... ADD COLUMN with the current definition

    QString sqlName() const { return QString::fromLatin1(name); }
};

struct TableSchema {
    const char* name;
    const char* getter;
    const char* rowType;
    const char* companionType;
    std::span<const ColumnInfo> columns;
    std::vector<int> primaryKey; // column positions, in key order
    std::vector<std::vector<int>> uniqueKeys; // column positions
    int since; // first schema version that had the table
    const char* createSql; // CREATE TABLE IF NOT EXISTS with the current columns

    const ColumnInfo* find(QStringView column) const;
};

struct IndexSchema {
    const char* name;
    const char* table;
    const char* createSql;
    int since;
};

// The failures `validateIntegrity` recorded, by field name.
struct IntegrityReport {
    struct Failure {
        QString field;
        QString message;
    };
    QString subject; // the text form of the checked row or companion
    std::vector<Failure> failures;

    bool ok() const { return failures.empty(); }
    // "Sorry, <subject> cannot be used for that because: ..." or empty when ok.
    QString message() const;
    // Throws InvalidDataError when a failure was recorded.
    void throwIfFailed() const;
};

// The table object of one table: its schema and the name used in statements (the alias
// when one was given, e.g. "excluded" in an upsert).
class TableInfo {
public:
    TableInfo(const TableSchema& schema, QString alias);
    virtual ~TableInfo() = default;
    TableInfo(const TableInfo&) = default;
    TableInfo& operator=(const TableInfo&) = default;

    const TableSchema& tableSchema() const { return *m_schema; }
    QString tableName() const { return QString::fromLatin1(m_schema->name); }
    QString aliasedName() const { return m_alias.isEmpty() ? tableName() : m_alias; }
    std::span<const ColumnInfo> columns() const { return m_schema->columns; }
    const ColumnInfo& column(int position) const { return m_schema->columns[static_cast<size_t>(position)]; }
    std::vector<const ColumnInfo*> primaryKey() const;
    std::vector<std::vector<const ColumnInfo*>> uniqueKeys() const;
    QString createTableSql() const { return QString::fromLatin1(m_schema->createSql); }
    // "<table or alias>"."<column>" for statements that name the column.
    QString qualified(const ColumnInfo& column) const;

    // The check of `validateIntegrity` on a column map (writers that build maps themselves).
    IntegrityReport validateColumns(const SqlColumns& values, bool isInserting, const QString& subject) const;
    // The same with the row's description made only for a report that fails: a row written
    // describes itself for nothing otherwise (a large import writes hundreds of thousands).
    IntegrityReport validateColumns(
        const SqlColumns& values, bool isInserting, const std::function<QString()>& subject) const;

private:
    const TableSchema* m_schema;
    QString m_alias;
};

} // namespace tarlex
