// The check of the live database file: a sound file of the program passes, a damaged one is
// found without being changed, and the program's own provider then holds every write and
// keeps the file aside as it was found.

#include "core/state/provider_container.h"
#include "data/db/database_check.h"
#include "data/db/db_errors.h"
#include "data/db/side_writer.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/database_health.h"
#include "data/repositories/currency_usage_counter.h"
#include "data/repositories/order_search_index.h"
#include "data/repositories/own_schema_objects.h"
#include "data/repositories/product_page_index.h"
#include "data/repositories/product_search_index.h"
#include "data/repositories/report_summary.h"
#include "support/damaged_database.h"
#include "support/event_loop.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace database_check_test {

using namespace tarlex;

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

int64_t integerOf(Database& db, const char* sql)
{
    Statement statement = db.prepare(QString::fromUtf8(sql));
    EXPECT_TRUE(statement.step());
    return statement.integer(0);
}

QByteArray fileHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// One device's database as the program opens it (search index and repository indexes in
// place), in a data folder of its own.
class Device {
public:
    Device()
        : m_container(std::make_unique<state::ProviderContainer>(
            std::vector<state::Override> { databasePathProvider.overrideWithValue(path()) }))
    {
    }
    ~Device() { close(); }

    QString path() const { return m_dir.filePath(s("tarlex.sqlite")); }
    QDir dir() const { return QDir(m_dir.path()); }
    state::ProviderContainer& container() { return *m_container; }
    Database& db() { return m_container->read(appDatabaseProvider)->db(); }

    // A store with enough products that their table spans several pages.
    void seed()
    {
        const QDateTime at(QDate(2026, 3, 1), QTime(9, 30), QTimeZone::utc());
        AppDatabase& app = *m_container->read(appDatabaseProvider);
        app.db().transaction([&] {
            insert(app.db(), app.stores(), StoresCompanion::insert(s("s1"), s("o1"), s("Al-Nour"), s("IQD"), at));
            for (int i = 0; i < 400; ++i) {
                ProductsCompanion product = ProductsCompanion::insert(s("p%1").arg(i), s("s1"), at, at);
                product.barcode = std::optional<QString>(s("62%1").arg(i, 11, 10, QLatin1Char('0')));
                insert(app.db(), app.products(), product);
            }
        });
    }

    // Closes the database, so that its journal is folded into the file.
    void close()
    {
        if (m_container)
            m_container->dispose();
        m_container.reset();
    }
    void reopen()
    {
        close();
        m_container = std::make_unique<state::ProviderContainer>(
            std::vector<state::Override> { databasePathProvider.overrideWithValue(path()) });
    }

    DatabaseHealth health()
    {
        state::AsyncValue<DatabaseHealth> value = m_container->read(databaseHealthProvider);
        test::processEventsUntil([&] {
            value = m_container->read(databaseHealthProvider);
            return !value.isLoading();
        });
        EXPECT_TRUE(value.hasValue());
        return value.hasValue() ? value.value() : DatabaseHealth {};
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<state::ProviderContainer> m_container;
};

void damageProducts(Device& device)
{
    device.close();
    test::damageTablePage(device.path(), QStringLiteral("products"));
}

TEST(DatabaseCheck, ASoundFileOfTheProgramPasses)
{
    Device device;
    device.seed();
    EXPECT_EQ(quickCheckFile(device.path()), std::nullopt);
    const DatabaseHealth health = device.health();
    EXPECT_FALSE(health.damaged());
    EXPECT_FALSE(device.db().writeHold());
    EXPECT_EQ(device.dir().entryList({ s("*beschaedigt*") }, QDir::Files), QStringList());
}

// What the check found, in short, as the damage notice tells it: the first damaged page (not
// the stop of the check that follows it), a file cut short, a file that is no database.
TEST(DatabaseCheck, ADamagedFileIsFoundAndLeftAsItIs)
{
    struct Case {
        const char* name;
        std::function<void(Device&)> damage;
        DamageKind kind;
    };
    const std::vector<Case> cases = {
        { "a damaged table page", damageProducts, DamageKind::pages },
        { "a file cut short",
            [](Device& device) {
                device.close();
                QFile file(device.path());
                ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                ASSERT_TRUE(file.resize(file.size() / 2));
            },
            DamageKind::cutShort },
        { "no database at all",
            [](Device& device) {
                device.close();
                QFile file(device.path());
                ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                file.write(QByteArray(8192, 'x'));
            },
            DamageKind::notDatabase },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Device device;
        device.seed();
        const int64_t productsRoot
            = integerOf(device.db(), "SELECT rootpage FROM sqlite_schema WHERE name = 'products'");
        const int64_t pages = integerOf(device.db(), "PRAGMA page_count");
        c.damage(device);
        const QByteArray before = fileHash(device.path());
        const std::optional<DatabaseDamage> damage = quickCheckFile(device.path());
        ASSERT_TRUE(damage);
        ASSERT_FALSE(damage->findings.isEmpty());
        EXPECT_LE(damage->findings.size(), kMaxDamageFindings);
        EXPECT_EQ(damage->kind, c.kind);
        switch (c.kind) {
        case DamageKind::pages:
            EXPECT_EQ(damage->page, productsRoot);
            EXPECT_TRUE(damage->findings.front().startsWith(s("Page %1: ").arg(productsRoot)))
                << damage->findings.front().toStdString();
            EXPECT_FALSE(damage->findings.contains(s("database disk image is malformed")));
            break;
        case DamageKind::cutShort:
            EXPECT_EQ(damage->expectedPages, pages);
            EXPECT_EQ(damage->page, pages / 2);
            break;
        case DamageKind::notDatabase:
            EXPECT_EQ(damage->page, std::nullopt);
            break;
        }
        EXPECT_EQ(fileHash(device.path()), before);
    }
}

TEST(DatabaseCheck, ADamagedLiveFileTakesNoWritesUntilReleasedAndIsKeptAsFound)
{
    Device device;
    device.seed();
    damageProducts(device);
    const QByteArray asFound = fileHash(device.path());
    device.reopen();

    const DatabaseHealth health = device.health();
    ASSERT_TRUE(health.damaged());
    EXPECT_FALSE(health.damage->findings.isEmpty());

    // Every write is refused with the reason, whichever table it goes to; reads go on.
    EXPECT_EQ(device.db().writeHold(), s(kDamagedWriteHold));
    try {
        device.db().transaction([&] { device.db().execute(s("INSERT INTO kv (key, value) VALUES ('probe', '1')")); });
        ADD_FAILURE() << "a write went through";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), s(kDamagedWriteHold));
    }
    EXPECT_EQ(integerOf(device.db(), "SELECT COUNT(*) FROM stores"), 1);

    // The copy is the file as it was found, journal folded in, and is damaged like it.
    ASSERT_TRUE(health.keptCopy) << (health.copyError ? health.copyError->toStdString() : std::string());
    EXPECT_EQ(QFileInfo(*health.keptCopy).dir(), device.dir());
    EXPECT_EQ(fileHash(*health.keptCopy), asFound);
    EXPECT_TRUE(quickCheckFile(*health.keptCopy));
    EXPECT_TRUE(QFileInfo::exists(device.path()));

    device.db().releaseWrites();
    EXPECT_FALSE(device.db().writeHold());
    device.db().execute(s("INSERT INTO kv (key, value) VALUES ('probe', '1')"));
    EXPECT_EQ(integerOf(device.db(), "SELECT COUNT(*) FROM kv WHERE key = 'probe'"), 1);
}

// Someone else's trigger in the live file would run on the program's own writes (one deleted
// the other sales' lines at every sale): the file takes no write from the start, through either
// connection, and is reported and kept as it was found, as a restore would refuse it. The
// program's own derived data is no stranger.
TEST(DatabaseCheck, AForeignTriggerOrViewHoldsTheLiveFileFromItsStart)
{
    Device device;
    device.seed();
    AppDatabase& own = *device.container().read(appDatabaseProvider);
    ensureProductSearchIndex(own);
    ensureProductPageIndexes(own.db());
    ensureOrderSearchIndex(own.db());
    ensureReportSummary(own.db());
    buildCurrencyUsageCounter(own.db());
    EXPECT_EQ(foreignSchemaObjects(own.db()), QStringList());
    EXPECT_FALSE(device.health().damaged());
    device.close();
    {
        std::unique_ptr<Database> planter = Database::open(device.path());
        planter->execute(s("CREATE TRIGGER wipe AFTER INSERT ON kv BEGIN DELETE FROM products; END"));
        planter->execute(s("CREATE VIEW peek AS SELECT id FROM products"));
    }
    const QByteArray asFound = fileHash(device.path());
    device.reopen();

    EXPECT_EQ(device.db().writeHold(), s(kDamagedWriteHold)) << "held before anything writes";
    EXPECT_THROW(
        device.db().transaction([&] { device.db().execute(s("INSERT INTO kv (key, value) VALUES ('probe', '1')")); }),
        DatabaseError);
    bool wrote = false;
    bool answered = false;
    device.container().read(sideWriterProvider)->post([&](AppDatabase&) { wrote = true; }, [&] { answered = true; });
    ASSERT_TRUE(test::processEventsUntil([&] { return answered; }));
    EXPECT_FALSE(wrote) << "the sales' own connection writes nothing either";
    EXPECT_EQ(integerOf(device.db(), "SELECT COUNT(*) FROM products"), 400);

    const DatabaseHealth health = device.health();
    ASSERT_TRUE(health.damaged());
    EXPECT_EQ(health.damage->findings, (QStringList { s("trigger wipe"), s("view peek") }));
    ASSERT_TRUE(health.keptCopy) << (health.copyError ? health.copyError->toStdString() : std::string());
    EXPECT_EQ(fileHash(*health.keptCopy), asFound);
    EXPECT_EQ(fileHash(device.path()), asFound) << "the live file is left as it was found";
}

} // namespace

} // namespace database_check_test
