/*
 * Books sale drafts through the order repository and reads the stored order, its payments and the
 * customer's ledger back from the test database. A payment session is opened for the cart's total
 * and given its tenders, buildSaleDraft joins it with the cart, and createSale stores the outcome
 * under the session's id. Because the id comes from the session, booking the same session again
 * returns the first order.
 */
#include "data/repo_fixture.h"
#include "data/repositories/currency_repository.h"
#include "data/repositories/order_repository.h"
#include "features/pos/state/payment_session.h"
#include "features/pos/state/sale_draft_builder.h"
#include "pos_test_carts.h"

namespace tarlex::pos {
namespace sale_booking_test {
namespace {

using test::cartOf;
using test::customLine;
using test::productLine;

const QString kIqd = QStringLiteral("IQD");
const QString kUsd = QStringLiteral("USD");
const QString kCash = QStringLiteral("cash");
// The rate in millionths: 1,310 dinars for a dollar.
constexpr int64_t kDinarsPerDollar = 1'310'000'000;

// A dinar store with dollars as second currency, a cashier, two products and a customer.
class SaleBookingTest : public tarlex::testing::RepoTest {
protected:
    void SetUp() override
    {
        RepoTest::SetUp();
        addStore();
        for (const QString& code : { kIqd, kUsd })
            insert(db(), app().currencies(), CurrenciesCompanion::insert(code, code));
        addMember(QStringLiteral("c1"), QStringLiteral("CASHIER"));
        addProduct(QStringLiteral("p1"));
        addProduct(QStringLiteral("p2"));
        insert(db(), app().customers(),
            CustomersCompanion::insert(QStringLiteral("cu1"), QStringLiteral("s1"), QStringLiteral("Ali"), at(), at()));
        // Insert or update, so a device code that is already stored is replaced instead of failing
        // the set-up.
        insert(db(), app().kvEntries(), KvEntriesCompanion::insert(QStringLiteral("deviceCode"), QStringLiteral("A")),
            InsertMode::insertOrUpdate);
        signIn(QStringLiteral("c1"));
        repo = std::make_unique<OrderRepository>(app(), &clock, &session);
    }
    // Cash is rounded up to steps of 250. The total has to equal the cart's, or buildSaleDraft
    // refuses the session.
    PaymentSession dinars(int64_t total, const QString& method = kCash)
    {
        return PaymentSession::open(wall, CashRoundingMode::up, 250, kIqd, kDinarsPerDollar, kUsd, total, method);
    }
    SaleDraft draftOf(const PosCart& cart, const PaymentSession& payment)
    {
        return buildSaleDraft(cart, QStringLiteral("c1"), payment, std::nullopt, PosTax {}, QStringLiteral("t1"));
    }

    // Holds pointers to the clock and the session it was built with, so both have to outlive it.
    std::unique_ptr<OrderRepository> repo;
};

TEST_F(SaleBookingTest, ASaleInTwoCurrenciesIsBookedAsDraftedAndOnlyOnce)
{
    // Two of p1 at 1,500 and a custom amount of 700: 3,700 dinars.
    const auto cart = cartOf({ productLine("l1", "p1", 1500, 2000), customLine("l2", 700) });
    // 3,000 dinars and a dollar (1,310): 4,310 against 3,700 rounded to 3,750; 500 back.
    const PaymentSession payment = dinars(3700).setAmount(3000).select(wall, kCash, kUsd).setAmount(100);
    const SaleDraft draft = draftOf(*cart, payment);

    const SaleResult first = repo->createSale(draft);
    EXPECT_EQ(first.orderId, payment.id());
    EXPECT_FALSE(first.replayed);

    const std::optional<OrderDetail> stored = repo->orderDetail(payment.id());
    ASSERT_TRUE(stored);
    const OrderRow& order = stored->order;
    EXPECT_EQ(order.invoiceNumber, first.invoiceNumber);
    EXPECT_EQ(order.cashierId, QStringLiteral("c1"));
    EXPECT_EQ(order.terminalId, QStringLiteral("t1"));
    EXPECT_EQ(order.subtotalMinor, 3700);
    EXPECT_EQ(order.totalMinor, 3700);
    // The total less what stays in the till: 3,700 - (4,310 - 500) = -110. Of the 560 paid above
    // 3,750 only 500 goes back, because the change is cut to a step of 250.
    EXPECT_EQ(order.roundingMinor, -110);
    EXPECT_EQ(order.paymentStatusKey, QStringLiteral("paid"));
    EXPECT_EQ(order.secondaryCurrencyCode, kUsd);
    EXPECT_EQ(order.secondaryTotalMinor, 282) << "3,700 dinars are 2.82 dollars";
    EXPECT_EQ(order.rateMicros, kDinarsPerDollar);
    EXPECT_EQ(order.channelKey, QStringLiteral("pos-desktop"));

    ASSERT_EQ(stored->items.size(), 2u);
    EXPECT_EQ(stored->items[0].id, QStringLiteral("l1"));
    EXPECT_EQ(stored->items[0].productId, QStringLiteral("p1"));
    EXPECT_EQ(stored->items[0].quantityMilli, 2000);
    EXPECT_EQ(stored->items[0].subtotalMinor, 3000);
    EXPECT_EQ(stored->items[1].id, QStringLiteral("l2"));
    // A custom amount has no product, and the empty reference is stored as such.
    EXPECT_EQ(stored->items[1].productId, std::nullopt);
    EXPECT_EQ(stored->items[1].subtotalMinor, 700);

    ASSERT_EQ(stored->payments.size(), 2u);
    const OrderPaymentRow& dinarRow = stored->payments[0];
    EXPECT_EQ(dinarRow.currencyCode, kIqd);
    EXPECT_EQ(dinarRow.amountMinor, 3000);
    EXPECT_EQ(dinarRow.changeMinor, 0);
    // A tender in the order's own currency carries no rate; the dollar row below does.
    EXPECT_EQ(dinarRow.rateMicros, std::nullopt);
    const OrderPaymentRow& dollarRow = stored->payments[1];
    EXPECT_EQ(dollarRow.methodKey, kCash);
    EXPECT_EQ(dollarRow.currencyCode, kUsd);
    EXPECT_EQ(dollarRow.amountMinor, 100);
    EXPECT_EQ(dollarRow.tenderedMinor, 100);
    // The change stands on the dollar row, the last cash tender, but is counted in dinars.
    EXPECT_EQ(dollarRow.changeMinor, 500);
    EXPECT_EQ(dollarRow.changeCurrencyCode, kIqd);
    EXPECT_EQ(dollarRow.rateMicros, kDinarsPerDollar);

    // The same confirmation again, as after a lost reply: the first order answers.
    const SaleResult again = repo->createSale(draftOf(*cart, payment));
    // The second draft is a new object, but it carries the same session's id, by which the
    // repository knows the sale. It answers with the first invoice number and adds neither an
    // order nor payment rows.
    EXPECT_TRUE(again.replayed);
    EXPECT_EQ(again.invoiceNumber, first.invoiceNumber);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM orders")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM order_payments")), 2);
}

TEST_F(SaleBookingTest, ACreditSaleBooksItsOpenAmountOnTheCustomer)
{
    const auto cart = test::withCustomer(cartOf({ productLine("l1", "p2", 1130, 1000) }), "cu1");
    // The debt covers what the other tenders leave open: 1,130 less 500 in cash is 630. Selecting
    // cash afterwards does not turn the sale into a cash sale.
    const PaymentSession payment = dinars(1130, QStringLiteral("debt")).select(wall, kCash, kIqd).setAmount(500);
    const SaleDraft draft = draftOf(*cart, payment);
    ASSERT_FALSE(repo->createSale(draft).replayed);

    const std::optional<OrderDetail> stored = repo->orderDetail(payment.id());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->order.customerId, QStringLiteral("cu1"));
    EXPECT_EQ(stored->order.paymentStatusKey, QStringLiteral("partial"));
    EXPECT_EQ(stored->order.roundingMinor, 0) << "a sale on credit is not cash-rounded";
    // The cash row comes first and the debt row last, although the session was opened with debt.
    ASSERT_EQ(stored->payments.size(), 2u);
    EXPECT_EQ(stored->payments[0].amountMinor, 500);
    EXPECT_EQ(stored->payments[1].methodKey, QStringLiteral("debt"));
    EXPECT_EQ(stored->payments[1].amountMinor, 630);
    // The ledger takes the open 630, not the total of 1,130.
    EXPECT_EQ(
        count(QStringLiteral("SELECT SUM(amount_minor) FROM customer_ledger_entries WHERE customer_id = 'cu1'")), 630);

    // Without the customer the repository refuses the open amount.
    EXPECT_THROW(repo->createSale(
                     draftOf(*cartOf({ productLine("l9", "p2", 1130, 1000) }), dinars(1130, QStringLiteral("debt")))),
        ArgumentError);
}

} // namespace
} // namespace sale_booking_test
} // namespace tarlex::pos
