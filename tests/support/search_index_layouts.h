/*
 * Holds the SQL of three older forms of the product search index and turns a database's present
 * index into one of them. For the two forms keyed by product row ids, layOutSearchIndexAs() drops
 * the index, creates the old objects and has FTS5 fill them from the products. For the list-order
 * form it keeps the full-text table and swaps only the list table and the triggers around it.
 * SQLite keeps the text of a CREATE statement in sqlite_schema nearly as written, so even a
 * changed space or quote in these strings would make a different layout.
 */
#pragma once

// The layouts of the products' search index that earlier releases of the program wrote, as
// sqlite_schema keeps them: files and backups of those releases hold them, and a start or a
// restore has to take them for the program's own.

#include "data/db/database.h"
#include "data/repositories/product_search_index.h"

#include <QString>

namespace tarlex::test {

// The first form of the index, before its state row: a trigram table over the products' rows
// and three plain triggers that followed every row.
inline const char* const kEarlierSearchTable
    = "CREATE VIRTUAL TABLE \"product_search\" USING fts5(\"name_search\", content='products', content_rowid='rowid', "
      "tokenize='trigram')";
// An FTS5 table with outside content does not follow that content by itself, so the triggers carry
// each change over. The 'delete' command must be given the very text that was indexed, since FTS5
// works out from it which trigrams to take away. An update is therefore a delete with the old name
// and then an insert with the new one: renaming "tea" to "team" takes out "tea", then puts in
// "tea" and "eam".
inline const char* const kEarlierTriggers[] = {
    "CREATE TRIGGER \"product_search_insert\" AFTER INSERT ON \"products\" BEGIN INSERT INTO \"product_search\" "
    "(rowid, \"name_search\") VALUES (new.rowid, new.\"name_search\"); END",
    "CREATE TRIGGER \"product_search_delete\" AFTER DELETE ON \"products\" BEGIN INSERT INTO \"product_search\" "
    "(\"product_search\", rowid, \"name_search\") VALUES ('delete', old.rowid, old.\"name_search\"); END",
    "CREATE TRIGGER \"product_search_update\" AFTER UPDATE OF \"name_search\" ON \"products\" BEGIN INSERT INTO "
    "\"product_search\" (\"product_search\", rowid, \"name_search\") VALUES ('delete', old.rowid, "
    "old.\"name_search\"); INSERT INTO \"product_search\" (rowid, \"name_search\") VALUES (new.rowid, "
    "new.\"name_search\"); END",
};

// The index form keyed by the products' row ids, with the state row by row id: what files of
// the release before the list order hold, and backups made before the index was left out.
inline const char* const kRowIdLayout[] = {
    "CREATE TABLE \"product_search_state\" (\"id\" INTEGER PRIMARY KEY CHECK (\"id\" = 1), \"layout\" INTEGER NOT "
    "NULL, \"covered_to\" INTEGER NOT NULL)",
    "CREATE VIRTUAL TABLE \"product_search\" USING fts5(\"name_search\", content='products', content_rowid='rowid', "
    "tokenize='trigram')",
    "CREATE TRIGGER \"product_search_insert\" AFTER INSERT ON \"products\" WHEN new.rowid <= (SELECT \"covered_to\" "
    "FROM \"product_search_state\") BEGIN INSERT INTO \"product_search\" (rowid, \"name_search\") VALUES (new.rowid, "
    "new.\"name_search\"); END",
    "CREATE TRIGGER \"product_search_delete\" AFTER DELETE ON \"products\" WHEN old.rowid <= (SELECT \"covered_to\" "
    "FROM \"product_search_state\") BEGIN INSERT INTO \"product_search\" (\"product_search\", rowid, \"name_search\") "
    "VALUES ('delete', old.rowid, old.\"name_search\"); END",
    "CREATE TRIGGER \"product_search_update\" AFTER UPDATE OF \"name_search\" ON \"products\" BEGIN INSERT INTO "
    "\"product_search\" (\"product_search\", rowid, \"name_search\") SELECT 'delete', old.rowid, old.\"name_search\" "
    "WHERE old.rowid <= (SELECT \"covered_to\" FROM \"product_search_state\"); INSERT INTO \"product_search\" (rowid, "
    "\"name_search\") SELECT new.rowid, new.\"name_search\" WHERE new.rowid <= (SELECT \"covered_to\" FROM "
    "\"product_search_state\"); END",
};

// The objects of the list-order layout before the list kept the page's columns: what files of
// the release before hold, and the safety copy of such a live file.
inline const char* const kListOrderLayout[] = {
    "CREATE TABLE \"product_search_list\" (\"sort_key\" INTEGER PRIMARY KEY, \"product_rowid\" INTEGER NOT NULL U"
    "NIQUE, \"name_search\" TEXT NOT NULL)",
    "CREATE TRIGGER \"product_search_insert\" AFTER INSERT ON \"products\" BEGIN INSERT OR IGNORE INTO \"product_"
    "search_list\" (\"sort_key\", \"product_rowid\", \"name_search\") SELECT CASE WHEN \"before\" IS NULL AND \"a"
    "fter\" IS NULL THEN 0 WHEN \"before\" IS NULL THEN CASE WHEN \"after\" < -9223372036854775807 + 175921860444"
    "16 THEN \"after\" - (\"after\" + 9223372036854775807) / 2 ELSE \"after\" - 17592186044416 END WHEN \"after\""
    " IS NULL THEN CASE WHEN \"before\" > 9223372036854775807 - 17592186044416 THEN \"before\" + (922337203685477"
    "5807 - \"before\") / 2 ELSE \"before\" + 17592186044416 END ELSE \"before\" + MIN((\"after\" - \"before\") /"
    " 2, MAX(16777216, (\"after\" - \"before\") / 16)) END, new.rowid, new.\"name_search\" FROM (SELECT \"before\""
    ", (SELECT MIN(\"sort_key\") FROM \"product_search_list\" WHERE \"sort_key\" > COALESCE(\"before\", -92233720"
    "36854775807 - 1)) AS \"after\" FROM (SELECT (SELECT \"o\".\"sort_key\" FROM \"products\" AS \"p\" CROSS JOIN"
    " \"product_search_list\" AS \"o\" ON \"o\".\"product_rowid\" = \"p\".rowid WHERE \"p\".\"name_search\" <= ne"
    "w.\"name_search\" AND (\"p\".\"name_search\" < new.\"name_search\" OR \"p\".\"id\" < new.\"id\") ORDER BY \""
    "p\".\"name_search\" DESC, \"p\".\"id\" DESC LIMIT 1) AS \"before\")) WHERE (SELECT \"complete\" = 1 OR (\"co"
    "vered_name\" IS NOT NULL AND (new.\"name_search\", new.\"id\") <= (\"covered_name\", \"covered_id\")) FROM \""
    "product_search_state\"); INSERT INTO \"product_search\" (rowid, \"name_search\") SELECT \"sort_key\", \"name"
    "_search\" FROM \"product_search_list\" WHERE \"product_rowid\" = new.rowid; INSERT OR IGNORE INTO \"product_"
    "search_unplaced\" (\"product_rowid\") SELECT new.rowid WHERE (SELECT \"complete\" = 1 OR (\"covered_name\" I"
    "S NOT NULL AND (new.\"name_search\", new.\"id\") <= (\"covered_name\", \"covered_id\")) FROM \"product_searc"
    "h_state\") AND NOT EXISTS (SELECT 1 FROM \"product_search_list\" WHERE \"product_rowid\" = new.rowid); END",
    "CREATE TRIGGER \"product_search_delete\" AFTER DELETE ON \"products\" BEGIN INSERT INTO \"product_search\" ("
    "\"product_search\", rowid, \"name_search\") SELECT 'delete', \"sort_key\", \"name_search\" FROM \"product_se"
    "arch_list\" WHERE \"product_rowid\" = old.rowid; DELETE FROM \"product_search_list\" WHERE \"product_rowid\""
    " = old.rowid; DELETE FROM \"product_search_unplaced\" WHERE \"product_rowid\" = old.rowid; END",
    "CREATE TRIGGER \"product_search_update\" AFTER UPDATE OF \"name_search\", \"id\" ON \"products\" WHEN old.\""
    "name_search\" IS NOT new.\"name_search\" OR old.\"id\" IS NOT new.\"id\" BEGIN INSERT INTO \"product_search\""
    " (\"product_search\", rowid, \"name_search\") SELECT 'delete', \"sort_key\", \"name_search\" FROM \"product_"
    "search_list\" WHERE \"product_rowid\" = old.rowid; DELETE FROM \"product_search_list\" WHERE \"product_rowid"
    "\" = old.rowid; DELETE FROM \"product_search_unplaced\" WHERE \"product_rowid\" = old.rowid; INSERT OR IGNOR"
    "E INTO \"product_search_list\" (\"sort_key\", \"product_rowid\", \"name_search\") SELECT CASE WHEN \"before\""
    " IS NULL AND \"after\" IS NULL THEN 0 WHEN \"before\" IS NULL THEN CASE WHEN \"after\" < -922337203685477580"
    "7 + 17592186044416 THEN \"after\" - (\"after\" + 9223372036854775807) / 2 ELSE \"after\" - 17592186044416 EN"
    "D WHEN \"after\" IS NULL THEN CASE WHEN \"before\" > 9223372036854775807 - 17592186044416 THEN \"before\" + "
    "(9223372036854775807 - \"before\") / 2 ELSE \"before\" + 17592186044416 END ELSE \"before\" + MIN((\"after\""
    " - \"before\") / 2, MAX(16777216, (\"after\" - \"before\") / 16)) END, new.rowid, new.\"name_search\" FROM ("
    "SELECT \"before\", (SELECT MIN(\"sort_key\") FROM \"product_search_list\" WHERE \"sort_key\" > COALESCE(\"be"
    "fore\", -9223372036854775807 - 1)) AS \"after\" FROM (SELECT (SELECT \"o\".\"sort_key\" FROM \"products\" AS"
    " \"p\" CROSS JOIN \"product_search_list\" AS \"o\" ON \"o\".\"product_rowid\" = \"p\".rowid WHERE \"p\".\"na"
    "me_search\" <= new.\"name_search\" AND (\"p\".\"name_search\" < new.\"name_search\" OR \"p\".\"id\" < new.\""
    "id\") ORDER BY \"p\".\"name_search\" DESC, \"p\".\"id\" DESC LIMIT 1) AS \"before\")) WHERE (SELECT \"comple"
    "te\" = 1 OR (\"covered_name\" IS NOT NULL AND (new.\"name_search\", new.\"id\") <= (\"covered_name\", \"cove"
    "red_id\")) FROM \"product_search_state\"); INSERT INTO \"product_search\" (rowid, \"name_search\") SELECT \""
    "sort_key\", \"name_search\" FROM \"product_search_list\" WHERE \"product_rowid\" = new.rowid; INSERT OR IGNO"
    "RE INTO \"product_search_unplaced\" (\"product_rowid\") SELECT new.rowid WHERE (SELECT \"complete\" = 1 OR ("
    "\"covered_name\" IS NOT NULL AND (new.\"name_search\", new.\"id\") <= (\"covered_name\", \"covered_id\")) FR"
    "OM \"product_search_state\") AND NOT EXISTS (SELECT 1 FROM \"product_search_list\" WHERE \"product_rowid\" ="
    " new.rowid); END",
};

// The index forms the program has written, oldest first, then the present one.
enum class SearchIndexLayout { earliest, rowId, listOrder, present };

// Replaces the present index of `db` (built and complete) with the whole index of `layout`,
// as a file of that release holds it.
inline void layOutSearchIndexAs(Database& db, SearchIndexLayout layout)
{
    const auto run = [&db](const char* sql) { db.execute(QString::fromUtf8(sql)); };
    // The caller's database must hold the present index, complete: the list-order case copies its
    // rows and drops its triggers by name, while the two older cases fill theirs from the products
    // table.
    switch (layout) {
    case SearchIndexLayout::earliest:
        // The old form uses the names product_search and product_search_insert again, and its
        // CREATE statements have no IF NOT EXISTS, so the present objects have to go first.
        dropProductSearchIndex(db);
        run(kEarlierSearchTable);
        for (const char* trigger : kEarlierTriggers)
            run(trigger);
        // The triggers see only changes made after they exist. 'rebuild' reads every product
        // through content='products'; without it the products already there would not be found,
        // and deleting one would ask FTS5 to remove text it never indexed.
        run("INSERT INTO product_search (product_search) VALUES ('rebuild')");
        break;
    case SearchIndexLayout::rowId:
        dropProductSearchIndex(db);
        for (const char* sql : kRowIdLayout)
            run(sql);
        // The triggers of this form act on rows up to covered_to: at 100, a product with row id
        // 101 would be passed over. The largest 64-bit integer puts every row id within it, which
        // marks the index as whole. Without this row the comparison would be with NULL and the
        // triggers would follow no product at all.
        run("INSERT INTO product_search_state (id, layout, covered_to) VALUES (1, 1, 9223372036854775807)");
        run("INSERT INTO product_search (product_search) VALUES ('rebuild')");
        break;
    case SearchIndexLayout::listOrder:
        // Three of these names are taken again by the list-order triggers below. The fourth,
        // product_search_facts, has no counterpart there and would otherwise stay behind in a file
        // meant to look older. There is no IF EXISTS, so a database without the present triggers
        // makes the statement fail.
        for (const char* trigger :
            { "product_search_insert", "product_search_delete", "product_search_update", "product_search_facts" })
            db.execute(QStringLiteral("DROP TRIGGER \"%1\"").arg(QString::fromUtf8(trigger)));
        // Takes just the three columns the older list has. The sort keys must survive unchanged,
        // because they are the row ids of product_search: with the same keys the full-text table
        // still fits the list and needs no rebuild. CREATE TABLE AS copies no primary key or
        // UNIQUE rule, so this table serves only as a stopover.
        run("CREATE TABLE \"old_list\" AS SELECT \"sort_key\", \"product_rowid\", \"name_search\" FROM "
            "\"product_search_list\"");
        run("DROP TABLE \"product_search_list\"");
        // The insert and update triggers made here give a product a sort key between its
        // neighbours' keys. The first product gets 0 and one after it 17592186044416; one placed
        // between those two gets 1099511627776, a sixteenth of the gap. Between 10 and 11 half the
        // gap is 0, so the key would be 10, which is taken: INSERT OR IGNORE drops the row, and
        // the product is noted in product_search_unplaced instead.
        for (const char* sql : kListOrderLayout)
            run(sql);
        // SELECT * matches columns by position, so old_list has to name them in the order of the
        // new table: sort_key, product_rowid, name_search. The triggers sit on products, not on
        // the list, so this copy adds nothing to product_search a second time.
        run("INSERT INTO \"product_search_list\" SELECT * FROM \"old_list\"");
        run("DROP TABLE \"old_list\"");
        // Only the layout number changes. The same state row also holds complete, covered_name and
        // covered_id, which the triggers just made read to decide whether a product belongs in the
        // list, and these stay as the present index left them.
        run("UPDATE \"product_search_state\" SET \"layout\" = 2");
        break;
    case SearchIndexLayout::present:
        break;
    }
}

} // namespace tarlex::test
