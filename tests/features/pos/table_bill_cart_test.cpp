/*
 * Checks how tableBillCart turns the rounds already sent for a table, together with the open cart,
 * into one cart that can be totalled and paid. A table of cases varies whether there is a bill,
 * whether the cart's new lines are included and whether tax is on, and compares line order and tax
 * rates. The same open cart serves all cases, loaded with state that must carry over and state
 * that must not. A last block looks at single fields of the sent lines.
 */
#include "features/pos/state/table_bill_drafts.h"

#include "pos_test_carts.h"

#include <gtest/gtest.h>

namespace tarlex::pos {
namespace table_bill_cart_test {
namespace {

using test::cartOf;
using test::productLine;

// A stored order line of two units at 1000 with 100 off. Only id, product and tax rate vary, since
// those are what the cases tell apart.
OrderItemRow item(const char* id, std::optional<QString> productId, int64_t taxBp)
{
    OrderItemRow row;
    row.id = QString::fromLatin1(id);
    row.productId = std::move(productId);
    row.productNameI18n = { { QStringLiteral("en"), QStringLiteral("Dish") } };
    row.quantityMilli = 2000;
    row.unitPriceMinor = 1000;
    row.discountMinor = 100;
    row.taxBp = taxBp;
    row.packQty = 1;
    return row;
}

// Two rounds: a taxed dish and a line without product, then a dish priced in dollars.
TableBill twoRounds()
{
    TableBill bill;
    bill.rounds = { BillRound { .id = QStringLiteral("r1"),
                        .number = 1,
                        .at = {},
                        .items = { item("i1", QStringLiteral("p1"), 1500), item("i2", std::nullopt, 0) },
                        .createdByName = std::nullopt },
        BillRound { .id = QStringLiteral("r2"),
            .number = 2,
            .at = {},
            .items = { item("i3", QStringLiteral("p2"), 500) },
            .createdByName = std::nullopt } };
    // Marks p2 alone, so the third line of the bill must come out as foreign priced and the first
    // must not.
    bill.foreignPricedProductIds = { QStringLiteral("p2") };
    return bill;
}

// Only the line tax changes between the cases. The service fee stays at zero so that it can't
// affect them.
PosTax taxAt(bool enabled)
{
    return PosTax { .enabled = enabled,
        .rateBp = enabled ? 1500 : 0,
        .inclusive = false,
        .serviceFeeBp = 0,
        .serviceTaxBp = 0,
        .serviceFeeFixedMinor = 0 };
}

TEST(TableBillCart, TheBillsLinesComeFirstAndTheCartsOwnOnlyWhenAsked)
{
    PosCartLine ownRateZero = productLine("n2", "p2", 700, 1000);
    // An explicit rate of zero differs from an unset one. With tax on, n1 has no rate and takes
    // the till's 1500, while n2 stays at 0.
    ownRateZero.taxBp = 0;
    PosCart till = *test::atTable(
        test::withCustomer(test::withCartDiscountBp(
                               cartOf({ productLine("n1", "p1", 900, 1000), ownRateZero }), 500, QStringLiteral("m1")),
            "cu1"),
        "t1");
    // The kitchen record, the coupon and the flash counter belong to the open cart. They are set
    // here so that the checks for empty and zero below can fail if the bill's cart copies them.
    till.kitchenSentMilli = { { QStringLiteral("n1"), 1000 } };
    till.coupon = PosCoupon {};
    till.flashSerial = 4;
    const auto cart = makeCart(till);

    struct Case {
        const char* name;
        // Null stands for a table to which no round has been sent.
        std::optional<TableBill> bill;
        bool withNew;
        bool taxOn;
        std::vector<QString> ids;
        // Matched to `ids` by position. Sent lines keep their stored 1500, 0 and 500 even with tax
        // off; only the cart's own lines follow the tax in force.
        std::vector<std::optional<int64_t>> taxBps;
    };
    const Case cases[] = {
        { "the bill alone", twoRounds(), false, true,
            { QStringLiteral("i1"), QStringLiteral("i2"), QStringLiteral("i3") }, { 1500, 0, 500 } },
        { "the bill and the cart, rates resolved now", twoRounds(), true, true,
            { QStringLiteral("i1"), QStringLiteral("i2"), QStringLiteral("i3"), QStringLiteral("n1"),
                QStringLiteral("n2") },
            { 1500, 0, 500, 1500, 0 } },
        { "tax off: new lines carry no rate", twoRounds(), true, false,
            { QStringLiteral("i1"), QStringLiteral("i2"), QStringLiteral("i3"), QStringLiteral("n1"),
                QStringLiteral("n2") },
            { 1500, 0, 500, 0, 0 } },
        { "no bill yet", std::nullopt, true, true, { QStringLiteral("n1"), QStringLiteral("n2") }, { 1500, 0 } },
        { "no bill and no new lines", std::nullopt, false, true, {}, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PosTax tax = taxAt(c.taxOn);
        const PosCartPtr billCart = tableBillCart(c.bill, *cart, tax, c.withNew);
        std::vector<QString> ids;
        std::vector<std::optional<int64_t>> taxBps;
        for (const PosCartLine& line : billCart->lines) {
            ids.push_back(line.id);
            taxBps.push_back(line.taxBp);
            // Holds for lines from either source: no percentage discount of their own and no stock
            // figures.
            EXPECT_EQ(line.discountBp, 0);
            EXPECT_EQ(line.stockMilli, 0);
            EXPECT_FALSE(line.stockTracked);
        }
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(taxBps, c.taxBps);
        // The customer, the discount on the whole cart, its approver and the table come from the
        // open cart even when none of its lines are included.
        EXPECT_EQ(billCart->customer, cart->customer);
        EXPECT_EQ(billCart->cartDiscountBp, 500);
        EXPECT_EQ(billCart->discountApprovedBy, QStringLiteral("m1"));
        EXPECT_EQ(billCart->tableId, QStringLiteral("t1"));
        EXPECT_FALSE(billCart->coupon);
        EXPECT_TRUE(billCart->kitchenSentMilli.empty());
        EXPECT_EQ(billCart->flashSerial, 0);
    }

    // A sent line keeps what the round stored; one without product gets an empty product id.
    const PosCartPtr billCart = tableBillCart(twoRounds(), *cart, taxAt(true));
    // Lines follow the order of the rounds, so positions 0, 1 and 2 are i1, i2 and i3.
    const PosCartLine& dish = billCart->lines[0];
    EXPECT_EQ(dish.productId, QStringLiteral("p1"));
    EXPECT_EQ(dish.unitKey, QStringLiteral("piece"));
    EXPECT_EQ(dish.quantityMilli, 2000);
    EXPECT_EQ(dish.discountMinor, 100);
    EXPECT_FALSE(dish.isDiscountAllowed);
    EXPECT_FALSE(dish.foreignPriced);
    EXPECT_EQ(billCart->lines[1].productId, QString());
    EXPECT_TRUE(billCart->lines[2].foreignPriced);
}

} // namespace
} // namespace table_bill_cart_test
} // namespace tarlex::pos
