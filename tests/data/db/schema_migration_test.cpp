/*
 * Opens database files in different starting states through AppDatabase::open and checks the
 * schema, the data and the version found afterwards. The tests prepare and inspect old files with
 * the plain Database::open, which leaves the schema alone, so that AppDatabase::open is the one
 * step that creates, upgrades, copies or refuses. The user version and the tables already present
 * decide which of these happens. A freshly created file is the yardstick: upgraded files must have
 * the same schemaShape. Connections used for preparation sit in inner blocks, so they are closed
 * before the file is opened again.
 */
#include "../db_fixtures.h"

#include "data/db/app_database.h"
#include "data/db/db_errors.h"
#include "data/db/generated/schema_catalog.g.h"
#include "support/fake_clock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace schema_migration_test {

using namespace tarlex;
using namespace tarlex::testing;

namespace {

// Gives a null QString for a value of another type, so a NULL or a number shows up as a failed
// comparison and not as an exception from std::get.
QString text(const SqlValue& v)
{
    return std::holds_alternative<QString>(v) ? std::get<QString>(v) : QString();
}

// Reads the first column of the first row, so the query has to return a row. A NULL or a text
// there makes std::get throw, which fails the test.
int64_t integer(Database& db, const QString& sql, const std::vector<SqlValue>& args = {})
{
    return std::get<int64_t>(db.select(sql, args).at(0).values().at(0));
}

// GoogleTest builds a new fixture object for each test, so no test sees another's files. The
// directory goes with the fixture, after the connections local to the test body have closed.
class SchemaMigration : public ::testing::Test {
protected:
    // Only builds the name inside the temporary directory; the file appears when something opens
    // it for writing.
    QString path(const QString& name = QStringLiteral("tarlex.sqlite")) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

TEST_F(SchemaMigration, FreshFileHasEveryTableAndIndexAtTheCurrentVersion)
{
    auto app = AppDatabase::open(path());
    Database& db = app->db();
    EXPECT_EQ(db.userVersion(), kSchemaVersion);
    // SQLite keeps this setting per connection and not in the file, so opening has to switch it on
    // each time. The cascade and reference checks in the next test depend on it.
    EXPECT_EQ(integer(db, QStringLiteral("PRAGMA foreign_keys")), 1);
    EXPECT_EQ(text(db.select(QStringLiteral("PRAGMA journal_mode")).at(0).values()[0]), QStringLiteral("wal"));

    // Created in entity order: sqlite_master keeps creation order.
    QStringList created;
    // Names starting with sqlite_ belong to SQLite itself, such as the automatic indexes behind
    // primary keys and the sequence table of auto-increment keys. They are not in the catalog and
    // would upset the comparison.
    for (const auto& row :
        db.select(QStringLiteral("SELECT name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY rowid")))
        created << text(row.values()[0]);
    QStringList expected;
    for (const auto& e : AppDatabase::allSchemaEntities())
        expected << e.name;
    EXPECT_EQ(created, expected);
    // The list compared above comes from allSchemaEntities, so this ties it back to the catalog: a
    // table or index left out of that list would otherwise go unnoticed.
    EXPECT_EQ(static_cast<size_t>(expected.size()), allTableSchemas().size() + allIndexSchemas().size());
    EXPECT_EQ(app->allTables().size(), allTableSchemas().size());

    // Index statements are stored exactly as written.
    for (const auto& ix : allIndexSchemas()) {
        SCOPED_TRACE(ix.name);
        const auto rows
            = db.select(QStringLiteral("SELECT sql, tbl_name FROM sqlite_master WHERE type = 'index' AND name = ?"),
                { QString::fromLatin1(ix.name) });
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(text(rows[0].values()[0]), QString::fromLatin1(ix.createSql));
        EXPECT_EQ(text(rows[0].values()[1]), QString::fromLatin1(ix.table));
    }
    // An index covers its columns in the declared order.
    QStringList pairColumns;
    for (const auto& row :
        db.select(QStringLiteral("SELECT name FROM pragma_index_info('idx_exchange_rates_pair') ORDER BY seqno")))
        pairColumns << text(row.values()[0]);
    EXPECT_EQ(pairColumns,
        QStringList({ QStringLiteral("store_id"), QStringLiteral("base_code"), QStringLiteral("quote_code"),
            QStringLiteral("effective_from") }));
    // Every declared reference is a foreign key of the file.
    int64_t declaredReferences = 0;
    for (const auto* t : allTableSchemas()) {
        for (const auto& c : t->columns)
            declaredReferences += c.references ? 1 : 0;
    }
    // Without this the comparison below would also pass with zero on both sides.
    EXPECT_GT(declaredReferences, 0);
    EXPECT_EQ(integer(db,
                  QStringLiteral("SELECT COUNT(*) FROM sqlite_master m, pragma_foreign_key_list(m.name) "
                                 "WHERE m.type = 'table'")),
        declaredReferences);
}

// What the CREATE statements declare, seen through what the file accepts and refuses.
TEST_F(SchemaMigration, CreatedTablesEnforceTheirColumnDefinitions)
{
    auto app = AppDatabase::open(path());
    Database& db = app->db();

    // Every declared column is created.
    const auto columnCount = [&db](const char* table) {
        return static_cast<size_t>(
            integer(db, QStringLiteral("SELECT COUNT(*) FROM pragma_table_info(?)"), { QString::fromLatin1(table) }));
    };
    // A table's statement may run again on a file that has the table (the upgrade steps
    // create tables that a file may hold already).
    for (const auto* t : allTableSchemas()) {
        SCOPED_TRACE(t->name);
        EXPECT_EQ(columnCount(t->name), t->columns.size());
        EXPECT_NO_THROW(db.execute(QString::fromLatin1(t->createSql)));
    }

    // stores: a NOT NULL key, nullable texts, defaults that fill omitted columns and a
    // boolean check.
    EXPECT_THROW(insertMinimal(db, QStringLiteral("stores"), { { QStringLiteral("id"), SqlValue() } }), DatabaseError);
    // The insert with a NULL id failed, so s1 is the only store and the queries below need no
    // WHERE.
    insertMinimal(db, QStringLiteral("stores"), { { QStringLiteral("id"), QStringLiteral("s1") } });
    EXPECT_EQ(integer(db, QStringLiteral("SELECT tax_enabled FROM stores")), 0);
    EXPECT_EQ(
        text(db.select(QStringLiteral("SELECT invoice_prefix FROM stores")).at(0).values()[0]), QStringLiteral("INV"));
    EXPECT_EQ(integer(db, QStringLiteral("SELECT custom_amount_enabled FROM stores")), 1);
    EXPECT_NO_THROW(db.execute(QStringLiteral("UPDATE stores SET phone = NULL")));
    // Column types give their affinity: a number written to a text column is stored as text,
    // a numeric text in an integer column as an integer.
    db.execute(QStringLiteral("UPDATE stores SET name = 5, tax_enabled = '1'"));
    EXPECT_EQ(text(db.select(QStringLiteral("SELECT typeof(name) || ' ' || typeof(tax_enabled) FROM stores"))
                       .at(0)
                       .values()[0]),
        QStringLiteral("text integer"));
    // A refused statement leaves the row as it was, so the cases do not affect each other and s1
    // remains as the store of the promotion further down.
    for (const char* rejected : { "UPDATE stores SET tax_enabled = 2", "UPDATE stores SET tax_enabled = NULL",
             "UPDATE stores SET name = NULL" }) {
        SCOPED_TRACE(rejected);
        EXPECT_THROW(db.execute(QString::fromLatin1(rejected)), DatabaseError);
    }
    // The primary key refuses a second store with the same id.
    EXPECT_THROW(
        insertMinimal(db, QStringLiteral("stores"), { { QStringLiteral("id"), QStringLiteral("s1") } }), DatabaseError);

    // outbox: an auto-increment key instead of a declared one, and a unique (kind, entity).
    const auto outboxEntry = [&db](const char* kind, const char* entity) {
        insertMinimal(db, QStringLiteral("outbox"),
            { { QStringLiteral("kind"), QString::fromLatin1(kind) },
                { QStringLiteral("entity_id"), QString::fromLatin1(entity) } });
        // Has to be read right after the insert, since a later insert on this connection would
        // replace it.
        return db.lastInsertRowId();
    };
    const int64_t first = outboxEntry("sale", "o1");
    const int64_t second = outboxEntry("sale", "o2");
    EXPECT_EQ(second, first + 1);
    db.execute(QStringLiteral("DELETE FROM outbox WHERE id = ?"), { second });
    // With ids 1 and 2 handed out and 2 deleted, the next id is 3. A plain integer key would take
    // the highest remaining id plus one and give out 2 again; AUTOINCREMENT remembers the highest
    // id ever used.
    EXPECT_EQ(outboxEntry("sale", "o3"), second + 1); // never reused
    EXPECT_THROW(outboxEntry("sale", "o1"), DatabaseError);
    // The same entity under another kind is accepted, so uniqueness covers the pair and not
    // entity_id alone.
    EXPECT_NO_THROW(outboxEntry("void", "o1"));

    // promotion_items: a two-column key and a cascading reference to its promotion.
    insertMinimal(db, QStringLiteral("promotions"),
        { { QStringLiteral("id"), QStringLiteral("p1") }, { QStringLiteral("store_id"), QStringLiteral("s1") } });
    const auto promotionItem = [&db](const char* promotion, const char* product) {
        insertMinimal(db, QStringLiteral("promotion_items"),
            { { QStringLiteral("promotion_id"), QString::fromLatin1(promotion) },
                { QStringLiteral("product_id"), QString::fromLatin1(product) } });
    };
    promotionItem("p1", "a");
    // Accepted beside (p1, a), which shows that promotion_id alone is not the key.
    promotionItem("p1", "b");
    EXPECT_THROW(promotionItem("p1", "a"), DatabaseError);
    EXPECT_THROW(promotionItem("missing", "a"), DatabaseError);
    // In an ordinary table SQLite allows NULL in primary key columns that are not declared NOT
    // NULL, so being part of the key would not be enough for these refusals.
    for (const char* rejected :
        { "UPDATE promotion_items SET product_id = NULL", "UPDATE promotion_items SET promotion_id = NULL" }) {
        SCOPED_TRACE(rejected);
        EXPECT_THROW(db.execute(QString::fromLatin1(rejected)), DatabaseError);
    }
    // Items a and b are still there at this point; deleting their promotion has to take both
    // along.
    db.execute(QStringLiteral("DELETE FROM promotions WHERE id = 'p1'"));
    EXPECT_EQ(integer(db, QStringLiteral("SELECT COUNT(*) FROM promotion_items")), 0);
}

// A column added by an upgrade step carries its full definition: its default fills the
// rows already there, and its check and NOT NULL hold afterwards.
TEST_F(SchemaMigration, AddedColumnsKeepTheirDefaultAndChecks)
{
    // The last version whose stores table lacks the column. It must be at least 1, because a file
    // at version 0 counts as unversioned and would have its tables dropped instead of upgraded.
    const int before = StoresTable().customAmountEnabled().since - 1;
    ASSERT_GE(before, 1);
    writeSchemaFixture(path(), before);
    {
        auto db = Database::open(path());
        // The store has to exist before the upgrade: only then does its value below come from the
        // default of the added column and not from an insert.
        insertMinimal(*db, QStringLiteral("stores"), { { QStringLiteral("id"), QStringLiteral("s1") } }, before);
    }
    auto app = AppDatabase::open(path());
    Database& db = app->db();
    EXPECT_EQ(integer(db, QStringLiteral("SELECT custom_amount_enabled FROM stores")), 1);
    for (const char* rejected :
        { "UPDATE stores SET custom_amount_enabled = 2", "UPDATE stores SET custom_amount_enabled = NULL" }) {
        SCOPED_TRACE(rejected);
        EXPECT_THROW(db.execute(QString::fromLatin1(rejected)), DatabaseError);
    }
    // A valid value still goes through, so the refusals above come from the constraints and not
    // from a column that rejects all updates.
    EXPECT_NO_THROW(db.execute(QStringLiteral("UPDATE stores SET custom_amount_enabled = 0")));
}

// The version has to be checked before anything is written to the file. Comparing the raw bytes
// also covers the header, where SQLite keeps settings such as the user version.
TEST_F(SchemaMigration, NewerFileIsRefusedAndLeftByteForByte)
{
    {
        auto db = Database::open(path());
        db->execute(QStringLiteral("CREATE TABLE t (a TEXT)"));
        db->execute(QStringLiteral("INSERT INTO t VALUES ('keep')"));
        // One above the current version is the smallest value that counts as newer. The block then
        // closes the connection, so the bytes read next are the settled state of the file.
        db->setUserVersion(kSchemaVersion + 1);
    }
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    try {
        AppDatabase::open(path());
        // Reached only if opening did not throw; without it the test would pass when the file is
        // accepted.
        FAIL() << "a newer file opened";
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(),
            QStringLiteral("Datenbank v%1 ist neuer als die App (v%2).").arg(kSchemaVersion + 1).arg(kSchemaVersion));
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

TEST_F(SchemaMigration, UnversionedFileIsCopiedBeforeItsTablesAreDropped)
{
    {
        auto db = Database::open(path());
        // The name contains a double quote, written doubled in SQL. Dropping this table works only
        // if the name is quoted the same way there.
        db->execute(QStringLiteral("CREATE TABLE \"odd\"\"name\" (a TEXT)"));
        // Shares its name with a real table but not its columns. Since the create statements
        // tolerate an existing table, leaving it in place would keep the old columns.
        db->execute(QStringLiteral("CREATE TABLE stores (id TEXT, note TEXT)"));
        db->execute(QStringLiteral("INSERT INTO stores VALUES ('s1', 'old data')"));
    }
    // The name of the copy contains the time, so a fixed clock makes it predictable. Options holds
    // only a pointer, and declaring the clock before app keeps it alive longer than app.
    const FakeClock clock(QDateTime(QDate(2026, 12, 15), QTime(5, 30, 7), QTimeZone::utc()));
    AppDatabase::Options options;
    options.clock = &clock;
    auto app = AppDatabase::open(path(), options);
    Database& db = app->db();
    EXPECT_EQ(db.userVersion(), kSchemaVersion);
    EXPECT_EQ(integer(db, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'odd\"name'")), 0);
    EXPECT_EQ(integer(db, QStringLiteral("SELECT COUNT(*) FROM stores")), 0);
    EXPECT_EQ(schemaShape(db).tables.size(), allTableSchemas().size());

    // 15 December 2026, 05:30:07 UTC becomes 20261215-053007, appended to the full file name.
    const QString copyPath = path(QStringLiteral("tarlex.sqlite.unversioned-20261215-053007"));
    ASSERT_TRUE(QFile::exists(copyPath));
    // Opened with the plain Database: AppDatabase::open would treat the copy as another
    // unversioned file and drop its tables too.
    auto copy = Database::open(copyPath);
    EXPECT_EQ(
        text(copy->select(QStringLiteral("SELECT note FROM stores")).at(0).values()[0]), QStringLiteral("old data"));
    // The count is 0 because the table was empty; the query succeeds only if the table itself was
    // copied.
    EXPECT_EQ(integer(*copy, QStringLiteral("SELECT COUNT(*) FROM \"odd\"\"name\"")), 0);
    EXPECT_FALSE(QFile::exists(copyPath + QStringLiteral(".part")));
}

// The copy goes by the file SQLite really opened: a name given as a "file:" URI is still a
// file on disk whose tables must not vanish without a copy.
TEST_F(SchemaMigration, UnversionedFileOpenedByUriIsCopiedToo)
{
    // The URI below is relative, so it resolves against the current directory. That directory
    // belongs to the whole process and has to be put back for the tests that follow.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    {
        auto db = Database::open(QStringLiteral("file:old.sqlite"));
        db->execute(QStringLiteral("CREATE TABLE stores (id TEXT)"));
        db->execute(QStringLiteral("INSERT INTO stores VALUES ('s1')"));
    }
    const FakeClock clock(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), QTimeZone::utc()));
    AppDatabase::Options options;
    options.clock = &clock;
    {
        auto app = AppDatabase::open(QStringLiteral("file:old.sqlite"), options);
        EXPECT_EQ(app->db().userVersion(), kSchemaVersion);
    }
    QDir::setCurrent(previous);
    // The copy is named after the file on disk, without the "file:" prefix, and lies beside it.
    // Month, day and time are padded with zeros: 20260102-030405.
    const QString copyPath = path(QStringLiteral("old.sqlite.unversioned-20260102-030405"));
    ASSERT_TRUE(QFile::exists(copyPath));
    auto copy = Database::open(copyPath);
    EXPECT_EQ(text(copy->select(QStringLiteral("SELECT id FROM stores")).at(0).values()[0]), QStringLiteral("s1"));
}

// A new file has user version 0 just like an unversioned one, so the version alone cannot decide
// on a copy. Here there are no tables to save.
TEST_F(SchemaMigration, EmptyFileIsCreatedWithoutACopy)
{
    auto app = AppDatabase::open(path());
    // The real clock is in use here, so the pattern matches a copy with whatever time in its name.
    EXPECT_EQ(QDir(m_dir.path()).entryList({ QStringLiteral("*.unversioned-*") }, QDir::Files).size(), 0);
}

// Every step from a file of its own version: the result has the schema of a fresh file.
TEST_F(SchemaMigration, EveryOlderVersionUpgradesToTheFreshSchema)
{
    SchemaShape fresh;
    {
        auto app = AppDatabase::open(path(QStringLiteral("fresh.sqlite")));
        fresh = schemaShape(app->db());
    }
    // Each version starts from a file of its own, and opening it runs the steps from there up to
    // the current version. A broken step therefore shows in each start version at or below it.
    for (int version = 1; version < kSchemaVersion; ++version) {
        SCOPED_TRACE(QStringLiteral("from v%1").arg(version).toStdString());
        const QString file = path(QStringLiteral("v%1.sqlite").arg(version));
        writeSchemaFixture(file, version);
        auto app = AppDatabase::open(file);
        EXPECT_EQ(app->db().userVersion(), kSchemaVersion);
        const SchemaShape upgraded = schemaShape(app->db());
        EXPECT_EQ(upgraded, fresh) << describe(upgraded).toStdString() << "\n---\n" << describe(fresh).toStdString();
    }
}

// Files written before this version may already hold the catalog backup switch from their
// first version, since no earlier step added it: they upgrade, keeping its values.
TEST_F(SchemaMigration, CatalogBackupSwitchIsAddedOnlyWhereMissing)
{
    SchemaShape fresh;
    {
        auto app = AppDatabase::open(path(QStringLiteral("fresh.sqlite")));
        fresh = schemaShape(app->db());
    }
    for (const int version : { 1, 6, 12, 20, kSchemaVersion - 1 }) {
        for (const bool hadColumn : { false, true }) {
            SCOPED_TRACE(
                ::testing::Message() << "from v" << version << (hadColumn ? " with" : " without") << " the column");
            // The flag becomes 0 or 1 in the name, for example v6-1.sqlite, so no two combinations
            // share a file.
            const QString file = path(QStringLiteral("v%1-%2.sqlite").arg(version).arg(hadColumn));
            writeSchemaFixture(file, version);
            {
                auto db = Database::open(file);
                if (hadColumn)
                    db->execute(QStringLiteral(
                        "ALTER TABLE stores ADD COLUMN catalog_backup_enabled INTEGER NOT NULL DEFAULT 1"));
                insertMinimal(
                    *db, QStringLiteral("stores"), { { QStringLiteral("id"), QStringLiteral("s1") } }, version);
                // 0 differs from the column's default of 1, so an upgrade that reset or recreated
                // the column would be noticed.
                if (hadColumn)
                    db->execute(QStringLiteral("UPDATE stores SET catalog_backup_enabled = 0"));
            }
            auto app = AppDatabase::open(file);
            EXPECT_EQ(app->db().userVersion(), kSchemaVersion);
            EXPECT_EQ(schemaShape(app->db()), fresh);
            // A value set beforehand survives as 0; where the upgrade adds the column, the
            // existing store gets the default 1.
            EXPECT_EQ(
                integer(app->db(), QStringLiteral("SELECT catalog_backup_enabled FROM stores")), hadColumn ? 0 : 1);
        }
    }
}

// The upgrade has to succeed or be undone as a whole. If steps were committed one by one, a
// failure would leave a schema that matches neither the old version nor the new one.
TEST_F(SchemaMigration, FailingStepLeavesTheFileAtItsOldVersion)
{
    writeSchemaFixture(path(), 1);
    {
        auto db = Database::open(path());
        // Step 3 will try to add this column again and fail.
        db->execute(QStringLiteral("ALTER TABLE members ADD COLUMN discount_policy TEXT NULL"));
    }
    EXPECT_THROW(AppDatabase::open(path()), DatabaseError);
    // Opening through AppDatabase here would start the upgrade again and throw, so the plain
    // Database is used to look at the result.
    auto db = Database::open(path());
    EXPECT_EQ(db->userVersion(), 1);
    // Steps 1 and 2 ran before the failure and were undone with it.
    EXPECT_EQ(integer(*db,
                  QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('outbox') WHERE name = "
                                 "'actor_user_id'")),
        0);
    EXPECT_EQ(integer(*db,
                  QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('members') WHERE name = "
                                 "'pin_only'")),
        0);
}

// No step leads away from version -1, so the upgrade cannot begin. The message names the step that
// was looked for, from -1 to 0.
TEST_F(SchemaMigration, MissingStepIsReported)
{
    {
        auto db = Database::open(path());
        db->execute(QStringLiteral("CREATE TABLE t (a)"));
        db->setUserVersion(-1);
    }
    try {
        AppDatabase::open(path());
        FAIL();
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Migrationsschritt v-1 → v0 fehlt."));
    }
    // The failed opening must not move the version, or the next attempt would treat the file as
    // being in another state.
    EXPECT_EQ(Database::open(path())->userVersion(), -1);
}

} // namespace

} // namespace schema_migration_test
