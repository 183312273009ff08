// The backup job writes the catalog, customers and sales sections into the archive as it reads
// the snapshot: the text is the one the sections held in memory give, and the job's memory does
// not grow with the shop.

#include "backup_fixture.h"

#include "data/backup/backup_writer.h"
#include "data/backup/tarlex_format.h"
#include "support/child_process.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <sys/resource.h>

namespace tarlex::testing {
namespace backup_stream_test {
namespace {

using backup::BackupRequest;
using backup::Json;

BackupRequest streamRequest()
{
    BackupRequest request;
    request.includeImages = true;
    request.appVersion = QStringLiteral("2.4.0+31");
    request.mode = QStringLiteral("offline");
    return request;
}

QString hashOf(const Json& section)
{
    const std::string text = section.dump(-1, ' ', false, Json::error_handler_t::replace);
    return backup::sha256Hex(QByteArray(text.data(), qsizetype(text.size())));
}

class BackupStreamTest : public BackupTest {
protected:
    // Beside the small store: prices and barcodes, a second shift with its counts, and orders with
    // items and payments stored out of their time order.
    void seedChildren()
    {
        for (const char* product : { "p1", "p2", "p3" }) {
            for (const char* currency : { "USD", "IQD" }) {
                ProductPricesCompanion price
                    = ProductPricesCompanion::insert(QString::fromLatin1(product), QString::fromLatin1(currency), at());
                price.sellMinor = 1250;
                insert(db(), app().productPrices(), price);
            }
        }
        insert(db(), app().productBarcodes(),
            ProductBarcodesCompanion::insert(QStringLiteral("p3"), QStringLiteral("6260000000017")));
        insert(db(), app().productBarcodes(),
            ProductBarcodesCompanion::insert(QStringLiteral("p1"), QStringLiteral("6260000000024")));
        insert(db(), app().productBarcodes(),
            ProductBarcodesCompanion::insert(QStringLiteral("p1"), QStringLiteral("6260000000031")));
        insert(db(), app().cashierShifts(),
            CashierShiftsCompanion::insert(QStringLiteral("sh0"), QStringLiteral("s1"), QStringLiteral("u1"), at()));
        for (const char* currency : { "USD", "IQD" })
            insert(db(), app().shiftCashCounts(),
                ShiftCashCountsCompanion::insert(QStringLiteral("sh0"), QString::fromLatin1(currency)));
        const auto order = [&](const char* id, int64_t offset, int items, int payments) {
            const QString orderId = QString::fromLatin1(id);
            insert(db(), app().orders(),
                OrdersCompanion::insert(orderId, QStringLiteral("s1"), QStringLiteral("INV-") + orderId,
                    QStringLiteral("u1"), QStringLiteral("IQD"), at(offset), at(offset)));
            for (int i = 0; i < items; ++i)
                insert(db(), app().orderItems(),
                    OrderItemsCompanion::insert(
                        orderId + QStringLiteral("-i%1").arg(i), orderId, 1000 * (i + 1), 250, 250 * (i + 1)));
            for (int i = 0; i < payments; ++i)
                insert(db(), app().orderPayments(),
                    OrderPaymentsCompanion::insert(orderId + QStringLiteral("-p%1").arg(i), orderId,
                        QStringLiteral("cash"), QStringLiteral("IQD"), 100 * (i + 1)));
        };
        order("o9", 9000, 3, 2);
        order("o2", 2000, 0, 1);
        order("o5", 5000, 2, 0);
        // More orders than the writer reads at a time, so that their children span its pages.
        db().transaction([&] {
            for (int i = 0; i < 600; ++i)
                order(QStringLiteral("b%1").arg(i, 3, 10, QLatin1Char('0')).toLatin1().constData(), 20000 + i % 300,
                    i % 3, i % 2);
        });
    }
};

TEST_F(BackupStreamTest, TheSectionsWrittenAsTheyAreReadAreTheTextOfTheSectionsInMemory)
{
    seedStore();
    seedChildren();
    const QString snapshot = takeSnapshot();
    const QString output = m_dir.filePath(QStringLiteral("streamed.tarlex"));
    const backup::TarlexManifest manifest = backup::buildTarlexFile(jobFor(snapshot, output, streamRequest()));

    // The job left its snapshot scrubbed: the sections in memory are made from the same rows.
    std::unique_ptr<AppDatabase> scrubbed = AppDatabase::open(snapshot);
    const backup::TarlexDraft draft = backup::BackupWriter::collect(*scrubbed, streamRequest());
    const auto listed = [&manifest](const char* path) {
        for (const auto& [entry, hash] : manifest.files) {
            if (entry == QLatin1String(path))
                return hash;
        }
        return QString();
    };
    EXPECT_EQ(listed(backup::TarlexPaths::store), hashOf(draft.store));
    EXPECT_EQ(listed(backup::TarlexPaths::catalog), hashOf(draft.catalog));
    EXPECT_EQ(listed(backup::TarlexPaths::customers), hashOf(draft.customers));
    ASSERT_TRUE(draft.sales);
    EXPECT_EQ(listed(backup::TarlexPaths::sales), hashOf(*draft.sales));
    backup::TarlexCounts counts = draft.counts;
    counts.emplace_back(QStringLiteral("images"), 2);
    EXPECT_EQ(manifest.counts, counts);

    // And the file reads back: its sections as the reader returns them, its images by the same
    // references in the same order.
    const backup::TarlexContent content = backup::readTarlex(readAll(output), true);
    EXPECT_EQ(content.catalog, draft.catalog);
    EXPECT_EQ(content.customers, draft.customers);
    std::vector<QString> references;
    for (const auto& [reference, path] : content.imagePaths)
        references.push_back(reference);
    EXPECT_EQ(
        references, (std::vector<QString> { QStringLiteral("local/shared.png"), QStringLiteral("remote/a/b.jpg") }));
    // The orders in their time order, each with its own items and payments.
    const std::vector<Json> orders = backup::TarlexContent::rows(*draft.sales, "orders");
    ASSERT_EQ(orders.size(), 604u);
    EXPECT_EQ(orders.at(1).at("id"), "o2");
    EXPECT_EQ(orders.at(3).at("id"), "o9");
    // Nothing of the spooled sections is left beside the file.
    EXPECT_EQ(QDir(m_dir.path()).entryList({ QStringLiteral("streamed.tarlex*") }, QDir::Files),
        QStringList { QStringLiteral("streamed.tarlex") });
}

// The peak resident memory of this process so far, in bytes.
int64_t peakResident()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return int64_t(usage.ru_maxrss) * 1024;
}

// The child: a shop of `products` products with long names and as many orders, made with SQL in
// the folder; then its backup, printed as the growth of the peak memory it took.
const bool kBackupMemoryRole = test::registerChildRole(
    "backup-memory", test::figuresRole([](const QStringList& arguments) {
        const QDir folder(arguments.value(0));
        const int products = arguments.value(1).toInt();
        const QString shop = folder.filePath(QStringLiteral("shop.sqlite"));
        const QString snapshot = folder.filePath(QStringLiteral("snapshot.sqlite"));
        {
            std::unique_ptr<AppDatabase> app = AppDatabase::open(shop);
            Database& db = app->db();
            db.transaction([&] {
                insert(db, app->stores(),
                    StoresCompanion::insert(QStringLiteral("s1"), QStringLiteral("o1"), QStringLiteral("Laden"),
                        QStringLiteral("IQD"), QDateTime::fromMSecsSinceEpoch(1700000000000, QTimeZone::utc())));
                db.execute(
                    QStringLiteral(
                        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                        "INSERT INTO products (id, store_id, name_i18n, stock_qty_milli, created_at, updated_at) "
                        "SELECT printf('p%07d', i), 's1', json_object('en', hex(randomblob(1000))), i, "
                        "1700000000000, 1700000000000 FROM n"),
                    { int64_t(products) });
                db.execute(
                    QStringLiteral("INSERT INTO product_prices (product_id, currency_code, sell_minor, updated_at) "
                                   "SELECT id, 'IQD', 1000, 1700000000000 FROM products"));
                db.execute(QStringLiteral(
                               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                               "INSERT INTO orders (id, store_id, invoice_number, cashier_id, currency_code, "
                               "created_at, updated_at) SELECT printf('o%07d', i), 's1', printf('INV-A-%d', i), 'u1', "
                               "'IQD', 1700000000000 + i, 1700000000000 + i FROM n"),
                    { int64_t(products) });
                db.execute(QStringLiteral(
                    "INSERT INTO order_items (id, order_id, quantity_milli, unit_price_minor, subtotal_minor) "
                    "SELECT id || '-1', id, 1000, 1000, 1000 FROM orders"));
            });
            db.execute(QStringLiteral("VACUUM INTO ?"), { snapshot });
        }
        backup::BackupJob job;
        job.snapshotPath = snapshot;
        job.outputPath = folder.filePath(QStringLiteral("shop.tarlex"));
        job.imagesDir = folder.filePath(QStringLiteral("images"));
        job.request = streamRequest();
        job.createdAt = QDateTime::fromMSecsSinceEpoch(1700000000000, QTimeZone::utc());
        const int64_t before = peakResident();
        const backup::TarlexManifest manifest = backup::buildTarlexFile(job);
        return QList<int64_t> { peakResident() - before, manifest.count(QStringLiteral("products")) };
    }));

TEST(BackupStreamMemory, TheBackupOfALargeShopTakesNoMoreMemoryThanASmallOnesPages)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // 20,000 products of about 2 KB of text each and as many orders: the sections hold about
    // 50 MB of text, several times that as values in memory (330 MB when they were held).
    constexpr int kProducts = 20000;
    std::unique_ptr<QProcess> child
        = test::startMeasuredChild("backup-memory", { folder.path(), QString::number(kProducts) });
    const std::optional<QString> line = test::readChildLine(*child, 240000);
    child->waitForFinished(30000);
    ASSERT_TRUE(line);
    const QStringList figures = line->split(QLatin1Char(' '));
    ASSERT_EQ(figures.size(), 2) << line->toStdString();
    EXPECT_EQ(figures.at(1).toInt(), kProducts);
    const int64_t grown = figures.at(0).toLongLong();
    std::printf("the backup's peak memory grew by %lld MB\n", static_cast<long long>(grown >> 20));
    EXPECT_LT(grown, int64_t(48) << 20) << "grew by " << (grown >> 20) << " MB";
}

} // namespace
} // namespace backup_stream_test
} // namespace tarlex::testing
