#include "data/sync/table_bill_totals.h"

#include "../db_fixtures.h"
#include "../table_fixture.h"
#include "data/db/table_access.h"

namespace table_bill_totals_test {

using namespace tarlex;
using namespace tarlex::testing;
using Json = nlohmann::ordered_json;

namespace {

StoreRow storeWith(
    const QString& type, bool feeOn, const QString& mode, int64_t feeBp, int64_t fixed, bool taxOn, int64_t taxBp)
{
    StoreRow s;
    s.businessTypeKey = type;
    s.serviceFeeEnabled = feeOn;
    s.serviceFeeMode = mode;
    s.serviceFeeBp = feeBp;
    s.serviceFeeFixedMinor = fixed;
    s.taxEnabled = taxOn;
    s.defaultTaxBp = taxBp;
    return s;
}

TEST(BillMoney, FollowsTheStoresFeeAndTaxSettings)
{
    struct Case {
        const char* name;
        std::optional<StoreRow> store;
        BillMoney expected;
    };
    const QString restaurant = QStringLiteral("RESTAURANT");
    const Case cases[] = {
        { "no store", std::nullopt, {} },
        { "fixed fee with tables", storeWith(restaurant, true, QStringLiteral("fixed"), 1000, 500, false, 0),
            { 0, 500, 0, false } },
        { "fixed fee without tables",
            storeWith(QStringLiteral("SUPERMARKET"), true, QStringLiteral("fixed"), 1000, 500, false, 0), {} },
        { "rate fee", storeWith(restaurant, true, QStringLiteral("percent"), 1000, 500, false, 0),
            { 1000, 0, 0, false } },
        { "fee off", storeWith(restaurant, false, QStringLiteral("percent"), 1000, 500, false, 0), {} },
        { "tax off", storeWith(restaurant, false, QStringLiteral("percent"), 0, 0, false, 1500), {} },
        { "negative tax", storeWith(restaurant, false, QStringLiteral("percent"), 0, 0, true, -5), {} },
        { "tax on", storeWith(restaurant, false, QStringLiteral("percent"), 0, 0, true, 1500), { 0, 0, 1500, false } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(billMoneyOf(c.store), c.expected);
    }
}

class BillTotals : public TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        insertMinimal(db(), QStringLiteral("orders"),
            { { QStringLiteral("id"), QStringLiteral("o1") },
                { QStringLiteral("payment_status_key"), QStringLiteral("open") },
                { QStringLiteral("total_minor"), int64_t(0) } });
    }
    OrderItemRow item(const char* id, int64_t qtyMilli, int64_t price, int64_t discount, int64_t taxBp = 0)
    {
        OrderItemsCompanion c
            = OrderItemsCompanion::insert(QString::fromLatin1(id), QStringLiteral("o1"), qtyMilli, price, 0);
        c.discountMinor = discount;
        c.taxBp = taxBp;
        insert(db(), app().orderItems(), c);
        return itemRow(id);
    }
    OrderItemRow itemRow(const char* id)
    {
        return selectRows(db(), app().orderItems(), QStringLiteral("WHERE id = ?"), { QString::fromLatin1(id) }).at(0);
    }
    OrderRow bill() { return selectRows(db(), app().orders(), QStringLiteral("WHERE id = 'o1'")).at(0); }
};

TEST_F(BillTotals, ReducingScalesTheDiscountWithTheCloudsRounding)
{
    reduceBillItem(app(), item("i1", 3000, 100, 100), 1000, false);
    EXPECT_EQ(itemRow("i1").discountMinor, 33);
    EXPECT_EQ(itemRow("i1").subtotalMinor, 67);
    reduceBillItem(app(), item("i2", 4000, 100, 25), 2000, false);
    EXPECT_EQ(itemRow("i2").discountMinor, 13); // 12.5 rounds up
}

TEST_F(BillTotals, TheLastItemGoneVoidsTheBillAsMerged)
{
    const OrderItemRow only = item("i1", 1000, 500, 0);
    recomputeOpenBill(app(), QStringLiteral("o1"), BillMoney {});
    EXPECT_EQ(bill().totalMinor, 500);
    reduceBillItem(app(), only, 0, false);
    EXPECT_TRUE(settleBillTotalsAfterChange(app(), QStringLiteral("o1"), BillMoney {}, at(1)));
    const OrderRow voided = bill();
    EXPECT_EQ(voided.paymentStatusKey, QStringLiteral("void"));
    EXPECT_EQ(voided.voidReason, QStringLiteral("merged"));
    EXPECT_EQ(voided.totalMinor, 0);
    EXPECT_EQ(voided.voidedAt, at(1));
}

TEST_F(BillTotals, MixedRatesStoreNoSingleRateAndAnEmptyBillKeepsTheFeeRate)
{
    item("i1", 1000, 1000, 0, 500);
    item("i2", 1000, 1000, 0, 1500);
    recomputeOpenBill(app(), QStringLiteral("o1"), BillMoney {});
    EXPECT_EQ(bill().taxBp, 0);
    EXPECT_EQ(bill().taxMinor, 200);
    db().execute(QStringLiteral("DELETE FROM order_items"));
    recomputeOpenBill(app(), QStringLiteral("o1"), BillMoney { 1000, 0, 0, false });
    EXPECT_EQ(bill().totalMinor, 0);
    EXPECT_EQ(bill().serviceFeeBp, 1000);
    EXPECT_EQ(bill().serviceFeeMinor, 0);
}

TEST_F(BillTotals, UndoingARefusedChangeRestoresTheItemOnlyOnAnOpenOrMergedBill)
{
    const OrderItemRow before = item("i1", 2000, 500, 0);
    Json snapshot = before.toJson();
    snapshot.erase("packQty");
    TableLineChangesCompanion change = TableLineChangesCompanion::insert(QStringLiteral("lc1"), QStringLiteral("t1"),
        QStringLiteral("o1"), QStringLiteral("i1"), 2000, 0, QStringLiteral("m1"), at());
    change.itemSnapshot = snapshot;
    insert(db(), app().tableLineChanges(), change);
    reduceBillItem(app(), before, 0, false);
    settleBillTotalsAfterChange(app(), QStringLiteral("o1"), BillMoney {}, at(1));

    undoLineChange(app(), QStringLiteral("lc1"), QStringLiteral("already_settled"));
    EXPECT_EQ(bill().paymentStatusKey, QStringLiteral("void"));

    undoLineChange(app(), QStringLiteral("lc1"), QStringLiteral("closed"));
    EXPECT_EQ(bill().paymentStatusKey, QStringLiteral("open"));
    EXPECT_FALSE(bill().voidReason);
    EXPECT_EQ(bill().totalMinor, 1000);
    EXPECT_EQ(itemRow("i1").quantityMilli, 2000);
    EXPECT_EQ(itemRow("i1").packQty, 1);

    db().execute(QStringLiteral("UPDATE orders SET payment_status_key = 'paid'"));
    db().execute(QStringLiteral("DELETE FROM order_items"));
    undoLineChange(app(), QStringLiteral("lc1"), std::nullopt);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM order_items")), 0);
}

} // namespace

} // namespace table_bill_totals_test
