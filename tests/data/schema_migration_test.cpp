/*
 * Opens SQLite files in different starting states through AppDatabase and checks which schema,
 * version and data come out. Where a test needs an existing file, it prepares one with a plain
 * Database connection, which does not migrate, lets that connection go and opens the same path
 * through AppDatabase. The outcome is read back by SQL, by comparing schema shapes with a freshly
 * created file, or from the files left in the directory. The states covered are a new file,
 * versions 1 to 21, unversioned tables, a newer version, a failing step and a version that no step
 * starts from.
 */
#include "db_fixtures.h"

#include "data/db/app_database.h"
#include "data/db/db_errors.h"
#include "data/db/generated/schema_catalog.g.h"
#include "support/fake_clock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace tarlex;
using namespace tarlex::testing;

namespace {

QString text(const SqlValue& v)
{
    return std::holds_alternative<QString>(v) ? std::get<QString>(v) : QString();
}

// Reads the first column of the first row and expects a 64-bit integer there. std::get throws for
// text or NULL, so a NULL cannot pass as 0.
int64_t integer(Database& db, const QString& sql, const std::vector<SqlValue>& args = {})
{
    return std::get<int64_t>(db.select(sql, args).at(0).values().at(0));
}

class SchemaMigration : public ::testing::Test {
protected:
    QString path(const QString& name = QStringLiteral("tarlex.sqlite")) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

TEST_F(SchemaMigration, FreshFileHasEveryTableAndIndexAtVersion22)
{
    auto app = AppDatabase::open(path());
    Database& db = app->db();
    EXPECT_EQ(db.userVersion(), 22);
    // Foreign key enforcement and the busy timeout belong to a connection, not to the file, so
    // these values show what open() set up on this one. WAL mode is stored in the file.
    EXPECT_EQ(integer(db, QStringLiteral("PRAGMA foreign_keys")), 1);
    EXPECT_EQ(text(db.select(QStringLiteral("PRAGMA journal_mode")).at(0).values()[0]), QStringLiteral("wal"));
    EXPECT_EQ(integer(db, QStringLiteral("PRAGMA busy_timeout")), 5000);

    // Created in entity order: sqlite_master keeps creation order.
    QStringList created;
    // The filter drops SQLite's own objects, such as sqlite_sequence, which exists because outbox
    // has an AUTOINCREMENT key. A new entity must stand in allSchemaEntities() at the place where
    // it is created.
    for (const auto& row :
        db.select(QStringLiteral("SELECT name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY rowid")))
        created << text(row.values()[0]);
    QStringList expected;
    for (const auto& e : AppDatabase::allSchemaEntities())
        expected << e.name;
    EXPECT_EQ(created, expected);
    // The literal counts have to be raised along with the schema. The list comparison above would
    // still pass if an entity were missing from both sides.
    EXPECT_EQ(expected.size(), 76);
    EXPECT_EQ(app->allTables().size(), 40u);

    // Index statements are stored exactly as written.
    for (const auto& ix : allIndexSchemas()) {
        const auto rows = db.select(
            QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?"), { QString::fromLatin1(ix.name) });
        ASSERT_EQ(rows.size(), 1u) << ix.name;
        EXPECT_EQ(text(rows[0].values()[0]), QString::fromLatin1(ix.createSql));
    }
    EXPECT_EQ(QString::fromLatin1(allIndexSchemas().front().createSql),
        QStringLiteral("CREATE INDEX idx_exchange_rates_pair ON exchange_rates (store_id, base_code, quote_code, "
                       "effective_from)"));
    // Eight declared references.
    EXPECT_EQ(integer(db,
                  QStringLiteral("SELECT COUNT(*) FROM sqlite_master m, pragma_foreign_key_list(m.name) "
                                 "WHERE m.type = 'table'")),
        8);
}

TEST_F(SchemaMigration, CreateTableTextsFollowTheColumnDefinitions)
{
    const QString stores = QString::fromLatin1(StoresTable::schema().createSql);
    EXPECT_TRUE(stores.startsWith(QStringLiteral("CREATE TABLE IF NOT EXISTS \"stores\" (\"id\" TEXT NOT NULL, ")));
    EXPECT_TRUE(stores.contains(QStringLiteral(", \"phone\" TEXT NULL, ")));
    EXPECT_TRUE(stores.contains(
        QStringLiteral(", \"tax_enabled\" INTEGER NOT NULL DEFAULT 0 CHECK (\"tax_enabled\" IN (0, 1)), ")));
    EXPECT_TRUE(stores.contains(QStringLiteral(", \"invoice_prefix\" TEXT NOT NULL DEFAULT 'INV', ")));
    EXPECT_TRUE(stores.endsWith(QStringLiteral(", PRIMARY KEY (\"id\"));")));
    EXPECT_EQ(StoresTable().columns().size(), 43u);

    const QString outbox = QString::fromLatin1(OutboxTable::schema().createSql);
    EXPECT_TRUE(outbox.contains(QStringLiteral("\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT")));
    // SQLite accepts AUTOINCREMENT only on a column declared INTEGER PRIMARY KEY, so this key has
    // to stand in the column definition. The open parenthesis in the search finds a table-level
    // key clause but not the key on "id".
    EXPECT_FALSE(outbox.contains(QStringLiteral("PRIMARY KEY (")));
    EXPECT_TRUE(outbox.endsWith(QStringLiteral(", UNIQUE (\"kind\", \"entity_id\"));")));

    EXPECT_EQ(QString::fromLatin1(PromotionItemsTable::schema().createSql),
        QStringLiteral("CREATE TABLE IF NOT EXISTS \"promotion_items\" (\"promotion_id\" TEXT NOT NULL REFERENCES "
                       "promotions (id) ON DELETE CASCADE, \"product_id\" TEXT NOT NULL, PRIMARY KEY "
                       "(\"promotion_id\", \"product_id\"));"));
    // SQLite refuses to add a NOT NULL column without a non-null default, since existing rows need
    // a value; here they get 1.
    EXPECT_EQ(QString::fromLatin1(StoresTable().customAmountEnabled().addColumnSql),
        QStringLiteral("ALTER TABLE \"stores\" ADD COLUMN \"custom_amount_enabled\" INTEGER NOT NULL DEFAULT 1 "
                       "CHECK (\"custom_amount_enabled\" IN (0, 1));"));
}

TEST_F(SchemaMigration, NewerFileIsRefusedAndLeftByteForByte)
{
    {
        auto db = Database::open(path());
        db->execute(QStringLiteral("CREATE TABLE t (a TEXT)"));
        db->execute(QStringLiteral("INSERT INTO t VALUES ('keep')"));
        db->setUserVersion(23);
    }
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    try {
        AppDatabase::open(path());
        FAIL() << "a newer file opened";
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Datenbank v23 ist neuer als die App (v22)."));
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A switch to WAL mode changes bytes in the file header, so this comparison is stricter than
    // looking at tables and version.
    EXPECT_EQ(file.readAll(), before);
}

TEST_F(SchemaMigration, UnversionedFileIsCopiedBeforeItsTablesAreDropped)
{
    {
        auto db = Database::open(path());
        // The table is really named odd"name; inside a quoted SQL identifier the quote is doubled.
        // Code that drops tables by their names in sqlite_master must quote them the same way, or
        // this name breaks the statement.
        db->execute(QStringLiteral("CREATE TABLE \"odd\"\"name\" (a TEXT)"));
        // This table has other columns than the app's own stores. The create statements say IF NOT
        // EXISTS, so a table left in place would keep the old shape.
        db->execute(QStringLiteral("CREATE TABLE stores (id TEXT, note TEXT)"));
        db->execute(QStringLiteral("INSERT INTO stores VALUES ('s1', 'old data')"));
    }
    // The fixed time makes the copy's name predictable: 15 December 2026, 05:30:07 UTC becomes the
    // suffix 20261215-053007. Options holds a pointer, so the clock is declared before app and
    // outlives it.
    const FakeClock clock(QDateTime(QDate(2026, 12, 15), QTime(5, 30, 7), QTimeZone::utc()));
    AppDatabase::Options options;
    options.clock = &clock;
    auto app = AppDatabase::open(path(), options);
    Database& db = app->db();
    EXPECT_EQ(db.userVersion(), 22);
    EXPECT_EQ(integer(db, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'odd\"name'")), 0);
    EXPECT_EQ(integer(db, QStringLiteral("SELECT COUNT(*) FROM stores")), 0);
    EXPECT_EQ(schemaShape(db).tables.size(), 40u);

    const QString copyPath = path(QStringLiteral("tarlex.sqlite.unversioned-20261215-053007"));
    // Checked before the copy is opened, because Database::open creates a file that is not there
    // and would hide a missing copy.
    ASSERT_TRUE(QFile::exists(copyPath));
    auto copy = Database::open(copyPath);
    EXPECT_EQ(
        text(copy->select(QStringLiteral("SELECT note FROM stores")).at(0).values()[0]), QStringLiteral("old data"));
    EXPECT_EQ(integer(*copy, QStringLiteral("SELECT COUNT(*) FROM \"odd\"\"name\"")), 0);
    EXPECT_FALSE(QFile::exists(copyPath + QStringLiteral(".part")));
}

// The copy goes by the file SQLite really opened: a name given as a "file:" URI is still a
// file on disk whose tables must not vanish without a copy.
TEST_F(SchemaMigration, UnversionedFileOpenedByUriIsCopiedToo)
{
    // A relative "file:" name resolves against the working directory, which belongs to the whole
    // process. It therefore moves to the temporary directory and is put back before other tests
    // run.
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
        EXPECT_EQ(app->db().userVersion(), 22);
    }
    QDir::setCurrent(previous);
    const QString copyPath = path(QStringLiteral("old.sqlite.unversioned-20260102-030405"));
    ASSERT_TRUE(QFile::exists(copyPath));
    auto copy = Database::open(copyPath);
    EXPECT_EQ(text(copy->select(QStringLiteral("SELECT id FROM stores")).at(0).values()[0]), QStringLiteral("s1"));
}

TEST_F(SchemaMigration, EmptyFileIsCreatedWithoutACopy)
{
    // A file that does not exist yet also starts at version 0, like the unversioned one, but has
    // no tables to lose. The version alone must not trigger a copy.
    auto app = AppDatabase::open(path());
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
    // A file at v1 has to pass 21 steps, one at v21 a single step. Separate files and EXPECT let
    // the loop go on after a version that differs.
    for (int version = 1; version <= 21; ++version) {
        const QString file = path(QStringLiteral("v%1.sqlite").arg(version));
        writeSchemaFixture(file, version);
        auto app = AppDatabase::open(file);
        EXPECT_EQ(app->db().userVersion(), 22) << "from v" << version;
        const SchemaShape upgraded = schemaShape(app->db());
        EXPECT_EQ(upgraded, fresh) << "from v" << version << "\n"
                                   << describe(upgraded).toStdString() << "\n---\n"
                                   << describe(fresh).toStdString();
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
            const QString file = path(QStringLiteral("v%1-%2.sqlite").arg(version).arg(hadColumn));
            writeSchemaFixture(file, version);
            {
                auto db = Database::open(file);
                if (hadColumn)
                    db->execute(QStringLiteral(
                        "ALTER TABLE stores ADD COLUMN catalog_backup_enabled INTEGER NOT NULL DEFAULT 1"));
                insertMinimal(
                    *db, QStringLiteral("stores"), { { QStringLiteral("id"), QStringLiteral("s1") } }, version);
                if (hadColumn)
                    db->execute(QStringLiteral("UPDATE stores SET catalog_backup_enabled = 0"));
            }
            auto app = AppDatabase::open(file);
            EXPECT_EQ(app->db().userVersion(), kSchemaVersion);
            EXPECT_EQ(schemaShape(app->db()), fresh);
            // A row from before the upgrade gets the default 1 when a step adds the column. Where
            // the column existed, the row was set to 0 beforehand, so a 1 would show that its
            // value was lost.
            EXPECT_EQ(
                integer(app->db(), QStringLiteral("SELECT catalog_backup_enabled FROM stores")), hadColumn ? 0 : 1);
        }
    }
}

TEST_F(SchemaMigration, FailingStepLeavesTheFileAtItsOldVersion)
{
    writeSchemaFixture(path(), 1);
    {
        auto db = Database::open(path());
        // Step 3 will try to add this column again and fail.
        db->execute(QStringLiteral("ALTER TABLE members ADD COLUMN discount_policy TEXT NULL"));
    }
    EXPECT_THROW(AppDatabase::open(path()), DatabaseError);
    auto db = Database::open(path());
    // Read through a plain connection, since AppDatabase would try to migrate again. The version
    // is 1 and not 3, so the steps are not committed one by one.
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

TEST_F(SchemaMigration, MissingStepIsReported)
{
    {
        auto db = Database::open(path());
        db->execute(QStringLiteral("CREATE TABLE t (a)"));
        // SQLite stores the version as a signed number, so -1 is possible. It is below 22 and not
        // 0, so the file is neither refused as newer nor treated as unversioned, but needs a step
        // that starts at -1.
        db->setUserVersion(-1);
    }
    try {
        AppDatabase::open(path());
        FAIL();
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Migrationsschritt v-1 → v0 fehlt."));
    }
    EXPECT_EQ(Database::open(path())->userVersion(), -1);
}

} // namespace
