/*
 * Runs whole journeys at the till: sales, refused and abandoned payments, parked carts, discounts
 * with their approval, the busy flag and a sale restored at the start. A typical test scripts the
 * dialogs it expects, fills the cart by tapping products or by replacing it, calls one action, and
 * checks what the dialog was given, what was stored and what is left in the cart. Most scripted
 * dialogs answer inside the call, so the action is over when it returns; a test that keeps the
 * answer back holds a payment open. Some tests book through bookingSheet, others through the flow
 * the till hands them.
 */
#include "core/time/app_clock.h"
#include "data/providers/held_cart_repository_provider.h"
#include "data/providers/order_repository_provider.h"
#include "data/repositories/held_cart_repository.h"
#include "data/repositories/order_repository.h"
#include "features/pos/state/payment_session.h"
#include "features/pos/state/pos_cart_ops.h"
#include "features/pos/state/sale_draft_builder.h"
#include "pos_actions_fixture.h"
#include "support/event_loop.h"

#include <gtest/gtest.h>

namespace tarlex::pos {
namespace pos_actions_test {
namespace {

// The payment method keys, used both to ask for a payment and to pick out the stored payments made
// by that method.
const QString kCash = QStringLiteral("cash");
const QString kDebt = QStringLiteral("debt");

class PosActionsTest : public test::PosActionsFixture {
protected:
    // A payment sheet that records its requests and books the sale as the cashier pays:
    // `cashMinor` in cash and, on a debt request, the rest on the customer's account.
    void bookingSheet(std::optional<int64_t> cashMinor = std::nullopt)
    {
        dialogs.showPaymentSheet
            = [this, cashMinor](QWidget*, std::shared_ptr<PaymentFlow> flow, PosDone<SaleResult> done) {
                  // Kept as a copy in requests, so a test can look at it after the flow has gone.
                  const PaymentRequest request = flow->request();
                  requests.push_back(request);
                  const PosTax tax = request.setup.tax();
                  // The total and the draft are worked out with the same tax, so the payment
                  // session opens with the amount the sale is booked for.
                  const int64_t total = request.cart->totals(&tax).totalMinor;
                  PaymentSession payment = PaymentSession::open(*clock, request.setup.cashRoundingMode(), 0,
                      request.setup.currency, std::nullopt, std::nullopt, total, request.method);
                  // The cash part is set first and debt is selected after it with no amount, which
                  // leaves it the remainder. For a cake at 4,000 and cashMinor 1000 the debt comes
                  // to 3,000. Each step returns a new session, so the result has to be assigned
                  // back or the step is lost.
                  if (request.method == kDebt) {
                      payment = payment.select(*clock, kCash, request.setup.currency).setAmount(cashMinor.value_or(0));
                      payment = payment.select(*clock, kDebt, request.setup.currency);
                  } else if (cashMinor) {
                      payment = payment.setAmount(*cashMinor);
                  }
                  const SaleDraft draft = buildSaleDraft(*request.cart, request.user.userId, payment, request.shiftId,
                      tax, request.setup.terminalId, request.channel, request.setup.deviceId);
                  const SaleResult result = container->read(orderRepositoryProvider)->createSale(draft);
                  results.push_back(result);
                  // Emptied only once the sale is stored. request.cart still holds the sold lines
                  // afterwards, which is what onPaid is given and what the tests count.
                  controller().clear();
                  if (request.onPaid)
                      request.onPaid(result, request.cart);
                  // Handed over before done, so the code arrives while the till still counts the
                  // payment as open.
                  if (nextCode && request.onNextCode)
                      request.onNextCode(*nextCode);
                  done(result);
              };
    }
    std::optional<OrderDetail> order(const QString& id)
    {
        return container->read(orderRepositoryProvider)->orderDetail(id);
    }
    int64_t heldCount() { return heldCartCount(db()); }

    // Filled in step by the scripted sheet, one entry each time it runs to its end, so a size of 1
    // also shows that it opened once.
    std::vector<PaymentRequest> requests;
    std::vector<SaleResult> results;
    // When set, the sheet passes this on as a code scanned after the sale was paid.
    std::optional<QString> nextCode;
};

TEST_F(PosActionsTest, ACashSaleIsBookedAndTheTillIsIdleAgain)
{
    bookingSheet();
    bool busyWhileOpen = false;
    // A copy of the recording sheet, taken before the dialog is replaced. The wrapper calls the
    // copy; calling dialogs.showPaymentSheet would make it call itself.
    auto booking = dialogs.showPaymentSheet;
    dialogs.showPaymentSheet = [&](QWidget* context, std::shared_ptr<PaymentFlow> flow, PosDone<SaleResult> done) {
        busyWhileOpen = till().payment().paying() && container->read(app_state::posBusyProvider);
        booking(context, std::move(flow), std::move(done));
    };
    till().codes().tapProduct(product(QStringLiteral("p1")));
    till().codes().tapProduct(product(QStringLiteral("p1")));
    till().codes().tapProduct(product(QStringLiteral("p2")));
    // Three taps give two lines, because the second tea raises the quantity of the first one's
    // line.
    ASSERT_EQ(cart()->lines.size(), 2u);

    bool finished = false;
    till().payment().pay(true, false, kCash, [&] { finished = true; });

    EXPECT_TRUE(finished);
    ASSERT_EQ(requests.size(), 1u);
    const PaymentRequest& request = requests.front();
    EXPECT_EQ(request.method, kCash);
    EXPECT_FALSE(request.exact);
    EXPECT_FALSE(request.table.has_value());
    EXPECT_EQ(request.user.userId, QStringLiteral("c1"));
    EXPECT_EQ(request.shiftId, std::nullopt) << "shifts are off and none is open";
    EXPECT_EQ(request.channel, PosChannel::desktop);
    EXPECT_EQ(request.cart->lines.size(), 2u);
    EXPECT_TRUE(busyWhileOpen);

    ASSERT_EQ(results.size(), 1u);
    const std::optional<OrderDetail> stored = order(results.front().orderId);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->order.totalMinor, 7000) << "two teas at 1,500 and a cake at 4,000";
    EXPECT_EQ(stored->order.paymentStatusKey, QStringLiteral("paid"));
    EXPECT_EQ(stored->items.size(), 2u);
    EXPECT_TRUE(cart()->lines.empty());
    EXPECT_FALSE(till().payment().paying());
    EXPECT_FALSE(container->read(app_state::posBusyProvider));
}

// The payment that the pay action starts is the one that books: a sheet that only pays
// through the flow it is handed writes the sale, empties the till and hands the result back,
// with no widget in between.
TEST_F(PosActionsTest, ThePayActionsOwnPaymentBooksTheSaleWithoutASheet)
{
    std::shared_ptr<PaymentFlow> handed;
    bool busyWhileBooking = false;
    dialogs.showPaymentSheet = [&](QWidget*, std::shared_ptr<PaymentFlow> flow, PosDone<SaleResult> done) {
        // The test's own reference, which lets it read the result after pay has returned.
        handed = flow;
        busyWhileBooking = till().payment().paying();
        flow->payExact();
        // The sheet shows the booking under way until its answer comes.
        EXPECT_TRUE(tarlex::test::processEventsUntil([&] { return !flow->busy(); }));
        // The same result goes to the flow and to the till. Booking the sale and emptying the cart
        // are left to the flow, unlike in bookingSheet, which does both itself.
        flow->close(flow->result());
        done(flow->result());
    };
    till().codes().tapProduct(product(QStringLiteral("p1")));
    till().codes().tapProduct(product(QStringLiteral("p2")));

    bool finished = false;
    till().payment().pay(true, false, kCash, [&] { finished = true; });

    EXPECT_TRUE(finished);
    ASSERT_TRUE(handed);
    EXPECT_TRUE(busyWhileBooking);
    EXPECT_EQ(handed->request().user.userId, QStringLiteral("c1"));
    ASSERT_TRUE(handed->result()) << "the flow booked the sale";
    const std::optional<OrderDetail> stored = order(handed->result()->orderId);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->order.totalMinor, 5500) << "a tea at 1,500 and a cake at 4,000, paid exactly";
    EXPECT_EQ(stored->order.paymentStatusKey, QStringLiteral("paid"));
    EXPECT_EQ(stored->items.size(), 2u);
    EXPECT_TRUE(cart()->lines.empty()) << "the booked sale left the till";
    EXPECT_FALSE(till().payment().paying());
    EXPECT_FALSE(container->read(app_state::posBusyProvider));
    // One owner means that handed is the last reference; a higher count would show that the till
    // still holds a finished payment.
    EXPECT_EQ(handed.use_count(), 1) << "the till lets go of the payment once it is idle again";
}

// A sheet closed without paying leaves nothing written and the cart as it was.
TEST_F(PosActionsTest, APaymentClosedUnpaidWritesNothing)
{
    dialogs.showPaymentSheet = [&](QWidget*, std::shared_ptr<PaymentFlow> flow, PosDone<SaleResult> done) {
        flow->close(std::nullopt);
        done(flow->result());
    };
    till().codes().tapProduct(product(QStringLiteral("p1")));
    till().payment().pay(true);
    // Counts the rows of the table itself, so an order left behind in any state would show.
    // COUNT(*) yields one row even for an empty table, so step() has to succeed.
    Statement orders = db().prepare(QStringLiteral("SELECT COUNT(*) FROM orders"));
    ASSERT_TRUE(orders.step());
    EXPECT_EQ(orders.integer(0), 0);
    EXPECT_EQ(cart()->lines.size(), 1u);
    EXPECT_FALSE(till().payment().paying());
}

TEST_F(PosActionsTest, PayOpensNothingWithoutTheRightOrLinesOrWhilePaying)
{
    int opened = 0;
    // Takes the sheet's answer and keeps it, which leaves the payment open until the test calls
    // held.
    PosDone<SaleResult> held;
    dialogs.showPaymentSheet = [&](QWidget*, std::shared_ptr<PaymentFlow>, PosDone<SaleResult> done) {
        ++opened;
        held = std::move(done);
    };
    till().payment().pay(true);
    EXPECT_EQ(opened, 0) << "an empty walk-in cart";
    till().codes().tapProduct(product(QStringLiteral("p1")));
    till().payment().pay(false);
    EXPECT_EQ(opened, 0) << "no right to take payment";

    till().payment().pay(true);
    ASSERT_EQ(opened, 1);
    EXPECT_TRUE(till().payment().paying());
    till().payment().pay(true);
    // Both ways into a payment are tried while the first is open, and neither may open a second
    // sheet.
    till().payment().sendAndPay(true);
    EXPECT_EQ(opened, 1) << "a second payment waits for the first";

    held(std::nullopt);
    EXPECT_FALSE(till().payment().paying());
    // Two things keep the busy flag up, an open payment and lines in the cart. The payment is
    // over, but the tea is still there.
    EXPECT_TRUE(container->read(app_state::posBusyProvider)) << "the sale still has its line";
}

TEST_F(PosActionsTest, APartialDebtSaleGoesOnTheCustomersAccount)
{
    bookingSheet(1000);
    dialogs.showCustomerPicker = [](QWidget*, QString currency, PosDone<PosCustomerRef> done) {
        EXPECT_EQ(currency, QStringLiteral("IQD"));
        // The id is that of the seeded customer, since the stored order refers to it. A credit
        // limit of 0 does not stop the 3,000 of debt this sale books.
        done(PosCustomerRef { .id = QStringLiteral("cu1"),
            .name = QStringLiteral("Ali"),
            .phone = std::nullopt,
            .creditLimitMinor = 0,
            .creditLimitCurrency = std::nullopt });
    };
    till().codes().tapProduct(product(QStringLiteral("p2")));
    // The customer is chosen before paying, because the unpaid part needs an account to go on.
    till().cart().chooseCustomer();
    ASSERT_TRUE(cart()->customer);

    till().payment().pay(true, false, kDebt);

    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests.front().method, kDebt);
    ASSERT_EQ(results.size(), 1u);
    const std::optional<OrderDetail> stored = order(results.front().orderId);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->order.customerId, QStringLiteral("cu1"));
    EXPECT_EQ(stored->order.paymentStatusKey, QStringLiteral("partial"));
    // Adds up the debt payments alone. The 1,000 in cash is a separate payment of the same order,
    // which is why its status is partial and not paid.
    int64_t debt = 0;
    for (const OrderPaymentRow& payment : stored->payments)
        if (payment.methodKey == kDebt)
            debt += payment.amountMinor;
    EXPECT_EQ(debt, 3000) << "4,000 less the 1,000 paid in cash";
}

TEST_F(PosActionsTest, ADebtPaymentStartsAsCashWhereCreditIsOff)
{
    // The fixture switches credit on, so it is turned off here for this test only.
    updateStore([] {
        StoresCompanion patch {};
        patch.id = QStringLiteral("s1");
        patch.creditSalesEnabled = false;
        return patch;
    }());
    // The till reads its setup from a provider; the change has to reach it before the payment
    // starts, or credit would still count as allowed.
    tarlex::test::drainEvents();
    dialogs.showPaymentSheet = [this](QWidget*, std::shared_ptr<PaymentFlow> flow, PosDone<SaleResult> done) {
        const PaymentRequest request = flow->request();
        requests.push_back(request);
        done(std::nullopt);
    };
    till().codes().tapProduct(product(QStringLiteral("p1")));
    // Asks for debt and is given cash: the payment still opens, with the method changed, and is
    // not refused.
    till().payment().pay(true, false, kDebt);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests.front().method, kCash);
}

TEST_F(PosActionsTest, ACodeScannedOnTheSuccessViewWaitsForTheSheetToClose)
{
    bookingSheet();
    // No seeded product has this code, so handling it as a scan leaves it in unknownCode(), where
    // the test can see that it arrived.
    nextCode = QStringLiteral("4006381333931");
    std::vector<QString> handled;
    // The code reaches the next sale only once the sheet has closed and the till is idle.
    auto booking = dialogs.showPaymentSheet;
    dialogs.showPaymentSheet = [&](QWidget* context, std::shared_ptr<PaymentFlow> flow, PosDone<SaleResult> done) {
        // Wraps the till's answer to look at the moment just before it. The code has been passed
        // on by then, yet the till is still paying, so the code has to be kept until done has run.
        // done is captured by copy, as the callback must not depend on the wrapper's parameter.
        booking(context, std::move(flow), [&, done](std::optional<SaleResult> result) {
            EXPECT_TRUE(till().payment().paying());
            done(std::move(result));
        });
    };
    till().codes().tapProduct(product(QStringLiteral("p1")));
    till().payment().pay(true);
    EXPECT_FALSE(till().payment().paying());
    EXPECT_EQ(till().codes().unknownCode(), nextCode) << "the scanned code was handled as the next scan";
}

TEST_F(PosActionsTest, AParkedCartIsRecalledWithoutItsApproval)
{
    // A sale with a customer and an approved discount is parked under the customer's name.
    controller().replace(
        test::withCartDiscountBp(test::withCustomer(test::cartOf({ test::productLine("l1", "p1", 1500, 2000) }), "cu1"),
            2000, QStringLiteral("o1")));
    // Parking empties the till and stores the sale with its 20 % discount, which is beyond the
    // cashier's own 10 % and had been approved by o1.
    till().cart().park();
    EXPECT_TRUE(cart()->lines.empty());
    EXPECT_EQ(notice(), texts().posParked());
    const std::vector<HeldCart> parked = listHeldCarts(db());
    ASSERT_EQ(parked.size(), 1u);
    EXPECT_EQ(parked.front().row.label, QStringLiteral("Ali"));
    EXPECT_EQ(parked.front().row.userId, QStringLiteral("c1"));
    // Kept to choose this cart later, when the sale that is open at that moment has been parked as
    // well.
    const QString parkedId = parked.front().row.id;

    // Another sale is open when the parked one is taken back: it is parked first.
    till().codes().tapProduct(product(QStringLiteral("p2")));
    std::vector<QString> sheetCurrencies;
    dialogs.showHeldCartsSheet = [&](QWidget*, QString currency, PosTax, QString timeZone, PosDone<HeldPick> done) {
        sheetCurrencies.push_back(currency);
        EXPECT_EQ(timeZone, QStringLiteral("Asia/Baghdad"));
        done(HeldPick { parkedId, HeldChoice::take });
    };
    // The actions were built before the held carts sheet was scripted. Dropping them makes the
    // next till() build new ones that know the sheet; the cart lives in the container and is not
    // lost.
    actions.reset();
    till().cart().recall();

    ASSERT_EQ(sheetCurrencies, std::vector<QString> { QStringLiteral("IQD") });
    ASSERT_EQ(cart()->lines.size(), 1u);
    EXPECT_EQ(cart()->lines.front().id, QStringLiteral("l1"));
    EXPECT_EQ(cart()->customer->id, QStringLiteral("cu1"));
    EXPECT_EQ(cart()->cartDiscountBp, 2000) << "the discount stays";
    // A recalled sale keeps its price but must be approved again before it can be paid, so an
    // approval does not outlive the parking.
    EXPECT_EQ(cart()->discountApprovedBy, std::nullopt) << "its approval does not";
    const std::vector<HeldCart> left = listHeldCarts(db());
    // The count is one again, but for another cart: the tea sale left the list and the cake sale
    // took its place.
    ASSERT_EQ(left.size(), 1u) << "the sale that was open is parked now";
    EXPECT_NE(left.front().row.id, parkedId);
}

TEST_F(PosActionsTest, AHeldCartThatDoesNotReadStaysHeld)
{
    // A line whose unit is a number: the cart's reader refuses it.
    JsonMap payload = JsonMap::object();
    // Apart from unitKey the line has the shape of a plain tea, so the refusal comes down to that
    // field.
    payload["lines"]
        = JsonMap::array({ JsonMap { { "id", "l1" }, { "productId", "p1" }, { "nameI18n", JsonMap { { "en", "Tea" } } },
            { "unitKey", 5 }, { "unitPriceMinor", 1500 }, { "quantityMilli", 1000 } } });
    // The repository stores the payload without complaint; the damage shows only when the cart is
    // taken back.
    const QString id = container->read(heldCartRepositoryProvider)->hold(std::nullopt, payload, std::nullopt);
    dialogs.showHeldCartsSheet = [&](QWidget*, QString, PosTax, QString, PosDone<HeldPick> done) {
        done(HeldPick { id, HeldChoice::take });
    };
    till().cart().recall();
    EXPECT_TRUE(cart()->lines.empty());
    // A cart may leave the held list only after it has been read. Removing it first would lose the
    // sale whenever the reading fails.
    EXPECT_EQ(heldCount(), 1) << "the damaged cart is still parked";
    EXPECT_EQ(notice(), texts().posHeldUnreadable());
}

TEST_F(PosActionsTest, DiscardDeletesTheChosenHeldCart)
{
    // This cart is readable, so the empty till below shows that discarding does not load it, not
    // that it could not be loaded.
    const QString id = container->read(heldCartRepositoryProvider)
                           ->hold(std::nullopt, test::cartOf({ test::customLine("l1", 500) })->toJson(), std::nullopt);
    dialogs.showHeldCartsSheet = [&](QWidget*, QString, PosTax, QString, PosDone<HeldPick> done) {
        done(HeldPick { id, HeldChoice::discard });
    };
    till().cart().recall();
    EXPECT_EQ(heldCount(), 0);
    EXPECT_TRUE(cart()->lines.empty());
}

// A cashier may give 10 %; beyond that the owner approves.
TEST_F(PosActionsTest, ADiscountBeyondThePolicyNeedsApproval)
{
    std::vector<DiscountVerdict> asked;
    // The approval dialog answers with this, and each step sets it anew; an empty value is a
    // refusal.
    std::optional<DiscountApproval> answer = DiscountApproval { QStringLiteral("o1"), QStringLiteral("Owner") };
    dialogs.showDiscountApprovalSheet = [&](QWidget*, DiscountVerdict verdict, PosDone<DiscountApproval> done) {
        asked.push_back(verdict);
        done(answer);
    };
    std::optional<DiscountValue> entered;
    dialogs.showDiscountSheet
        = [&](QWidget*, std::optional<QString>, QString, std::optional<DiscountValue>, int64_t base,
              std::optional<QString>, bool, std::function<void()>, DiscountPreview preview, bool, QString,
              bool couponsAllowed, PosDone<DiscountSheetResult> done) {
              // The base is the whole cart: 2.5 cakes at 4,000 make 10,000. The preview gives the
              // amount left after the discount, so 25 % (2500) takes off 2,500 and returns 7,500.
              EXPECT_EQ(base, 10000);
              EXPECT_TRUE(couponsAllowed);
              EXPECT_EQ(preview(DiscountValue { 2500, 0 }), 7500);
              done(DiscountSheetResult { std::nullopt, entered });
          };
    controller().replace(test::cartOf({ test::productLine("l1", "p2", 4000, 2500) }));

    // One step of the table: what is entered and how the owner answers, then what the cart must
    // hold. cartBp is the discount in force and approvedBp the highest one approved so far.
    struct Step {
        const char* name;
        int64_t bp;
        std::optional<DiscountApproval> approval;
        bool asks;
        int64_t cartBp;
        std::optional<QString> approvedBy;
        int64_t approvedBp;
    };
    const DiscountApproval owner { QStringLiteral("o1"), QStringLiteral("Owner") };
    // The steps run in order on one cart, each from the state the last one left. The refused 2000
    // therefore leaves the 800 of the first step. Once 2000 is approved, 1500 passes unasked and
    // the approval stays at 2000, while 2500 goes beyond it and asks again.
    const Step steps[] = {
        { "within the policy: no approval", 800, std::nullopt, false, 800, std::nullopt, 0 },
        { "beyond it, refused: nothing changes", 2000, std::nullopt, true, 800, std::nullopt, 0 },
        { "beyond it, approved", 2000, owner, true, 2000, QStringLiteral("o1"), 2000 },
        { "less than approved: no second approval", 1500, std::nullopt, false, 1500, QStringLiteral("o1"), 2000 },
        { "more than approved: asked again", 2500, owner, true, 2500, QStringLiteral("o1"), 2500 },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Emptied for each step, so the size counts this step's questions alone.
        asked.clear();
        answer = step.approval;
        entered = DiscountValue { step.bp, 0 };
        till().discounts().cartDiscount();
        EXPECT_EQ(asked.size(), step.asks ? 1u : 0u);
        // The check above does not end the test when it fails, so front() is guarded against an
        // empty list.
        if (!asked.empty()) {
            EXPECT_EQ(asked.front().percentBp, step.bp);
        }
        EXPECT_EQ(cart()->cartDiscountBp, step.cartBp);
        EXPECT_EQ(cart()->discountApprovedBy, step.approvedBy);
        EXPECT_EQ(cart()->discountApprovedBp, step.approvedBp);
    }
}

TEST_F(PosActionsTest, ARecalledDiscountIsApprovedAgainBeforePayment)
{
    std::vector<DiscountVerdict> asked;
    dialogs.showDiscountApprovalSheet = [&](QWidget*, DiscountVerdict verdict, PosDone<DiscountApproval> done) {
        asked.push_back(verdict);
        done(std::nullopt);
    };
    int opened = 0;
    dialogs.showPaymentSheet = [&](QWidget*, std::shared_ptr<PaymentFlow>, PosDone<SaleResult> done) {
        ++opened;
        done(std::nullopt);
    };
    // 20 % without approval, as a recalled cart comes back.
    controller().replace(PosCartOps::withoutApproval(test::withCartDiscountBp(
        test::cartOf({ test::productLine("l1", "p2", 4000, 1000) }), 2000, QStringLiteral("o1"))));
    // The cart carries 20 % without an approval and the cashier may give 10 %, so pay asks first.
    // The refusal ends it before the payment sheet.
    till().payment().pay(true);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(opened, 0) << "no approval, no payment";
    EXPECT_FALSE(till().payment().paying());
    // The busy flag may well be up, as the cake is still in the cart. What must not happen is a
    // till that stays busy with nothing in it.
    EXPECT_FALSE(container->read(app_state::posBusyProvider) && cart()->lines.empty());
}

TEST_F(PosActionsTest, TheDiscountGateFailsClosedWithoutAMember)
{
    int asked = 0;
    dialogs.showDiscountApprovalSheet = [&](QWidget*, DiscountVerdict, PosDone<DiscountApproval> done) {
        ++asked;
        done(DiscountApproval { QStringLiteral("o1"), QStringLiteral("Owner") });
    };
    // Collects the rule text given to each discount dialog, one entry for each time it opens.
    std::vector<std::optional<QString>> hints;
    // Answers with a fixed text whatever the policy, so a missing hint can only mean that the till
    // had no policy to ask about.
    dialogs.discountRuleHint = [](const AppLocalizations&, const DiscountPolicy&, int64_t) {
        return std::optional<QString>(QStringLiteral("up to 10 %"));
    };
    dialogs.showDiscountDialog
        = [&](QWidget*, QString, std::optional<DiscountValue>, int64_t base, std::optional<QString> ruleText, bool,
              DiscountPreview preview, QString, PosDone<DiscountValue> done) {
              hints.push_back(ruleText);
              // One cake at 4,000 is the base, and half off (5000) leaves 2,000 in the preview.
              EXPECT_EQ(base, 4000);
              EXPECT_EQ(preview(DiscountValue { 5000, 0 }), 2000);
              done(DiscountValue { 5000, 0 });
          };
    controller().replace(test::cartOf({ test::productLine("l1", "p2", 4000, 1000) }));

    // Locked: nobody to judge the discount against, so half off is refused unasked.
    container->notifier(app_state::sessionProvider).lock();
    till().discounts().lineDiscount(cart()->lines.front());
    EXPECT_EQ(asked, 0);
    // The scripted owner would have agreed, so the untouched line shows that the refusal came
    // without opening the approval dialog.
    EXPECT_EQ(cart()->lines.front().discountMinor, 0);
    EXPECT_EQ(hints, std::vector<std::optional<QString>> { std::nullopt }) << "no member, no limit line";

    signIn(QStringLiteral("c1"), QStringLiteral("CASHIER"));
    // The same discount with a cashier signed in: 50 % is beyond the 10 % limit, so approval is
    // asked for and given. The line gets the discount and the cart the approver.
    till().discounts().lineDiscount(cart()->lines.front());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(cart()->lines.front().discountMinor, 2000);
    EXPECT_EQ(cart()->lines.front().discountBp, 5000);
    EXPECT_EQ(cart()->discountApprovedBy, QStringLiteral("o1"));
    ASSERT_EQ(hints.size(), 2u);
    EXPECT_EQ(hints.back(), QStringLiteral("up to 10 %"));
}

TEST_F(PosActionsTest, TheBusyFlagStaysWhileAnotherTillScreenLives)
{
    QWidget secondScreen;
    // A second till over the same container, so both work on one cart and one busy flag. Its
    // widget is declared first and therefore outlives it.
    auto second = std::make_unique<PosActions>(secondScreen, tillPorts(*container), dialogs, neighbours);
    till().initActions();
    second->initActions();
    EXPECT_EQ(liveTillScreens(), 2);
    till().codes().tapProduct(product(QStringLiteral("p1")));
    // Brings the busy flag in line with the cart, which now has a line.
    till().syncBusy();
    ASSERT_TRUE(container->read(app_state::posBusyProvider));

    // Destroyed without a call to disposeActions; it must still leave the count of live screens,
    // which falls from 2 to 1.
    second.reset();
    // Runs the events before looking, so that a flag cleared a little later would be caught too.
    tarlex::test::drainEvents();
    EXPECT_TRUE(container->read(app_state::posBusyProvider)) << "this till is still open";
    EXPECT_EQ(liveTillScreens(), 1);

    // The last screen to go takes the flag down, although the tea is still in the cart: with no
    // till open nothing would be left to clear it.
    till().disposeActions();
    tarlex::test::drainEvents();
    EXPECT_FALSE(container->read(app_state::posBusyProvider));
    EXPECT_EQ(liveTillScreens(), 0);
}

TEST_F(PosActionsTest, ARestoredSaleIsAnnouncedAtTheStart)
{
    // The saved form is the cart's own JSON next to the id of its store, here the store of the
    // session. It is written before initActions, which is the step that restores it.
    nlohmann::ordered_json stored = nlohmann::ordered_json::object();
    stored["storeId"] = "s1";
    stored["cart"] = test::cartOf({ test::productLine("l1", "p1", 1500, 1000) })->toJson();
    setKv(QStringLiteral("pos.openCart"), QString::fromStdString(stored.dump()));
    bool waited = false;
    // Asked before the start there is nothing to wait for, so the callback runs within the call.
    till().whenRestored([&] { waited = true; });
    EXPECT_TRUE(waited) << "complete until the start replaces it";
    till().initActions();
    EXPECT_TRUE(till().restored());
    // The line comes from the stored value alone, since nothing was tapped in this test.
    ASSERT_EQ(cart()->lines.size(), 1u);
    EXPECT_EQ(notice(), texts().posCartRestored());
    // Pairs with initActions, so this screen no longer counts as live.
    till().disposeActions();
}

} // namespace
} // namespace pos_actions_test
} // namespace tarlex::pos
