/*
 * Runs restores of a backup database into a live one and checks both outcomes: the data is
 * replaced while the device keeps certain settings, or the backup is refused and the live side
 * stays as it was. A test seeds a backup through backupBytes, which returns the closed file's
 * bytes, and restore hands these to stageAndCopy with a staging path in tmp. Refusals are followed
 * by expectLiveUntouched, and TearDown demands an empty tmp after either outcome. Two tests call
 * the staging or copying functions directly, and the last one tests maxInvoiceSeqOf without the
 * fixture.
 */
#include "data/backup/restore_copy.h"

#include "core/errors.h"
#include "data/db/app_database.h"
#include "data/db_fixtures.h"
#include "data/repositories/repo_indexes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

#include <functional>

namespace restore_copy_test {

using namespace tarlex;
using namespace tarlex::backup;
using tarlex::testing::insertMinimal;
using tarlex::testing::kvValue;

namespace {

// The German reasons compared below contain umlauts, so the literals have to be decoded as UTF-8.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// An upsert, because tests set keys that already have a value: seedOtherStore writes invoiceSeq
// 95, for example, and a case then overwrites it with its own number.
void setKv(Database& db, const QString& key, const QString& value)
{
    db.execute(s("INSERT INTO kv (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value"),
        { key, value });
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    // EXPECT rather than ASSERT, since the ASSERT macros return without a value and cannot be used
    // in a function that returns one.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// The order by id makes the result comparable with a fixed list. The table name is joined into the
// text because SQL takes no bound parameter in place of a table name.
QStringList idsOf(Database& db, const char* table)
{
    QStringList ids;
    for (const ResultRow& row : db.select(s("SELECT id FROM ") + s(table) + s(" ORDER BY id")))
        ids.append(std::get<QString>(row.values().at(0)));
    return ids;
}

int64_t countOf(Database& db, const QString& sql)
{
    return std::get<int64_t>(db.select(sql).at(0).values().at(0));
}

// A live device with its own store, sale, outbox row and settings, and a backup database
// file of another store, made in the test.
class RestoreCopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        live = AppDatabase::open(dir.filePath(s("live.sqlite")));
        Database& db = live->db();
        // Minimal rows may refer to parents that were not inserted, so enforcement is off while
        // they go in. It is switched on again below, and expectLiveUntouched later relies on
        // finding it on.
        db.execute(s("PRAGMA foreign_keys = OFF"));
        insertMinimal(db, s("stores"), { { s("id"), s("s-live") } });
        insertMinimal(db, s("products"), { { s("id"), s("p-live") } });
        insertMinimal(db, s("orders"), { { s("id"), s("o-live") }, { s("invoice_number"), s("L-A-7") } });
        insertMinimal(db, s("outbox"), { { s("kind"), s("product") }, { s("entity_id"), s("p-live") } });
        db.execute(s("PRAGMA foreign_keys = ON"));
        // These values differ from the backup's wherever both have the key, so that a test can
        // tell which side a setting came from: invoiceSeq is 120 here and 95 there, locale is ar
        // here and de there.
        for (const auto& [key, value] : std::vector<std::pair<const char*, const char*>> { { "storeId", "s-live" },
                 { "terminalId", "t-live" }, { "deviceCode", "B" }, { "deviceProfile", "cashier" },
                 { "appMode", "offline" }, { "invoiceSeq", "120" }, { "lastPullSeq", "88" }, { "refHash", "abc" },
                 { "demoSeeded", "1" }, { "pos.openCart", "{}" }, { "locale", "ar" },
                 { "printerSettings", "{\"live\":true}" }, { "deviceSecret", "secret-live" } })
            setKv(db, s(key), s(value));
    }

    // The backup's database: `seed` fills it, then it is closed and its bytes are returned.
    template <class Seed> QByteArray backupBytes(Seed seed, int version = AppDatabase::schemaVersion)
    {
        // The running number gives each backup a new file, so a test can build several without one
        // seeding into the file of another.
        const QString path = dir.filePath(s("backup-%1.sqlite").arg(++backups));
        if (version == AppDatabase::schemaVersion) {
            auto backup = AppDatabase::open(path);
            // Stays off for the seed as well, which lets cases delete the store or add an order
            // line whose order does not exist.
            backup->db().execute(s("PRAGMA foreign_keys = OFF"));
            seed(backup->db(), version);
            // In WAL mode SQLite may keep commits in a side file. Switching to DELETE moves them
            // into the main file, the only one whose bytes are returned.
            backup->db().select(s("PRAGMA journal_mode = DELETE"));
        } else {
            // An older backup starts from a file written with that version's schema and is opened
            // as a plain Database, not through AppDatabase. The seed gets the version too, so that
            // its rows can fit the older tables.
            tarlex::testing::writeSchemaFixture(path, version);
            auto backup = Database::open(path);
            seed(*backup, version);
        }
        // Both branches have closed their database by now, because the handle ends with its block.
        return bytesOf(path);
    }

    // The numbers are chosen to disagree: the order's 130 is above both the backup's counter of 95
    // and the live one of 120. There is no storeId or terminalId setting, so a restore has to find
    // the store by its row.
    static void seedOtherStore(Database& db, int version)
    {
        insertMinimal(db, s("stores"), { { s("id"), s("s-bak") } }, version);
        insertMinimal(db, s("products"), { { s("id"), s("p-bak-1") } }, version);
        insertMinimal(db, s("products"), { { s("id"), s("p-bak-2") } }, version);
        insertMinimal(db, s("orders"), { { s("id"), s("o-bak") }, { s("invoice_number"), s("S-A-130") } }, version);
        setKv(db, s("invoiceSeq"), s("95"));
        setKv(db, s("locale"), s("de"));
        setKv(db, s("printerSettings"), s("{\"backup\":true}"));
        setKv(db, s("appMode"), s("cloud"));
    }

    RestoredKv restore(const QByteArray& bytes) { return stageAndCopy(*live, staged(), bytes); }
    QString staged() const { return dir.filePath(s("tmp/restore-20260301-100000.sqlite")); }
    QString key(const char* name) { return kvValue(live->db(), s(name)); }

    // Beyond the rows and settings, this checks what a failed copy could leave behind: foreign
    // keys must be enforced again, the connection must list one database, so no backup is still
    // attached, and the staged file must be gone. It holds only while the live side still has its
    // SetUp data, thus not after a successful restore.
    void expectLiveUntouched()
    {
        EXPECT_EQ(idsOf(live->db(), "stores"), QStringList({ s("s-live") }));
        EXPECT_EQ(idsOf(live->db(), "products"), QStringList({ s("p-live") }));
        EXPECT_EQ(countOf(live->db(), s("SELECT COUNT(*) FROM outbox")), 1);
        EXPECT_EQ(key("storeId"), s("s-live"));
        EXPECT_EQ(key("deviceCode"), s("B"));
        EXPECT_EQ(countOf(live->db(), s("PRAGMA foreign_keys")), 1);
        EXPECT_EQ(live->db().select(s("PRAGMA database_list")).size(), 1u);
        EXPECT_FALSE(QFileInfo::exists(staged()));
    }

    // Declared before live, and so destroyed after it: the database is closed before its directory
    // is removed.
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> live;
    int backups = 0;

    // Looks at the whole directory and not just at the staged path, so a leftover side file of the
    // staged database fails the test as well.
    void TearDown() override { EXPECT_EQ(QDir(dir.filePath(s("tmp"))).entryList(QDir::Files), QStringList()); }

public:
    RestoreCopyTest() { QDir().mkpath(dir.filePath(s("tmp"))); }
};

TEST_F(RestoreCopyTest, EveryTableIsReplacedAndOnlyTheRestoreKeysChange)
{
    TableSet announced;
    // Registered after SetUp has written its rows, so the set gathers the tables announced from
    // here on.
    Subscription subscription = live->db().addChangeListener(
        [&announced](const TableSet& tables) { announced.insert(tables.begin(), tables.end()); });

    const RestoredKv restored = restore(backupBytes(seedOtherStore));

    EXPECT_EQ(restored.storeId, s("s-bak"));
    // The highest of 120 on the device, 95 in the backup's settings and 130 from its order
    // S-A-130.
    EXPECT_EQ(restored.invoiceSeq, 130);
    EXPECT_EQ(idsOf(live->db(), "stores"), QStringList({ s("s-bak") }));
    EXPECT_EQ(idsOf(live->db(), "products"), QStringList({ s("p-bak-1"), s("p-bak-2") }));
    EXPECT_EQ(idsOf(live->db(), "orders"), QStringList({ s("o-bak") }));
    EXPECT_EQ(countOf(live->db(), s("SELECT COUNT(*) FROM outbox")), 0);
    // Three groups: values set for the restored store, keys that must vanish because they describe
    // the old data, and the device's own settings. The code becomes A although the device had B,
    // and the mode is offline although the backup says cloud. The text <absent> is what kvValue
    // gives for a key without a row.
    const std::pair<const char*, const char*> expected[] = {
        { "storeId", "s-bak" },
        { "terminalId", "<absent>" }, // neither a setting nor a terminal row in the backup
        { "deviceCode", "A" },
        { "deviceProfile", "owner" },
        { "appMode", "offline" },
        { "invoiceSeq", "130" },
        { "lastPullSeq", "<absent>" },
        { "refHash", "<absent>" },
        { "demoSeeded", "<absent>" },
        { "pos.openCart", "<absent>" },
        { "locale", "ar" }, // the device's own, not the backup's
        { "printerSettings", "{\"live\":true}" },
        { "deviceSecret", "secret-live" },
    };
    for (const auto& [name, value] : expected) {
        SCOPED_TRACE(name);
        EXPECT_EQ(key(name), s(value));
    }
    // The outbox is only emptied and gets no rows from the backup, yet its listeners have to hear
    // of it too.
    for (const char* table : { "stores", "products", "orders", "kv", "outbox" }) {
        SCOPED_TRACE(table);
        EXPECT_TRUE(announced.count(s(table)));
    }
    EXPECT_EQ(countOf(live->db(), s("PRAGMA foreign_keys")), 1);
}

TEST_F(RestoreCopyTest, TheInvoiceSequenceIsTheHighestOfDeviceBackupAndRestoredOrders)
{
    struct Case {
        const char* name;
        std::optional<QString> device;
        std::optional<QString> backup;
        std::vector<QString> invoices;
        QString expected;
    };
    // In the last case nothing counts: S-A- has no digits, S-B-170 carries another code, A-17
    // lacks the dash before the A, and the backup's counter is not a number. The key then stays
    // absent and is not written as 0.
    const Case cases[] = {
        { "restored orders lead", s("120"), s("95"), { s("S-A-130") }, s("130") },
        { "the device leads", s("120"), s("95"), { s("S-A-99") }, s("120") },
        { "the backup leads", s("12"), s("95"), {}, s("95") },
        { "nothing anywhere", std::nullopt, std::nullopt, {}, s("<absent>") },
        { "no digits after -A- and another device's code", std::nullopt, s("not a number"),
            { s("S-A-"), s("S-B-170"), s("A-17") }, s("<absent>") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one live database, so the counter left by the previous restore is
        // removed first. The previous orders remain: S-A-130 is still there when the second case
        // begins, and its expected 120 shows that live orders about to be replaced do not count.
        live->db().execute(s("DELETE FROM kv WHERE key = 'invoiceSeq'"));
        if (c.device)
            setKv(live->db(), s("invoiceSeq"), *c.device);
        const QByteArray bytes = backupBytes([&c](Database& db, int) {
            insertMinimal(db, s("stores"), { { s("id"), s("s-bak") } });
            int n = 0;
            for (const QString& invoice : c.invoices)
                insertMinimal(db, s("orders"), { { s("id"), s("o%1").arg(++n) }, { s("invoice_number"), invoice } });
            if (c.backup)
                setKv(db, s("invoiceSeq"), *c.backup);
        });
        restore(bytes);
        EXPECT_EQ(key("invoiceSeq"), c.expected);
    }
}

TEST_F(RestoreCopyTest, TheStoreIdFallsBackToTheStoreRow)
{
    // Neither backup has a storeId setting, so the id has to come from the stores row. The
    // terminal id likewise falls back to the terminals row in the first backup.
    RestoredKv restored = restore(backupBytes([](Database& db, int) {
        insertMinimal(db, s("stores"), { { s("id"), s("s-first") } });
        insertMinimal(db, s("terminals"), { { s("id"), s("t-first") } });
    }));
    EXPECT_EQ(restored.storeId, s("s-first"));
    EXPECT_EQ(key("storeId"), s("s-first"));
    EXPECT_EQ(key("terminalId"), s("t-first"));

    // Restoring over the first result shows that s-second is read from the new backup. Here
    // terminalId is a setting and is taken as it stands, with no terminals row behind it.
    restored = restore(backupBytes([](Database& db, int) {
        insertMinimal(db, s("stores"), { { s("id"), s("s-second") } });
        setKv(db, s("terminalId"), s("t-set"));
    }));
    EXPECT_EQ(restored.storeId, s("s-second"));
    EXPECT_EQ(key("terminalId"), s("t-set"));
}

// Files that open and pass SQLite's own check, but whose data the till could not sell on.
TEST_F(RestoreCopyTest, ABackupTheTillCouldNotWorkWithIsRefusedWithItsReason)
{
    struct Case {
        const char* name;
        std::function<void(Database&)> change;
        const char* reason;
    };
    const std::vector<Case> cases = {
        { "a counter at the top of the 64-bit range",
            [](Database& db) { setKv(db, s("invoiceSeq"), s("9223372036854775807")); },
            "Rechnungsnummer nicht fortsetzbar" },
        { "an invoice number of twenty digits",
            [](Database& db) {
                insertMinimal(db, s("orders"),
                    { { s("id"), s("o-long") }, { s("invoice_number"), s("S-A-99999999999999999999") } });
            },
            "Rechnungsnummer nicht fortsetzbar" },
        { "text in an integer column", [](Database& db) { db.execute(s("UPDATE orders SET total_minor = 'abc'")); },
            "falscher Typ in orders.total_minor" },
        { "no store", [](Database& db) { db.execute(s("DELETE FROM stores")); }, "nicht genau ein Geschäft" },
        { "two stores",
            [](Database& db) {
                insertMinimal(db, s("stores"), { { s("id"), s("s-two") } });
            },
            "nicht genau ein Geschäft" },
        { "a table missing", [](Database& db) { db.execute(s("DROP TABLE order_items")); },
            "Tabelle fehlt: order_items" },
        // A text column dropped would read as its own name's text; a number column as a wrong type.
        { "a text column dropped", [](Database& db) { db.execute(s("ALTER TABLE customers DROP COLUMN phone")); },
            "Spalte fehlt: customers.phone" },
        { "a number column dropped",
            [](Database& db) { db.execute(s("ALTER TABLE customers DROP COLUMN credit_limit_minor")); },
            "Spalte fehlt: customers.credit_limit_minor" },
        { "an order line without its order",
            [](Database& db) {
                insertMinimal(db, s("order_items"), { { s("id"), s("i-lost") }, { s("order_id"), s("o-gone") } });
            },
            "Verweis ohne Ziel in order_items" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = backupBytes([&c](Database& db, int version) {
            // The sound store comes first and the change second, so a case differs from a
            // restorable backup in just one point.
            seedOtherStore(db, version);
            c.change(db);
        });
        try {
            restore(bytes);
            ADD_FAILURE() << "restored";
        } catch (const StateError& e) {
            // The whole message is compared, so a case also fails when another check refuses the
            // backup first.
            EXPECT_EQ(e.message(), s("Sicherung beschädigt: ") + s(c.reason));
        }
        // Checked inside the loop, because the next case starts from the same live database and
        // needs it unchanged.
        expectLiveUntouched();
    }
}

TEST_F(RestoreCopyTest, ABackupWithValuesBeyondWhatTheProgramWritesIsRefusedNamingTheColumn)
{
    // Static, so that the lambdas below can use both values without capturing them.
    static constexpr int64_t top = std::numeric_limits<int64_t>::max();
    static constexpr int64_t bottom = std::numeric_limits<int64_t>::min();
    struct Case {
        const char* name;
        std::function<void(Database&)> change;
        const char* reason;
    };
    const std::vector<Case> cases = {
        { "an order total of 2^63 - 1",
            [](Database& db) { db.execute(s("UPDATE orders SET total_minor = ?"), { top }); },
            "Wert außerhalb des Bereichs in orders.total_minor" },
        { "a payment of -2^63",
            [](Database& db) {
                // The row points to o-bak, which the seed has inserted, so the amount and not a
                // missing order is the reason for the refusal.
                insertMinimal(db, s("order_payments"),
                    { { s("id"), s("pay-1") }, { s("order_id"), s("o-bak") }, { s("amount_minor"), bottom } });
            },
            "Wert außerhalb des Bereichs in order_payments.amount_minor" },
        { "a quantity of 2^63 - 1",
            [](Database& db) {
                insertMinimal(db, s("order_items"),
                    { { s("id"), s("i-1") }, { s("order_id"), s("o-bak") }, { s("quantity_milli"), top } });
            },
            "Wert außerhalb des Bereichs in order_items.quantity_milli" },
        { "a stock movement of -2^63",
            [](Database& db) {
                insertMinimal(db, s("stock_movements"),
                    { { s("id"), s("m-1") }, { s("product_id"), s("p-bak-1") }, { s("qty_delta_milli"), bottom } });
            },
            "Wert außerhalb des Bereichs in stock_movements.qty_delta_milli" },
        { "an order made at 2^63 - 1 milliseconds",
            [](Database& db) { db.execute(s("UPDATE orders SET created_at = ?"), { top }); },
            "Wert außerhalb des Bereichs in orders.created_at" },
        // Each entry within the bounds, but a balance over them would not fit in 64 bits.
        { "ledger amounts whose sum overflows",
            [](Database& db) {
                insertMinimal(db, s("customers"), { { s("id"), s("x") } });
                // One transaction around all rows spares a commit for each of the 1100 inserts.
                db.transaction([&] {
                    // Each amount is 2^53 - 1. 1024 of them add up to 2^63 - 1024 and still fit,
                    // the 1025th goes over, and 1100 give about 9.9e18 against a limit of about
                    // 9.2e18.
                    for (int i = 0; i < 1100; ++i)
                        insertMinimal(db, s("customer_ledger_entries"),
                            { { s("id"), s("l-%1").arg(i) }, { s("customer_id"), s("x") },
                                { s("amount_minor"), int64_t(9'007'199'254'740'991) } });
                });
            },
            "Summe zu groß in customer_ledger_entries.amount_minor" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = backupBytes([&c](Database& db, int version) {
            seedOtherStore(db, version);
            c.change(db);
        });
        try {
            restore(bytes);
            ADD_FAILURE() << "restored";
        } catch (const StateError& e) {
            EXPECT_EQ(e.message(), s("Sicherung beschädigt: ") + s(c.reason));
        }
        expectLiveUntouched();
    }
    // The largest values the program writes pass.
    const QByteArray largest = backupBytes([](Database& db, int version) {
        seedOtherStore(db, version);
        db.execute(s("UPDATE orders SET total_minor = 9007199254740991, created_at = 8640000000000000"));
    });
    EXPECT_EQ(restore(largest).storeId, s("s-bak"));
}

TEST_F(RestoreCopyTest, ABackupThatClaimsAnOlderSchemaThanItsTablesHaveIsRefusedWithItsOwnReason)
{
    // The tables have the current schema and only the version number is lowered, to the first
    // version, one in between and the last before the current one.
    for (const int claimed : { 1, 5, AppDatabase::schemaVersion - 1 }) {
        SCOPED_TRACE(claimed);
        const QByteArray bytes = backupBytes([claimed](Database& db, int version) {
            seedOtherStore(db, version);
            db.setUserVersion(claimed);
        });
        try {
            restore(bytes);
            ADD_FAILURE() << "restored";
        } catch (const StateError& e) {
            // Only the start is compared, since the text after the colon gives details that the
            // test does not fix.
            EXPECT_TRUE(e.message().startsWith(
                s("Sicherung beschädigt: Version %1 passt nicht zu ihren Tabellen: ").arg(claimed)))
                << e.message().toStdString();
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        expectLiveUntouched();
    }
}

TEST_F(RestoreCopyTest, ABackupOfAnOlderSchemaIsUpgradedWhenStaged)
{
    // Every earlier version holds the tables and columns its schema had, and no more.
    for (int version = 1; version < AppDatabase::schemaVersion; ++version) {
        SCOPED_TRACE(version);
        // The version goes to backupBytes and from there to the seed, so both the tables and the
        // rows match the older schema.
        const RestoredKv restored = restore(backupBytes(seedOtherStore, version));
        EXPECT_EQ(restored.storeId, s("s-bak"));
        EXPECT_EQ(idsOf(live->db(), "products"), QStringList({ s("p-bak-1"), s("p-bak-2") }));
    }
}

TEST_F(RestoreCopyTest, AFailingTableCopyLeavesEveryTableAsItWas)
{
    // The backup's products table is rebuilt without its constraints and holds a row
    // without store: products comes after stores in the schema, so stores is already
    // replaced inside the transaction when the products copy fails.
    const QByteArray bytes = backupBytes([](Database& db, int version) {
        seedOtherStore(db, version);
        // CREATE TABLE AS copies columns and rows but no NOT NULL or key constraints, which is why
        // the store_id can be set to NULL below.
        db.execute(s("CREATE TABLE loose AS SELECT * FROM products"));
        db.execute(s("DROP TABLE products"));
        db.execute(s("ALTER TABLE loose RENAME TO products"));
        db.execute(s("UPDATE products SET store_id = NULL WHERE id = 'p-bak-2'"));
    });
    const QString path = dir.filePath(s("loose.sqlite"));
    {
        // The block closes the file, so its bytes are written out before the copy opens it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Called without staging, so that the failure arises in the copy itself. The rollback then has
    // to bring back s-live, and the clean-up has to detach the file and enforce foreign keys
    // again.
    EXPECT_THROW(copyAllTablesFrom(*live, path), std::exception);
    expectLiveUntouched();
}

// A live file may lack the builder's own indexes (a device whose builder has not made them yet,
// as a file freshly opened has none): the restore makes them over the copied rows, while the
// till is locked, so that the builder is not left with one statement per index over a large
// table to run beside the selling till. The copy into the live tables and the whole file's
// replacement leave every one of them, and the restored rows are read through them.
TEST_F(RestoreCopyTest, TheRestoredFileHasTheBuildersOwnIndexes)
{
    for (const bool wholeFile : { false, true }) {
        SCOPED_TRACE(wholeFile ? "whole file" : "live tables");
        // Taken before the replacement and used after it, so replaceWithStaged has to leave the
        // same Database object in place.
        Database& db = live->db();
        // Split at the double quotes, a statement such as CREATE INDEX "name" ON has the name as
        // field 1. The second round needs the drop too, because the first one has just made the
        // indexes.
        for (const QString& sql : repositoryIndexSql())
            db.execute(s("DROP INDEX IF EXISTS \"") + sql.section(u'"', 1, 1) + s("\""));
        ASSERT_FALSE(repositoryIndexesPresent(db));
        stageBackupDatabase(staged(), backupBytes([](Database& backup, int version) {
            seedOtherStore(backup, version);
            backup.execute(s("UPDATE products SET barcode = '6201' WHERE id = 'p-bak-2'"));
        }));
        if (wholeFile)
            replaceWithStaged(*live, staged());
        else
            copyStagedDatabase(*live, staged());
        EXPECT_TRUE(repositoryIndexesPresent(db));
        EXPECT_EQ(idsOf(db, "products"), QStringList({ s("p-bak-1"), s("p-bak-2") }));
        // INDEXED BY makes SQLite fail the query if that index is missing or cannot be used, where
        // a plain query would quietly scan the table.
        const std::vector<ResultRow> scanned
            = db.select(s("SELECT id FROM products INDEXED BY perf_products_barcode WHERE barcode = ?"), { s("6201") });
        ASSERT_EQ(scanned.size(), 1u);
        EXPECT_EQ(std::get<QString>(scanned.front().values().at(0)), s("p-bak-2"));
    }
}

TEST_F(RestoreCopyTest, AFileThatIsNoSoundBackupDatabaseIsRefusedBeforeAnythingChanges)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const std::vector<Case> cases = {
        { "not a database", QByteArray("PK\x03\x04 this is no SQLite file") },
        { "no bytes at all", QByteArray() },
        { "a newer schema", backupBytes([](Database& db, int) { db.setUserVersion(AppDatabase::schemaVersion + 1); }) },
        { "a file without a version", backupBytes([](Database& db, int) { db.setUserVersion(0); }) },
        { "a view", backupBytes([](Database& db, int) { db.execute(s("CREATE VIEW extra AS SELECT 1")); }) },
        // The copy reads bak.brands by name: a view there would run its own query on the live side.
        { "a view in place of a table", backupBytes([](Database& db, int) {
             db.execute(s("PRAGMA foreign_keys = OFF"));
             db.execute(s("DROP TABLE brands"));
             db.execute(s("CREATE VIEW brands AS SELECT * FROM categories"));
         }) },
        { "a trigger on a table the copy writes", backupBytes([](Database& db, int) {
             db.execute(s("CREATE TRIGGER k AFTER DELETE ON kv BEGIN DELETE FROM stores; END"));
         }) },
        { "a trigger", backupBytes([](Database& db, int) {
             db.execute(s("CREATE TRIGGER t AFTER INSERT ON products BEGIN DELETE FROM stores; END"));
         }) },
        { "a damaged page",
            [this] {
                QByteArray bytes = backupBytes(seedOtherStore);
                // The first 4096 bytes stay intact, so the file still begins with a SQLite header
                // and the damage shows only when later content is read. Overwritten are bytes 4096
                // to 12287, or fewer if the file is shorter.
                for (qsizetype i = 4096; i < bytes.size() && i < 4096 * 3; ++i)
                    bytes[i] = char(0x5a);
                return bytes;
            }() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(restore(c.bytes), StateError);
        expectLiveUntouched();
    }
}

TEST(MaxInvoiceSeqTest, CountsOnlyDigitsAfterDashADash)
{
    QTemporaryDir dir;
    auto db = AppDatabase::open(dir.filePath(s("orders.sqlite")));
    // A table without orders gives 0 and does not fail on the empty maximum.
    EXPECT_EQ(maxInvoiceSeqOf(db->db()), 0);
    db->db().execute(s("PRAGMA foreign_keys = OFF"));
    int n = 0;
    // X-A-0041 is read as the number 41, so leading zeros do not raise it. The 900 of X-B-900 and
    // the 500 of XA-500 would win if the text -A- were not required.
    for (const char* invoice : { "X-A-41", "X-A-0041", "X-A-", "X-B-900", "XA-500", "X-A-3x" })
        insertMinimal(db->db(), s("orders"), { { s("id"), s("o%1").arg(++n) }, { s("invoice_number"), s(invoice) } });
    EXPECT_EQ(maxInvoiceSeqOf(db->db()), 41);
}

} // namespace

} // namespace restore_copy_test
