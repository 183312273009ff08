// A shop's backup made and restored through the program's own parts: each device opens its
// database through the program's provider (search index and the repositories' indexes in
// place), books its sales through the order repository and backs up through the backup
// service; the restored device holds the same sales and goes on selling.

#include "core/state/provider_container.h"
#include "data/backup/backup_files.h"
#include "data/backup/backup_restore.h"
#include "data/backup/backup_service.h"
#include "data/backup/tarlex_format.h"
#include "data/db/table_access.h"
#include "data/providers/catalog_query_repository_provider.h"
#include "data/providers/data_providers.h"
#include "data/providers/database_health.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/order_repository_provider.h"
#include "data/providers/product_search_build.h"
#include "data/repositories/catalog_query_repository.h"
#include "data/repositories/currency_repository.h"
#include "data/repositories/currency_usage_counter.h"
#include "data/repositories/kv_repository.h"
#include "data/repositories/order_repository.h"
#include "data/repositories/product_search_index.h"
#include "data/repositories/store_repository.h"
#include "support/damaged_database.h"
#include "support/event_loop.h"
#include "support/search_index_layouts.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace backup_round_trip_test {

using namespace tarlex;
using namespace tarlex::backup;

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

QDateTime at()
{
    return QDateTime(QDate(2026, 3, 1), QTime(9, 30), QTimeZone::utc());
}

// One device as the program opens it, with a data folder of its own.
class Device {
public:
    Device() { reopen(); }
    ~Device() { close(); }

    template <typename P> auto get(const P& provider) { return m_container->read(provider); }

    QString path() const { return m_dir.filePath(QStringLiteral("tarlex.sqlite")); }
    // Closes the database, its journal folded into the file, and opens it again as a new start.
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

    AppDatabase& app() { return *get(appDatabaseProvider); }
    Database& db() { return app().db(); }
    // The search index as the program builds it after its first screen.
    bool buildSearchIndex()
    {
        return test::processEventsUntil([&] {
            const auto build = get(productSearchIndexBuildProvider);
            return build.hasValue() && build.value().phase == ProductSearchIndexBuild::Phase::complete;
        });
    }

    std::vector<ResultRow> rows(const char* table)
    {
        return db().select(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(QLatin1String(table)));
    }

    // Books a sale of `quantity` units of `productId` at 1,500 as the cashier: paid in cash,
    // or owed by `customerId`.
    SaleResult sell(
        const QString& id, const char* productId, int64_t quantity, std::optional<QString> customerId = std::nullopt)
    {
        get(sessionActorProvider)->set(s("cashier"));
        SaleDraft d;
        d.id = id;
        d.cashierId = s("cashier");
        d.currencyCode = s("IQD");
        SaleLineDraft line;
        line.id = id + s("-l1");
        line.productId = QString::fromLatin1(productId);
        line.productNameI18n = I18nMap { { s("ar"), s("منتج") } };
        line.quantityMilli = quantity * 1000;
        line.unitPriceMinor = 1500;
        line.subtotalMinor = quantity * 1500;
        line.packQty = 1;
        d.lines = { line };
        d.subtotalMinor = line.subtotalMinor;
        d.totalMinor = line.subtotalMinor;
        d.channelKey = s("pos-desktop");
        if (customerId) {
            d.customerId = customerId;
            d.debtMinor = d.totalMinor;
            d.paymentStatusKey = s("unpaid");
            d.payments = { SalePaymentDraft { .methodKey = s("debt"),
                .currencyCode = s("IQD"),
                .amountMinor = d.totalMinor,
                .tenderedMinor = std::nullopt,
                .changeMinor = 0,
                .changeCurrencyCode = std::nullopt,
                .rateMicros = std::nullopt } };
        } else {
            d.paymentStatusKey = s("paid");
            d.payments = { SalePaymentDraft { .methodKey = s("cash"),
                .currencyCode = s("IQD"),
                .amountMinor = d.totalMinor,
                .tenderedMinor = d.totalMinor,
                .changeMinor = 0,
                .changeCurrencyCode = std::nullopt,
                .rateMicros = std::nullopt } };
        }
        return get(orderRepositoryProvider)->createSale(d);
    }

    // The stock of the one product that the till's search finds for `name`.
    int64_t stockOf(const char* name)
    {
        const std::vector<ProductListItem> found = get(catalogQueryRepositoryProvider)->products({ .query = s(name) });
        EXPECT_EQ(found.size(), 1u);
        return found.empty() ? 0 : found.front().stockMilli;
    }

    // The ids of the products that the till's search finds for `text`.
    QStringList search(const char* text)
    {
        QStringList ids;
        for (const ProductListItem& item : get(catalogQueryRepositoryProvider)->products({ .query = s(text) }))
            ids.append(item.product.id);
        return ids;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<state::ProviderContainer> m_container;
};

// A shop: the store, two members, two stocked products, a customer, a cash sale and a sale on
// debt.
void seedShop(Device& device)
{
    Database& db = device.db();
    AppDatabase& app = device.app();
    insert(db, app.stores(), StoresCompanion::insert(s("s1"), s("o1"), s("Laden"), s("IQD"), at()));
    insert(db, app.currencies(), CurrenciesCompanion::insert(s("IQD"), s("IQD")));
    insert(db, app.members(), MembersCompanion::insert(s("owner"), s("s1"), s("Owner"), s("OWNER"), at()));
    insert(db, app.members(), MembersCompanion::insert(s("cashier"), s("s1"), s("Cashier"), s("CASHIER"), at()));
    for (const auto& [id, name] : { std::pair { "p1", "Black tea" }, std::pair { "p2", "White sugar" } }) {
        ProductsCompanion product = ProductsCompanion::insert(QString::fromLatin1(id), s("s1"), at(), at());
        product.nameSearch = QString::fromLatin1(name).toLower();
        product.stockQtyMilli = 20000;
        insert(db, app.products(), product);
        insert(db, app.productPrices(), ProductPricesCompanion::insert(QString::fromLatin1(id), s("IQD"), at()));
    }
    insert(db, app.productPrices(), ProductPricesCompanion::insert(s("p1"), s("USD"), at()));
    insert(db, app.customers(), CustomersCompanion::insert(s("c1"), s("s1"), s("Aso"), at(), at()));
    KvRepository& kv = *device.get(kvRepositoryProvider);
    kv.write(s("storeId"), s("s1"));
    kv.write(s("appMode"), s("offline"));
    kv.write(s("deviceCode"), s("A"));
    kv.write(s("terminalId"), s("t1"));
    ASSERT_FALSE(device.sell(s("o1"), "p1", 2).replayed);
    ASSERT_FALSE(device.sell(s("o2"), "p2", 3, s("c1")).replayed);
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// The products priced in each currency on `restored` are those of `shop`, and its kept counts,
// when it has them, agree.
void expectCurrencyCounts(Device& restored, Device& shop)
{
    for (const char* code : { "IQD", "USD", "EUR" }) {
        SCOPED_TRACE(code);
        const int64_t expected = currencyUsageFromPrices(shop.db(), s(code));
        EXPECT_EQ(currencyUsageFromPrices(restored.db(), s(code)), expected);
        EXPECT_EQ(countedCurrencyUsage(restored.db(), s(code)).value_or(expected), expected);
        EXPECT_EQ(CurrencyRepository(restored.app()).currencyUsage(s(code)).products, expected);
    }
}

// Every order, line, payment, ledger entry, stock figure and movement of `restored` is the
// one of `shop`, and the restored device goes on: its search finds the products and its till
// books the next sale with the next invoice number.
void expectSameShopThatSells(Device& shop, Device& restored)
{
    for (const char* table :
        { "orders", "order_items", "order_payments", "customer_ledger_entries", "stock_movements", "products" }) {
        SCOPED_TRACE(table);
        const std::vector<ResultRow> expected = shop.rows(table);
        const std::vector<ResultRow> actual = restored.rows(table);
        ASSERT_EQ(actual.size(), expected.size());
        ASSERT_FALSE(expected.empty());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(actual[i].values(), expected[i].values()) << "row " << i;
    }
    EXPECT_EQ(restored.stockOf("tea"), shop.stockOf("tea"));
    EXPECT_EQ(restored.stockOf("sugar"), shop.stockOf("sugar"));
    EXPECT_TRUE(productSearchIndexPresent(restored.db()));
    EXPECT_EQ(restored.search("tea"), QStringList { s("p1") });
    EXPECT_EQ(restored.search("sugar"), QStringList { s("p2") });
    expectCurrencyCounts(restored, shop);

    const SaleResult next = restored.sell(s("o3"), "p1", 1);
    EXPECT_FALSE(next.replayed);
    for (const ResultRow& row : shop.db().select(s("SELECT invoice_number FROM orders")))
        EXPECT_NE(std::get<QString>(row.values().at(0)), next.invoiceNumber);
    EXPECT_EQ(restored.stockOf("tea"), shop.stockOf("tea") - 1000);
}

void restoreOnto(Device& device, const TarlexContent& content)
{
    restoreBackup(device.app(), *device.get(kvRepositoryProvider), *device.get(backupFilesProvider), content);
}

// A backup's content whose database is a copy of the shop's file changed by `change`.
TarlexContent contentOfCopy(Device& shop, const std::function<void(Database&)>& change)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(s("copy.sqlite"));
    shop.db().execute(s("VACUUM INTO ?"), { path });
    {
        std::unique_ptr<Database> copy = Database::open(path);
        change(*copy);
    }
    TarlexContent content;
    content.manifest.dbSchemaVersion = AppDatabase::schemaVersion;
    content.sqlite = readAll(path);
    return content;
}

class BackupRoundTrip : public ::testing::Test {
protected:
    void SetUp() override
    {
        seedShop(shop);
        ASSERT_TRUE(shop.buildSearchIndex());
        ASSERT_TRUE(productSearchIndexPresent(shop.db()));
    }
    Device shop;
};

TEST_F(BackupRoundTrip, AnExportedBackupRestoresOnAFreshDeviceThatSells)
{
    std::optional<ExportedBackup> exported;
    std::exception_ptr failure;
    bool answered = false;
    shop.get(backupServiceProvider)
        ->exportFile(s("shop.tarlex"), false, [&](std::optional<ExportedBackup> file, std::exception_ptr error) {
            exported = std::move(file);
            failure = error;
            answered = true;
        });
    ASSERT_TRUE(test::processEventsUntil([&] { return answered; }));
    ASSERT_FALSE(failure);
    ASSERT_TRUE(exported);
    const TarlexContent content = readTarlex(readAll(exported->path), true);
    ASSERT_TRUE(content.sqlite);
    // The search index is derived data: the file holds the versioned tables alone.
    QTemporaryDir dir;
    const QString copy = dir.filePath(s("copy.sqlite"));
    {
        QFile file(copy);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(*content.sqlite);
    }
    EXPECT_EQ(std::get<int64_t>(Database::open(copy)
                                    ->select(s("SELECT COUNT(*) FROM sqlite_schema WHERE name LIKE 'product_search%'"))
                                    .at(0)
                                    .values()
                                    .at(0)),
        0);

    Device fresh;
    restoreOnto(fresh, content);
    expectSameShopThatSells(shop, fresh);
}

TarlexContent autoBackupOf(Device& shop)
{
    std::optional<DeviceBackup> written;
    std::exception_ptr failure;
    bool answered = false;
    shop.get(backupServiceProvider)
        ->runAutoBackup(true, {}, [&](std::optional<DeviceBackup> backup, std::exception_ptr error) {
            written = std::move(backup);
            failure = error;
            answered = true;
        });
    EXPECT_TRUE(test::processEventsUntil([&] { return answered; }));
    EXPECT_FALSE(failure);
    EXPECT_TRUE(written);
    return written ? readTarlex(shop.get(backupFilesProvider)->readFile(written->path), true) : TarlexContent {};
}

TEST_F(BackupRoundTrip, AnAutomaticBackupRestoresOnAFreshDeviceThatSells)
{
    const TarlexContent content = autoBackupOf(shop);
    ASSERT_TRUE(content.sqlite);

    Device fresh;
    restoreOnto(fresh, content);
    expectSameShopThatSells(shop, fresh);
}

// A device whose file is found damaged: written over in place, its damaged pages would fail
// the restore (or carry the damage on); the restore empties the file once the backup passed
// its checks, keeps the device's settings, and leaves the file sound.
TEST_F(BackupRoundTrip, ABackupRestoresIntoAFileFoundDamagedAndLeavesItSound)
{
    const TarlexContent content = autoBackupOf(shop);
    ASSERT_TRUE(content.sqlite);

    Device damaged;
    seedShop(damaged);
    damaged.get(kvRepositoryProvider)->write(s("themeMode"), s("dark"));
    damaged.close();
    test::damageTablePage(damaged.path(), s("products"));
    damaged.reopen();
    state::AsyncValue<DatabaseHealth> health = damaged.get(databaseHealthProvider);
    ASSERT_TRUE(test::processEventsUntil([&] { return !(health = damaged.get(databaseHealthProvider)).isLoading(); }));
    ASSERT_TRUE(health.hasValue() && health.value().damaged());
    ASSERT_TRUE(health.value().keptCopy);
    const QString kept = *health.value().keptCopy;

    damaged.get(appDatabaseProvider)->db().releaseWrites(); // the owner chose the restore
    restoreBackup(damaged.app(), *damaged.get(kvRepositoryProvider), *damaged.get(backupFilesProvider), content,
        { .intoDamagedFile = true });
    expectSameShopThatSells(shop, damaged);
    EXPECT_TRUE(currencyUsageCounterPresent(damaged.db())) << "counted over the restored rows";
    EXPECT_EQ(damaged.get(kvRepositoryProvider)->read(s("themeMode")), s("dark"));
    EXPECT_EQ(quickCheckFile(damaged.path()), std::nullopt);
    EXPECT_TRUE(quickCheckFile(kept)) << "the copy as found stays as it was";
}

TEST_F(BackupRoundTrip, TheSafetyCopyBeforeARestoreRestoresToo)
{
    // The safety copy is the live file as it is, search index and all, as every backup made
    // before the index was left out of them.
    const QString copy = shop.get(backupFilesProvider)->safetyCopy(shop.app());
    TarlexContent content;
    content.manifest.dbSchemaVersion = AppDatabase::schemaVersion;
    content.sqlite = readAll(copy);

    Device fresh;
    restoreOnto(fresh, content);
    expectSameShopThatSells(shop, fresh);
}

// Restored over the live file: the products counted per currency are those of the backup, not
// those before the restore.
TEST_F(BackupRoundTrip, ARestoreOverTheLiveFileLeavesNoStaleCurrencyCounts)
{
    const TarlexContent content = autoBackupOf(shop);
    ASSERT_TRUE(content.sqlite);
    Device before;
    restoreOnto(before, content); // the shop as the backup holds it, to compare with
    ASSERT_TRUE(currencyUsageCounterPresent(shop.db()));
    shop.db().execute(s("UPDATE products SET is_active = 0 WHERE id = 'p1'"));
    insert(shop.db(), shop.app().productPrices(), ProductPricesCompanion::insert(s("p2"), s("USD"), at()));
    insert(shop.db(), shop.app().productPrices(), ProductPricesCompanion::insert(s("p2"), s("EUR"), at()));
    EXPECT_EQ(countedCurrencyUsage(shop.db(), s("USD")).value_or(-1), 1);

    restoreOnto(shop, content);
    EXPECT_TRUE(currencyUsageCounterPresent(shop.db()));
    EXPECT_EQ(countedCurrencyUsage(shop.db(), s("USD")).value_or(-1), 1);
    EXPECT_EQ(countedCurrencyUsage(shop.db(), s("EUR")).value_or(-1), 0);
    expectCurrencyCounts(shop, before);
}

// Backups and safety copies made by earlier releases hold the search index as those releases
// laid it out: every layout the program ever wrote restores, and the restored device builds
// its own index.
TEST_F(BackupRoundTrip, ABackupWithAnySearchIndexLayoutThisProgramWroteRestores)
{
    struct Case {
        const char* name;
        test::SearchIndexLayout layout;
    };
    const std::vector<Case> cases = {
        { "the first layout, three plain triggers", test::SearchIndexLayout::earliest },
        { "keyed by the products' row ids", test::SearchIndexLayout::rowId },
        { "in list order without the page's columns", test::SearchIndexLayout::listOrder },
        { "the present layout", test::SearchIndexLayout::present },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TarlexContent content = contentOfCopy(shop, [&c](Database& old) {
            test::layOutSearchIndexAs(old, c.layout);
            old.select(s("PRAGMA journal_mode = DELETE"));
        });
        Device fresh;
        try {
            restoreOnto(fresh, content);
        } catch (const std::exception& error) {
            ADD_FAILURE() << "refused: " << error.what();
            continue;
        }
        expectSameShopThatSells(shop, fresh);
    }
}

TEST_F(BackupRoundTrip, AForeignTriggerIsStillRefused)
{
    const TarlexContent content = contentOfCopy(shop, [](Database& foreign) {
        foreign.execute(s("CREATE TRIGGER \"sneaky\" AFTER INSERT ON \"orders\" BEGIN DELETE FROM \"products\"; END"));
    });
    Device fresh;
    try {
        restoreOnto(fresh, content);
        ADD_FAILURE() << "a foreign trigger was restored";
    } catch (const std::exception& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), s("Sicherung beschädigt: fremde Schemaobjekte"));
    }
    EXPECT_TRUE(fresh.rows("orders").empty());
}

} // namespace

} // namespace backup_round_trip_test
