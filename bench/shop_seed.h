// A shop as a device holds it after a year of trade: the benchmarks' catalogue (catalog_seed.h),
// a year of orders of two lines and one payment each, an owner and a cashier (PIN 1234), the
// offline mode, and every piece of derived data the program itself builds after its first
// screen (its indexes, the search index, the product page's indexes with the movement sums and
// the low set, the receipt-number index, the sales summary and the currency counter). The
// bench's plain catalogue lacks the last: measure what a real file does on this one.
//
// Seeding a million products and a year takes several minutes; `keptShop` keeps the file in a
// folder and hands it out again to the next run.
#pragma once

#include "catalog_seed.h"
#include "core/security/pin_hash.h"
#include "core/state/provider_container.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/product_search_build.h"
#include "data/repositories/currency_usage_counter.h"
#include "data/repositories/kv_repository.h"
#include "data/repositories/order_models.h"
#include "data/repositories/order_search_index.h"
#include "data/repositories/product_page_index.h"
#include "data/repositories/product_search_index.h"
#include "data/repositories/repo_indexes.h"
#include "data/repositories/report_summary.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace tarlex::bench {

inline constexpr int64_t kYearStartMs = 1767214800000; // 2026-01-01 00:00 in Baghdad (UTC+3)
inline constexpr int64_t kYearMs = 365LL * 86'400'000;

// `orders` orders of 2026 over the catalogue's first `products` products: table bills settled
// later, open bills, voids, orders in dollars, tax on top and included, lines without product
// and lines without cost. One transaction.
inline void seedYear(AppDatabase& app, int64_t products, int64_t orders)
{
    Database& db = app.db();
    Lcg rng;
    const QString insertOrder = QStringLiteral(
        "INSERT INTO orders (id, store_id, invoice_number, cashier_id, currency_code, subtotal_minor, discount_minor,"
        " tax_minor, tax_bp, total_minor, payment_status_key, voided_at, created_at, updated_at, settled_at,"
        " coupon_code, code_discount_minor) VALUES (?, 's1', ?, 'm1', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QString insertItem = QStringLiteral(
        "INSERT INTO order_items (id, order_id, product_id, product_name_i18n, quantity_milli, unit_price_minor,"
        " tax_minor, tax_bp, subtotal_minor, cost_minor_snapshot, sort_order, pack_qty, promo_discount_minor)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QString insertPayment = QStringLiteral(
        "INSERT INTO order_payments (id, order_id, method_key, currency_code, amount_minor, change_minor,"
        " change_currency_code) VALUES (?, ?, ?, ?, ?, ?, ?)");
    db.transaction([&] {
        for (int64_t n = 0; n < orders; ++n) {
            const QString id = QStringLiteral("o%1").arg(n, 7, 10, QLatin1Char('0'));
            const int64_t created = kYearStartMs + n * (kYearMs / orders) + int64_t(rng.next() % 60'000);
            const uint64_t kind = rng.next() % 100;
            const bool dollars = kind < 2;
            const bool open = kind == 2;
            const bool voided = kind == 3;
            const bool tableBill = kind >= 90;
            const bool taxIncluded = kind >= 40 && kind < 70;
            const bool taxOnTop = kind >= 70 && kind < 90;
            int64_t subtotal = 0;
            int64_t lineTax = 0;
            struct Line {
                SqlValue productId;
                QString name;
                int64_t quantityMilli;
                int64_t unit;
                int64_t subtotal;
                SqlValue cost;
                int64_t pack;
                int64_t promo;
                int64_t tax;
            };
            std::vector<Line> lines;
            for (int l = 0; l < 2; ++l) {
                const int64_t product = 1 + int64_t(rng.next() % uint64_t(products));
                const bool custom = rng.next() % 33 == 0;
                const int64_t quantity = rng.next() % 4 == 0 ? 250 + int64_t(rng.next() % 2000) : 1000 * (1 + l);
                const int64_t unit = 250 * (1 + product % 40);
                const int64_t amount = unit * quantity / 1000;
                const int64_t tax = taxIncluded ? amount * 15 / 115 : 0;
                lines.push_back(
                    { custom ? SqlValue() : SqlValue(QStringLiteral("p%1").arg(product, 8, 10, QLatin1Char('0'))),
                        custom ? QStringLiteral("{\"en\":\"Custom amount\"}")
                               : QStringLiteral("{\"ar\":\"منتج %1\",\"en\":\"Product %1\"}").arg(product),
                        quantity, unit, amount, rng.next() % 5 == 0 ? SqlValue() : SqlValue(int64_t(unit * 6 / 10)),
                        product % 3 == 0 ? 12 : 1, rng.next() % 20 == 0 ? 100 : 0, tax });
                subtotal += amount;
                lineTax += tax;
            }
            const int64_t discount = rng.next() % 10 == 0 ? 500 : 0;
            const int64_t orderTax = taxIncluded ? lineTax : (taxOnTop ? (subtotal - discount) / 10 : 0);
            const int64_t total = subtotal - discount + (taxOnTop ? orderTax : 0);
            const bool coupon = rng.next() % 100 == 0;
            db.execute(insertOrder,
                { id, QStringLiteral("INV-%1").arg(n), dollars ? QStringLiteral("USD") : QStringLiteral("IQD"),
                    subtotal, discount, orderTax, int64_t(taxIncluded ? 1500 : (taxOnTop ? 1000 : 0)), total,
                    open ? QStringLiteral("open") : QStringLiteral("paid"),
                    voided ? SqlValue(created + 60'000) : SqlValue(), tableBill ? created - 7'200'000 : created,
                    created, tableBill ? SqlValue(created) : SqlValue(),
                    coupon ? SqlValue(QStringLiteral("SAVE%1").arg(n % 5)) : SqlValue(), int64_t(coupon ? 200 : 0) });
            for (size_t l = 0; l < lines.size(); ++l) {
                const Line& line = lines[l];
                db.execute(insertItem,
                    { id + QStringLiteral("-%1").arg(l), id, line.productId, line.name, line.quantityMilli, line.unit,
                        line.tax, int64_t(taxIncluded ? 1500 : 0), line.subtotal, line.cost, int64_t(l), line.pack,
                        line.promo });
            }
            const bool card = rng.next() % 3 == 0;
            const int64_t change = card ? 0 : int64_t(rng.next() % 4) * 250;
            db.execute(insertPayment,
                { id + QStringLiteral("-pay"), id, card ? QStringLiteral("card") : QStringLiteral("cash"),
                    dollars ? QStringLiteral("USD") : QStringLiteral("IQD"), total + change, change,
                    change > 0 ? SqlValue(QStringLiteral("IQD")) : SqlValue() });
        }
    });
}

// An owner and a cashier with the PIN 1234, and the offline mode with the seeded store, as the
// first start leaves them, the automatic backups switched off.
inline void seedPeople(const QString& path)
{
    state::ProviderContainer seeder(
        { databasePathProvider.overrideWithValue(path) }, { .scheduler = [](std::function<void()>) {} });
    AppDatabase& db = *seeder.read(appDatabaseProvider);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    db.db().execute(QStringLiteral("INSERT OR IGNORE INTO store_currencies (store_id, currency_code, is_primary, "
                                   "display_order, is_active, updated_at) VALUES ('s1', 'IQD', 1, 0, 1, 0)"));
    for (const auto& [id, role] : { std::pair { "owner", "OWNER" }, std::pair { "cashier", "CASHIER" } }) {
        MembersCompanion member = MembersCompanion::insert(
            QString::fromLatin1(id), QStringLiteral("s1"), QString::fromLatin1(id), QString::fromLatin1(role), now);
        member.pinHash = std::optional<QString>(PinHash::hash(QStringLiteral("1234")));
        insert(db.db(), db.members(), member);
    }
    KvRepository& kv = *seeder.read(kvRepositoryProvider);
    kv.identity().appMode().set(QStringLiteral("offline"));
    kv.identity().storeId().set(QStringLiteral("s1"));
    // The automatic backups off: they copy the whole shop, 30 s after every start of the
    // program here, and have a benchmark of their own.
    kv.write(QStringLiteral("backup.autoEnabled"), QStringLiteral("0"));
}

// Every piece of derived data, as the program builds it (here in one go, on the caller's
// thread).
inline void buildAllDerivedData(AppDatabase& app)
{
    ensureRepositoryIndexes(app);
    buildDerivedData(app.db());
}

// The file as a copy from another device brings it: the versioned schema alone, without the
// repositories' indexes and the derived tables (a restore leaves the indexes, which it makes
// while the till is locked, and drops the rest).
inline void dropAllDerivedData(AppDatabase& app)
{
    Database& db = app.db();
    db.transaction([&] {
        for (const QString& sql : repositoryIndexSql()) {
            const qsizetype from = sql.indexOf(QLatin1Char('"'));
            const QString name = sql.mid(from, sql.indexOf(QLatin1Char('"'), from + 1) - from + 1);
            db.execute(QStringLiteral("DROP INDEX IF EXISTS ") + name);
        }
    });
    dropProductSearchIndex(db);
    dropProductPageIndexes(db);
    dropOrderSearchIndex(db);
    dropReportSummary(db);
    dropCurrencyUsageCounter(db);
}

inline void removeDatabaseFiles(const QString& path)
{
    for (const QString& suffix : { QString(), QStringLiteral("-wal"), QStringLiteral("-shm") })
        QFile::remove(path + suffix);
}

// The path of the shop of `products` products and `orders` orders in `folder`, seeded there
// first when it is not there yet (under a temporary name, so that a run stopped halfway
// leaves nothing that looks whole).
// A cash sale of three of the catalogue's products, a different three each `round`, with the
// id `prefix`-`round`: what the benchmarks' till sells while they measure.
inline SaleDraft shopSale(const QString& prefix, int round, int64_t products)
{
    SaleDraft d;
    d.id = QStringLiteral("%1-%2").arg(prefix).arg(round);
    d.cashierId = QStringLiteral("cashier");
    d.currencyCode = QStringLiteral("IQD");
    for (int i = 0; i < 3; ++i) {
        SaleLineDraft l;
        l.id = d.id + QStringLiteral("-l%1").arg(i);
        const int64_t n = 1 + (int64_t(round) * 7919 + i * 104729) % products;
        l.productId = QStringLiteral("p%1").arg(n, 8, 10, QLatin1Char('0'));
        l.productNameI18n = I18nMap { { QStringLiteral("en"), QStringLiteral("Product") } };
        l.quantityMilli = 1000;
        l.unitPriceMinor = 500;
        l.subtotalMinor = 500;
        l.packQty = 1;
        d.lines.push_back(l);
    }
    d.subtotalMinor = 1500;
    d.totalMinor = 1500;
    d.payments = { SalePaymentDraft {
        QStringLiteral("cash"), QStringLiteral("IQD"), 1500, 1500, 0, std::nullopt, std::nullopt } };
    d.paymentStatusKey = QStringLiteral("paid");
    d.channelKey = QStringLiteral("pos-desktop");
    return d;
}

inline QString keptShop(const QString& folder, int64_t products, int64_t orders)
{
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("shop-%1-%2.sqlite").arg(products).arg(orders));
    if (QFileInfo::exists(path))
        return path;
    const QString part = path + QStringLiteral(".part");
    removeDatabaseFiles(part);
    QElapsedTimer t;
    t.start();
    {
        std::unique_ptr<AppDatabase> app = AppDatabase::open(part);
        seed(*app, products);
        seedYear(*app, products, orders);
        std::printf("seeded %lld products and %lld orders in %.0f s\n", static_cast<long long>(products),
            static_cast<long long>(orders), double(t.elapsed()) / 1000);
        t.restart();
        buildAllDerivedData(*app);
        app->db().execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        std::printf("derived data built in %.0f s\n", double(t.elapsed()) / 1000);
    }
    seedPeople(part);
    {
        std::unique_ptr<AppDatabase> app = AppDatabase::open(part);
        app->db().execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    removeDatabaseFiles(path);
    QFile::rename(part, path);
    return path;
}

// A working copy of `source` at `target`, the log and shared-memory files of a previous copy
// removed first.
inline void copyShop(const QString& source, const QString& target)
{
    removeDatabaseFiles(target);
    QFile::copy(source, target);
}

// The arguments of a benchmark over the kept shop beside a selling till:
// [products=1000000] [orders=200000] [folder=/work/benchdata] [pause-ms=400].
struct SellingShopArgs {
    int64_t products = 1'000'000;
    int64_t orders = 200'000;
    QString folder = QStringLiteral("/work/benchdata");
    int pauseMs = 400;
};

// The number at argument `i`, or `fallback` where there is none.
inline int64_t numberArg(int argc, char** argv, int i, int64_t fallback)
{
    return argc > i ? QString::fromLocal8Bit(argv[i]).toLongLong() : fallback;
}

inline SellingShopArgs sellingShopArgs(int argc, char** argv)
{
    SellingShopArgs args;
    args.products = numberArg(argc, argv, 1, args.products);
    args.orders = numberArg(argc, argv, 2, args.orders);
    if (argc > 3)
        args.folder = QString::fromLocal8Bit(argv[3]);
    args.pauseMs = int(numberArg(argc, argv, 4, args.pauseMs));
    return args;
}

// The value below which a share `p` of `values` lies (the largest for 1).
inline double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

} // namespace tarlex::bench
