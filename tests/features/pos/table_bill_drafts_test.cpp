/*
 * Follows a table's order from the till to the paid bill, against a real database. The cart is
 * sent as a round, the stored round is read back as a bill, the bill becomes a cart with totals,
 * and a payment session and settlement close it. Tax is fixed on each line when the round is sent,
 * while the cart discount and service fee wait for the bill. A second test takes the tax and ids
 * from a PosSetup instead of passing them one by one.
 */
#include "features/pos/state/table_bill_drafts.h"

#include "data/repositories/table_bill_fixture.h"
#include "features/pos/state/payment_session.h"
#include "features/pos/state/pos_setup.h"
#include "features/pos/state/sale_draft_builder.h"
#include "pos_test_carts.h"

namespace tarlex::pos {
namespace table_bill_drafts_test {
namespace {

using test::cartOf;
using test::productLine;

// A restaurant whose till charges 15 % tax on top and a 10 % service fee, itself taxed.
class TableBillDraftsTest : public tarlex::testing::TableBillTest {
protected:
    void SetUp() override
    {
        // The override replaces the base fixture's preparation, so it has to be called explicitly,
        // and before this class adds its own setting.
        TableBillTest::SetUp();
        setKv(QStringLiteral("appMode"), QStringLiteral("offline"));
    }

    // Rates are in hundredths of a percent, so 1500 is 15 %. The second test compares the tax read
    // from the store row with this value, so both have to change together.
    const PosTax tillTax { .enabled = true,
        .rateBp = 1500,
        .inclusive = false,
        .serviceFeeBp = 1000,
        .serviceTaxBp = 1500,
        .serviceFeeFixedMinor = 0 };
};

TEST_F(TableBillDraftsTest, ARoundIsSentAtLinePricesAndTheBillIsPaidWithTheCartDiscountAndFeeOnce)
{
    // Two of p1 at 1,000 (store rate) and one p2 at 500 without tax, 10 % off the whole cart.
    PosCartLine taxFree = productLine("l2", "p2", 500, 1000);
    // Zero is a rate of its own here; left unset, the line would take the store's 15 %.
    taxFree.taxBp = 0;
    const auto cart
        = test::atTable(test::withCartDiscountBp(cartOf({ productLine("l1", "p1", 1000, 2000), taxFree }), 1000), "t1");

    const TableRoundDraft round
        = buildRoundDraft(*cart, QStringLiteral("m1"), PosChannel::desktop, QStringLiteral("r1"), tillTax,
            QStringLiteral("term1"), QStringLiteral("dev1"), std::nullopt, QStringLiteral("t1"));
    ASSERT_EQ(round.lines.size(), 2u);
    EXPECT_EQ(round.lines[0].subtotalMinor, 2000) << "a round carries no share of the cart discount";
    // 15 % of the full 2000. Had the round taken its share of the 10 % cart discount, the tax
    // would be 270 on 1800.
    EXPECT_EQ(round.lines[0].taxMinor, 300);
    EXPECT_EQ(round.lines[0].taxBp, 1500);
    EXPECT_EQ(round.lines[1].taxMinor, 0);
    EXPECT_EQ(round.terminalId, QStringLiteral("term1"));
    EXPECT_EQ(round.originDeviceId, QStringLiteral("dev1"));
    EXPECT_EQ(round.channelKey, QStringLiteral("pos-desktop"));
    repo->addRound(round);
    repo->addRound(round); // a retried send stores the round once

    const std::optional<TableBill> bill = repo->bill(QStringLiteral("t1"));
    ASSERT_TRUE(bill);
    // The bill's tax has a line rate of zero because each sent line already carries its own. The
    // service fee stays in it, as the round didn't charge it.
    const PosTax billTax = billTaxOf(tillTax, false);
    EXPECT_EQ(billTax.rateBp, 0);
    EXPECT_EQ(billTax.serviceFeeBp, 1000);
    // The cart still holds the two lines just sent. Leaving out the last argument keeps them out
    // of the bill; otherwise they would be counted twice.
    const PosCartPtr billCart = tableBillCart(bill, *cart, billTax);
    ASSERT_EQ(billCart->lines.size(), 2u) << "the lines of the one round, the cart's own lines left out";
    EXPECT_EQ(billCart->lines[1].taxBp, 0);
    const CartTotals totals = billCart->totals(&billTax);
    // 2 x 1000 plus 500 makes 2500, and the 10 % cart discount takes 250 from it. The discount
    // enters here for the first time.
    EXPECT_EQ(totals.subtotalMinor, 2500);
    EXPECT_EQ(totals.discountMinor, 250);
    EXPECT_GT(totals.serviceFeeMinor, 0);

    const PaymentSession payment = PaymentSession::open(
        wall, CashRoundingMode::up, 0, QStringLiteral("IQD"), std::nullopt, std::nullopt, totals.totalMinor);
    const TableSettlementDraft draft = buildTableSettlement(*billCart, billTax, QStringLiteral("m1"), bill->roundIds(),
        payment, std::nullopt, QStringLiteral("t1"), QStringLiteral("term1"));
    // The settlement takes its id from the payment session. Settling the same draft again is
    // answered as a replay and adds no second payment.
    EXPECT_EQ(draft.settlementId, payment.id());
    ASSERT_EQ(draft.lineTaxMinor.size(), 2u);
    // Line tax is keyed by the id the line had in the cart, which is also the id of the stored
    // order item queried below.
    EXPECT_TRUE(draft.lineTaxMinor.count(QStringLiteral("l1")));

    const SettleResult paid = repo->settle(draft);
    EXPECT_FALSE(paid.replayed);
    // Joins the columns into one string so that a single comparison covers total, discount, fee
    // and status.
    EXPECT_EQ(column(QStringLiteral("SELECT total_minor || ' ' || discount_minor || ' ' || service_fee_minor || ' ' || "
                                    "payment_status_key FROM orders")),
        QString::number(totals.totalMinor) + QStringLiteral(" 250 ") + QString::number(totals.serviceFeeMinor)
            + QStringLiteral(" paid"));
    EXPECT_EQ(column(QStringLiteral("SELECT tax_minor FROM order_items WHERE id = 'l1'")),
        QString::number(draft.lineTaxMinor.at(QStringLiteral("l1"))));
    EXPECT_EQ(column(QStringLiteral("SELECT method_key || ':' || amount_minor FROM order_payments")),
        QStringLiteral("cash:") + QString::number(totals.totalMinor));
    // A paid table has no open bill left, which makes it ready for the next guests.
    EXPECT_FALSE(repo->bill(QStringLiteral("t1")));

    // Confirmed twice: the bill is paid once.
    EXPECT_TRUE(repo->settle(draft).replayed);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM order_payments")), 1);
}

TEST_F(TableBillDraftsTest, TheSetupGivesTheRoundItsTaxAndIdsAndTheBillItsFee)
{
    // Has to run before the store row is read below, because the setup works on that copy and
    // wouldn't see a later update.
    db().execute(QStringLiteral("UPDATE stores SET tax_enabled = 1, default_tax_bp = 1500, service_fee_enabled = 1, "
                                "service_fee_bp = 1000"));
    PosSetup setup;
    setup.store = selectRows(db(), app().stores(), QString()).front();
    // The setup keeps only a pointer, so the profile must outlive it.
    setup.profile = &profileFor(QStringLiteral("RESTAURANT"));
    setup.currency = QStringLiteral("IQD");
    setup.terminalId = QStringLiteral("term1");
    setup.deviceId = QStringLiteral("dev1");
    // Stops the test on a difference, as the amounts below hold only for this tax.
    ASSERT_EQ(setup.tax(), tillTax);

    const auto cart = test::atTable(cartOf({ productLine("l1", "p1", 1000, 2000) }), "t1");
    // This overload takes terminal, device and tax from the setup, while the shift and table are
    // still passed in. The channel follows the argument and gives pos-mobile here.
    const TableRoundDraft round = buildRoundDraft(*cart, QStringLiteral("m1"), PosChannel::mobile, QStringLiteral("r1"),
        setup, QStringLiteral("s1"), QStringLiteral("t1"));
    EXPECT_EQ(round.terminalId, QStringLiteral("term1"));
    EXPECT_EQ(round.originDeviceId, QStringLiteral("dev1"));
    EXPECT_EQ(round.shiftId, QStringLiteral("s1"));
    EXPECT_EQ(round.channelKey, QStringLiteral("pos-mobile"));
    ASSERT_EQ(round.lines.size(), 1u);
    EXPECT_EQ(round.lines[0].taxMinor, 300);

    const PosTax billTax = billTaxOf(setup);
    EXPECT_TRUE(billTax.enabled);
    // Same rule as for a bill built from loose values: no line rate, but the fee and the tax on
    // the fee remain.
    EXPECT_EQ(billTax.rateBp, 0);
    EXPECT_EQ(billTax.serviceFeeBp, 1000);
    EXPECT_EQ(billTax.serviceTaxBp, 1500);
}

} // namespace
} // namespace table_bill_drafts_test
} // namespace tarlex::pos
