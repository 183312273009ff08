// The sales summary hands a report exactly what the orders themselves give: the same summed
// figures (compared in their compact form, which holds every figure, the order of products,
// payments and coupons and the first names) and the same orders per store day and hour, on a
// seeded file, across clock changes, after writes and a stopped fill, and without a trigger.
#include "data/repositories/report_summary.h"

#include "../repo_fixture.h"
#include "core/format/timezone.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <tuple>

namespace tarlex {
namespace report_summary_test {
namespace {

using reports::SalesPart;

constexpr int64_t kDay = 86'400'000;

struct Read {
    QByteArray figures;
    // Orders, total and tax per store day, hour and currency.
    std::map<std::tuple<int64_t, int64_t, QString>, std::tuple<int64_t, int64_t, int64_t>> times;
    int parts = 0;

    bool operator==(const Read& other) const { return figures == other.figures && times == other.times; }
};

class ReportSummaryTest : public testing::RepoTest {
protected:
    void seed(uint32_t seedValue, int count, int days)
    {
        std::mt19937 rng(seedValue);
        const auto pick = [&rng](int n) { return int(rng() % uint32_t(n)); };
        db().transaction([&] {
            for (int n = 0; n < count; ++n) {
                const QString id = QStringLiteral("o%1-%2").arg(seedValue).arg(n);
                const int64_t created = at().toMSecsSinceEpoch() - int64_t(pick(days)) * kDay - pick(int(kDay));
                const QString currency = pick(8) == 0 ? QStringLiteral("USD") : QStringLiteral("IQD");
                const int status = pick(20);
                const SqlValue settled = status >= 17 ? SqlValue(created + 60'000 * pick(3000)) : SqlValue();
                const SqlValue voided = status == 1 ? SqlValue(created + 1000) : SqlValue();
                const int coupon = pick(10);
                const SqlValue codeId = coupon < 2 ? SqlValue(QStringLiteral("code%1").arg(pick(3))) : SqlValue();
                const SqlValue code = coupon < 3 ? SqlValue(QStringLiteral("SAVE%1").arg(pick(3))) : SqlValue();
                db().execute(
                    QStringLiteral(
                        "INSERT INTO orders (id, store_id, invoice_number, cashier_id, currency_code, "
                        "total_minor, subtotal_minor, discount_minor, tax_minor, tax_bp, service_fee_minor, "
                        "code_discount_minor, promotion_code_id, coupon_code, payment_status_key, settled_at, "
                        "voided_at, created_at, updated_at) VALUES (?, 's1', ?, 'm1', ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                        "?, ?, ?, ?, ?, ?)"),
                    { id, id, currency, int64_t(1000 + pick(9000)), int64_t(900 + pick(8000)), int64_t(10 * pick(3)),
                        int64_t(pick(3) == 0 ? 0 : 50 + pick(100)), int64_t(pick(2) == 0 ? 0 : 1000),
                        int64_t(pick(6) == 0 ? 250 : 0), int64_t(coupon < 3 ? 100 * pick(3) : 0), codeId, code,
                        status == 0 ? QStringLiteral("open") : QStringLiteral("paid"), settled, voided, created,
                        created });
                for (int l = 0; l < pick(5); ++l) {
                    const int product = pick(40);
                    db().execute(
                        QStringLiteral("INSERT INTO order_items (id, order_id, product_id, product_name_i18n, "
                                       "quantity_milli, unit_price_minor, subtotal_minor, cost_minor_snapshot, "
                                       "tax_minor, tax_bp, pack_qty, promo_discount_minor, sort_order) VALUES "
                                       "(?, ?, ?, ?, ?, 100, ?, ?, ?, ?, ?, ?, ?)"),
                        { id + QStringLiteral("-%1").arg(l), id,
                            product > 3 ? SqlValue(QStringLiteral("p%1").arg(product)) : SqlValue(),
                            QStringLiteral("{\"en\":\"Product %1 v%2\"}").arg(product).arg(pick(3)),
                            int64_t(pick(3) == 0 ? 1 + pick(2500) : 1000 * (1 + pick(3))), int64_t(100 + pick(900)),
                            pick(4) == 0 ? SqlValue() : SqlValue(int64_t(30 + pick(50))), int64_t(pick(30)),
                            int64_t(pick(2) == 0 ? 0 : 500), int64_t(std::vector<int> { 1, 1, 6, 0 }[size_t(pick(4))]),
                            int64_t(pick(5) == 0 ? 10 : 0), int64_t(pick(3)) });
                }
                for (int p = 0; p < pick(3); ++p) {
                    db().execute(QStringLiteral("INSERT INTO order_payments (id, order_id, method_key, currency_code, "
                                                "amount_minor, change_minor, change_currency_code) VALUES (?, ?, ?, ?, "
                                                "?, ?, ?)"),
                        { id + QStringLiteral("-p%1").arg(p), id,
                            std::vector<QString> { QStringLiteral("cash"), QStringLiteral("card"),
                                QStringLiteral("debt") }[size_t(pick(3))],
                            pick(4) == 0 ? QStringLiteral("USD") : currency, int64_t(500 + pick(5000)),
                            int64_t(50 * pick(4)), pick(2) == 0 ? SqlValue() : SqlValue(QStringLiteral("IQD")) });
                }
            }
        });
    }

    static void addTime(Read& read, const StoreZone& zone, int64_t atMs, const QString& code, int64_t orders,
        int64_t total, int64_t tax)
    {
        const int64_t local = atMs + int64_t { zone.offsetMinutesAt(atMs) } * 60'000;
        const int64_t day = local >= 0 ? local / kDay : (local - kDay + 1) / kDay;
        auto& [n, t, x] = read.times[{ day, (local - day * kDay) / 3'600'000, code }];
        n += orders;
        t += total;
        x += tax;
    }

    Read fromOrders(int64_t fromMs, int64_t toMs, const QString& zoneName)
    {
        const auto zone = StoreZone::resolve(zoneName);
        Read read;
        SalesPart part;
        visitSalesInRange(db(), fromMs, toMs, [&](const SoldOrderFacts& order, const SoldNames& names) {
            part.add(order, names);
            addTime(read, *zone, order.soldAtMs, order.currencyCode, 1, order.totalMinor, order.taxMinor);
        });
        read.figures = part.encode();
        return read;
    }

    std::optional<Read> summarized(int64_t fromMs, int64_t toMs, const QString& zoneName)
    {
        const auto zone = StoreZone::resolve(zoneName);
        Read read;
        SalesPart part;
        const bool used = visitSalesSummarized(db(), fromMs, toMs, zoneName,
            { .order =
                    [&](const SoldOrderFacts& order, const SoldNames& names) {
                        part.add(order, names);
                        addTime(read, *zone, order.soldAtMs, order.currencyCode, 1, order.totalMinor, order.taxMinor);
                    },
                .part =
                    [&](const SalesPart& summed) {
                        part.merge(summed);
                        ++read.parts;
                    },
                .soldTimes = [&](int64_t atMs, const QString& code, int64_t orders, int64_t total,
                                 int64_t tax) { addTime(read, *zone, atMs, code, orders, total, tax); } });
        if (!used)
            return std::nullopt;
        read.figures = part.encode();
        return read;
    }

    // Every range both ways; true when the summary was used for all of them.
    bool checkAll(const char* when)
    {
        const int64_t now = at().toMSecsSinceEpoch();
        struct Range {
            int64_t from;
            int64_t to;
            const char* zone;
        };
        const Range ranges[] = {
            { now - 200 * kDay, now, "Asia/Baghdad" },
            { now - 160 * kDay - 3'600'000, now - 90 * kDay + 7 * 60'000, "Europe/Berlin" },
            { now - 140 * kDay, now - 120 * kDay, "Asia/Beirut" },
            { now - 180 * kDay, now - 5 * kDay, "UTC+05:07" },
            { now - kDay / 2, now, "Asia/Baghdad" },
        };
        bool used = true;
        for (const Range& r : ranges) {
            SCOPED_TRACE(
                QStringLiteral("%1 in %2").arg(QString::fromLatin1(when), QString::fromLatin1(r.zone)).toStdString());
            const std::optional<Read> summed = summarized(r.from, r.to, QString::fromLatin1(r.zone));
            used = used && summed.has_value();
            if (summed) {
                EXPECT_TRUE(*summed == fromOrders(r.from, r.to, QString::fromLatin1(r.zone)));
            }
        }
        return used;
    }
};

TEST_F(ReportSummaryTest, ASummedSpanGivesWhatItsOrdersGive)
{
    addStore();
    seed(3, 900, 200);
    seed(5, 200, 20);

    // A fill stopped after a batch is not used; the next one resumes.
    int batches = 0;
    ensureReportSummary(db(), [&] { return ++batches < 2; });
    EXPECT_FALSE(reportSummaryPresent(db()));
    EXPECT_FALSE(checkAll("half filled"));
    ensureReportSummary(db());
    ASSERT_TRUE(reportSummarySettled(db()));
    EXPECT_TRUE(checkAll("summed"));
    const std::optional<Read> year
        = summarized(at().toMSecsSinceEpoch() - 200 * kDay, at().toMSecsSinceEpoch(), QStringLiteral("Asia/Baghdad"));
    ASSERT_TRUE(year);
    EXPECT_GT(year->parts, 3);
    EXPECT_LT(year->parts, 30) << "whole runs of days are taken over at once";

    // A void (a refund), a late sale on an old day, a changed line, a removed payment and a
    // removed order mark their days, which are read from the orders until summed again.
    const auto idAt = [&](const QString& sql) { return std::get<QString>(stored(sql)); };
    db().execute(QStringLiteral("UPDATE orders SET voided_at = created_at + 5 WHERE id = ?"),
        { idAt(QStringLiteral("SELECT id FROM orders WHERE voided_at IS NULL AND payment_status_key <> 'open' "
                              "ORDER BY created_at LIMIT 1 OFFSET 100")) });
    db().execute(QStringLiteral("UPDATE order_items SET quantity_milli = quantity_milli + 500 WHERE id = ?"),
        { idAt(QStringLiteral("SELECT id FROM order_items ORDER BY id LIMIT 1 OFFSET 50")) });
    db().execute(QStringLiteral("DELETE FROM order_payments WHERE id = ?"),
        { idAt(QStringLiteral("SELECT id FROM order_payments ORDER BY id LIMIT 1 OFFSET 70")) });
    db().execute(QStringLiteral("DELETE FROM orders WHERE id = ?"),
        { idAt(QStringLiteral("SELECT id FROM orders ORDER BY created_at LIMIT 1 OFFSET 300")) });
    seed(7, 10, 150);
    EXPECT_TRUE(reportSummaryPresent(db()));
    EXPECT_FALSE(reportSummarySettled(db()));
    EXPECT_TRUE(checkAll("marked"));
    ensureReportSummary(db());
    EXPECT_TRUE(reportSummarySettled(db()));
    EXPECT_TRUE(checkAll("summed again"));

    // Without one of its triggers it is not used, and it is laid out afresh.
    db().execute(QStringLiteral("DROP TRIGGER perf_report_items_update"));
    EXPECT_FALSE(reportSummaryPresent(db()));
    db().execute(QStringLiteral("UPDATE order_items SET subtotal_minor = subtotal_minor + 3"));
    EXPECT_FALSE(checkAll("without a trigger"));
    ensureReportSummary(db());
    EXPECT_TRUE(checkAll("laid out afresh"));

    // Its triggers are ours, and nothing else of their kind.
    int triggers = 0;
    for (const ResultRow& row : db().select(QStringLiteral(
             "SELECT type, name, sql FROM sqlite_schema WHERE name LIKE 'perf_report_%' AND type = 'trigger'"))) {
        EXPECT_TRUE(isReportSummaryObject(std::get<QString>(row.values()[0]), std::get<QString>(row.values()[1]),
            std::get<QString>(row.values()[2])));
        ++triggers;
    }
    EXPECT_EQ(triggers, 9);
    EXPECT_FALSE(isReportSummaryObject(QStringLiteral("trigger"), QStringLiteral("perf_report_orders_insert"),
        QStringLiteral("CREATE TRIGGER \"perf_report_orders_insert\" AFTER INSERT ON \"orders\" BEGIN SELECT 1; END")));
    dropReportSummary(db());
    EXPECT_FALSE(reportSummaryPresent(db()));
}

// The first build finishes while the till's sales keep marking today: the history comes first
// and is used from then on, the days marked until then are summed once, and a day that sales
// mark again meanwhile is read from its orders until the next build.
TEST_F(ReportSummaryTest, TheFirstBuildFinishesWhileSalesKeepMarkingToday)
{
    addStore();
    seed(3, 600, 120);
    int batches = 0;
    ensureReportSummary(db(), [&] {
        // A sale after every batch, on the newest day.
        db().execute(QStringLiteral("UPDATE orders SET total_minor = total_minor + 1 WHERE id = (SELECT id FROM "
                                    "orders ORDER BY created_at DESC LIMIT 1)"));
        return ++batches < 5000;
    });
    EXPECT_LT(batches, 5000) << "the build came to its end by itself";
    EXPECT_TRUE(reportSummaryPresent(db()));
    EXPECT_TRUE(checkAll("built while sales came"));
    db().execute(QStringLiteral("UPDATE orders SET total_minor = total_minor + 1 WHERE id = (SELECT id FROM orders "
                                "ORDER BY created_at DESC LIMIT 1)"));
    EXPECT_FALSE(reportSummarySettled(db()));
    EXPECT_TRUE(checkAll("the newest day marked again"));
    ensureReportSummary(db());
    EXPECT_TRUE(reportSummarySettled(db()));
    EXPECT_TRUE(checkAll("summed again"));
}

// A block that an older program summed, without a sum added since, is read from its orders
// rather than taken with that sum at zero, keeps the worker from settling, and is summed again
// by the next build. Older blocks here hold nothing at all; every other block of each level
// is older, so that runs of both kinds follow each other.
TEST_F(ReportSummaryTest, ABlockOfAnOlderVersionIsSummedAgain)
{
    addStore();
    seed(3, 600, 200);
    ensureReportSummary(db());
    ASSERT_TRUE(reportSummarySettled(db()));
    const int64_t now = at().toMSecsSinceEpoch();
    const std::optional<Read> before = summarized(now - 200 * kDay, now, QStringLiteral("Asia/Baghdad"));
    ASSERT_TRUE(before);

    Statement older
        = db().prepare(QStringLiteral("UPDATE perf_report_blocks SET version = ?, figures = ? WHERE block % 2 = 0"));
    older.bind(1, int64_t { SalesPart::kVersion - 1 }).bindBlob(2, SalesPart().encode());
    older.run();
    ASSERT_GT(std::get<int64_t>(stored(QStringLiteral("SELECT COUNT(*) FROM perf_report_blocks WHERE version = ?"),
                  { int64_t { SalesPart::kVersion - 1 } })),
        0);
    EXPECT_TRUE(reportSummaryPresent(db()));
    EXPECT_FALSE(reportSummarySettled(db())) << "the worker has blocks to sum again";
    EXPECT_TRUE(checkAll("older blocks"));

    ensureReportSummary(db());
    EXPECT_TRUE(reportSummarySettled(db()));
    EXPECT_EQ(std::get<int64_t>(stored(QStringLiteral("SELECT COUNT(*) FROM perf_report_blocks WHERE version = ?"),
                  { int64_t { SalesPart::kVersion - 1 } })),
        0);
    EXPECT_TRUE(checkAll("summed again"));
    const std::optional<Read> after = summarized(now - 200 * kDay, now, QStringLiteral("Asia/Baghdad"));
    ASSERT_TRUE(after);
    EXPECT_EQ(after->parts, before->parts) << "the summed runs are taken over again";
}

// A summed span that does not read is refused, never taken as empty.
TEST_F(ReportSummaryTest, APartThatDoesNotReadIsRefused)
{
    EXPECT_THROW(SalesPart::decode(QByteArray("\x01\x05", 2)), FormatException);
    EXPECT_THROW(SalesPart::decode(QByteArray()), FormatException);
    SalesPart empty;
    EXPECT_TRUE(SalesPart::decode(empty.encode()).empty());
    QByteArray longer = empty.encode();
    longer.append('\0');
    EXPECT_THROW(SalesPart::decode(longer), FormatException);
}

} // namespace
} // namespace report_summary_test
} // namespace tarlex
