/*
 * Checks how buildSaleDraft turns a cart and a payment session into the draft of an order: payment
 * rows, change, rounding, line discounts, tax, coupon and approval. No database is involved;
 * sessions run on a fake clock and the drafts are compared in memory. The session has to be opened
 * for the very total of the cart, which is why several tests first ask the cart for its totals.
 * Most tests are tables of cases whose amounts are small enough to work out by hand.
 */
#include "features/pos/state/sale_draft_builder.h"

#include "core/errors.h"
#include "features/pos/state/payment_request.h"
#include "features/pos/state/payment_session.h"
#include "pos_test_carts.h"
#include "support/fake_clock.h"

#include <gtest/gtest.h>

namespace tarlex::pos {
namespace sale_draft_test {
namespace {

using Mode = CashRoundingMode;
using test::cartOf;
using test::productLine;
using test::withCartDiscountBp;

const QString kIqd = QStringLiteral("IQD");
const QString kUsd = QStringLiteral("USD");
const QString kCash = QStringLiteral("cash");
const QString kCard = QStringLiteral("card");
const QString kBank = QStringLiteral("bank");
const QString kDebt = QStringLiteral("debt");
constexpr int64_t kDinarsPerDollar = 1'310'000'000;

// One payment of a draft, flattened so that whole lists can be compared at once. The defaulted
// operator compares each field, so a field added here is checked in all cases and also belongs in
// rowsOf and PrintTo.
struct Row {
    QString method;
    QString currency;
    int64_t amount = 0;
    // What was handed over in cash; the card, bank and debt rows below have none.
    std::optional<int64_t> tendered;
    int64_t change = 0;
    // Set only on the row that gives change, and possibly another currency than the tender's.
    std::optional<QString> changeCurrency;
    // Present when the tender is in dollars, not when merely the change is.
    std::optional<int64_t> rate;
    bool operator==(const Row&) const = default;
};

// Keeps the order of the draft's payments, so a comparison also checks which row comes first.
std::vector<Row> rowsOf(const SaleDraft& draft)
{
    std::vector<Row> rows;
    for (const SalePaymentDraft& p : draft.payments)
        rows.push_back(Row { p.methodKey, p.currencyCode, p.amountMinor, p.tenderedMinor, p.changeMinor,
            p.changeCurrencyCode, p.rateMicros });
    return rows;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Row.
// Without it a failed comparison would print the bytes of a row instead of its amounts.
void PrintTo(const Row& r, std::ostream* os)
{
    *os << r.method.toStdString() << " " << r.currency.toStdString() << " " << r.amount << " tendered "
        << (r.tendered ? std::to_string(*r.tendered) : "none") << " change " << r.change << " "
        << (r.changeCurrency ? r.changeCurrency->toStdString() : "none") << " rate "
        << (r.rate ? std::to_string(*r.rate) : "none");
}

class SaleDraftTest : public ::testing::Test {
protected:
    // Cash is rounded up to the step; a step of 0 leaves it unrounded.
    PaymentSession dinars(int64_t total, int64_t step, const QString& method = kCash)
    {
        return PaymentSession::open(clock, Mode::up, step, kIqd, kDinarsPerDollar, kUsd, total, method);
    }
    // Returns the session with one more tender and leaves s as it was, so one opened session can
    // serve several cases.
    PaymentSession paying(const PaymentSession& s, const QString& method, const QString& currency, int64_t amount)
    {
        return s.select(clock, method, currency).setAmount(amount);
    }
    // Gives a value for each id and a channel other than the default, so that a lost argument
    // shows up in a test.
    SaleDraft draftOf(const PosCart& cart, const PaymentSession& session)
    {
        return buildSaleDraft(cart, QStringLiteral("c1"), session, QStringLiteral("shift1"), PosTax {},
            QStringLiteral("term1"), PosChannel::mobile, QStringLiteral("dev1"));
    }

    FakeClock clock { 1709285400000 };
};

TEST_F(SaleDraftTest, ChangeIsRecordedOnceOnTheTenderItCameOutOf)
{
    const auto cart = cartOf({ productLine("l1", "p1", 1130, 1000) });
    const PaymentSession open = dinars(1130, 250);
    struct Case {
        const char* name;
        PaymentSession session;
        std::vector<Row> rows;
        // The total less what stays in the till. For 2,000 in cash against 1,130: 1,250 is due,
        // 750 goes back, and 1,130 - 1,250 = -120.
        int64_t rounding;
        const char* status;
        // The part left on credit. With something paid the status is partial, with nothing paid it
        // is debt.
        int64_t debt;
    };
    // Two cards give back the exact 370, as only cash is rounded. Among the empty tenders, the
    // cleared cash and the card at 0 leave no row, and the bank, selected without an amount, takes
    // the full 1,130. In the last case 14,230 - 1,130 = 13,100 dinars go back as 10 dollars, 1,000
    // cents; the row has no rate because its tender is in dinars.
    const Case cases[] = {
        { "cash rounded to the step", open.setAmount(2000), { { kCash, kIqd, 2000, 2000, 750, kIqd, std::nullopt } },
            -120, "paid", 0 },
        // 530 in cash round up to 750: 1,600 paid, 250 back.
        { "card and cash: change on the cash row", paying(open.setAmount(1000), kCard, kIqd, 600),
            { { kCash, kIqd, 1000, 1000, 250, kIqd, std::nullopt },
                { kCard, kIqd, 600, std::nullopt, 0, std::nullopt, std::nullopt } },
            -220, "paid", 0 },
        { "two cards over: change on the last", paying(dinars(1130, 250, kCard).setAmount(1000), kBank, kIqd, 500),
            { { kCard, kIqd, 1000, std::nullopt, 0, std::nullopt, std::nullopt },
                { kBank, kIqd, 500, std::nullopt, 370, kIqd, std::nullopt } },
            0, "paid", 0 },
        { "on credit with part paid", paying(dinars(1130, 250, kDebt), kCash, kIqd, 500),
            { { kCash, kIqd, 500, 500, 0, std::nullopt, std::nullopt },
                { kDebt, kIqd, 630, std::nullopt, 0, std::nullopt, std::nullopt } },
            0, "partial", 630 },
        { "on credit with nothing paid", dinars(1130, 250, kDebt),
            { { kDebt, kIqd, 1130, std::nullopt, 0, std::nullopt, std::nullopt } }, 0, "debt", 1130 },
        { "empty and zero tenders give no row", paying(open.clearActive(), kCard, kIqd, 0).select(clock, kBank, kIqd),
            { { kBank, kIqd, 1130, std::nullopt, 0, std::nullopt, std::nullopt } }, 0, "paid", 0 },
        // 500 dinars and a dollar (1,310) against 1,130 rounded to 1,250: 1,810 paid, 500 back.
        { "a dollar tender carries the rate", paying(open.setAmount(500), kCash, kUsd, 100),
            { { kCash, kIqd, 500, 500, 0, std::nullopt, std::nullopt },
                { kCash, kUsd, 100, 100, 500, kIqd, kDinarsPerDollar } },
            -180, "paid", 0 },
        { "change handed out in dollars", dinars(1130, 0).setAmount(14230).withChangeCurrency(kUsd),
            { { kCash, kIqd, 14230, 14230, 1000, kUsd, std::nullopt } }, 0, "paid", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SaleDraft draft = draftOf(*cart, c.session);
        EXPECT_EQ(rowsOf(draft), c.rows);
        EXPECT_EQ(draft.roundingMinor, c.rounding);
        EXPECT_EQ(draft.paymentStatusKey, QString::fromLatin1(c.status));
        EXPECT_EQ(draft.debtMinor, c.debt);
        EXPECT_EQ(draft.id, c.session.id());
        EXPECT_EQ(draft.totalMinor, 1130);
    }
}

TEST_F(SaleDraftTest, TheOrderCarriesTheSessionsCurrenciesAndTheCallersIds)
{
    const auto cart = cartOf({ productLine("l1", "p1", 1130, 1000) });
    const SaleDraft withRate = draftOf(*cart, dinars(1130, 0));
    EXPECT_EQ(withRate.currencyCode, kIqd);
    EXPECT_EQ(withRate.secondaryCurrencyCode, kUsd);
    EXPECT_EQ(withRate.secondaryTotalMinor, 86) << "1,130 dinars are 86 cents";
    EXPECT_EQ(withRate.rateMicros, kDinarsPerDollar);
    EXPECT_EQ(withRate.cashierId, QStringLiteral("c1"));
    EXPECT_EQ(withRate.shiftId, QStringLiteral("shift1"));
    EXPECT_EQ(withRate.terminalId, QStringLiteral("term1"));
    EXPECT_EQ(withRate.deviceId, QStringLiteral("dev1"));
    EXPECT_EQ(withRate.channelKey, QStringLiteral("pos-mobile"));

    // A second currency is named but has no rate, so nothing can be converted: its code, its total
    // and the rate are all left out of the order.
    const SaleDraft withoutRate
        = draftOf(*cart, PaymentSession::open(clock, Mode::up, 0, kIqd, std::nullopt, kUsd, 1130));
    EXPECT_EQ(withoutRate.secondaryCurrencyCode, std::nullopt);
    EXPECT_EQ(withoutRate.secondaryTotalMinor, std::nullopt);
    EXPECT_EQ(withoutRate.rateMicros, std::nullopt);
    // Channel and device are not passed here, so the default channel, the desktop, applies.
    EXPECT_EQ(
        buildSaleDraft(*cart, QStringLiteral("c1"), dinars(1130, 0), std::nullopt, PosTax {}, std::nullopt).channelKey,
        QStringLiteral("pos-desktop"));
}

TEST_F(SaleDraftTest, LinesKeepTheirOwnDiscountWithinTheGrossAndTheirOwnTax)
{
    PosCartLine offer = productLine("l1", "p1", 1000, 2000);
    offer.discountMinor = 300;
    offer.promotionId = QStringLiteral("promo1");
    // Times two units this gives the promotion's 300 on the line. It is recorded beside the
    // discount and not taken off again: the subtotal is 2,000 - 300 = 1,700.
    offer.promoUnitMinor = 150;
    offer.packQty = 6;
    offer.packNameKey = QStringLiteral("box");
    PosCartLine overDiscounted = productLine("l2", "p2", 500, 1000);
    // Above the gross of 500, so it is cut to 500 and the subtotal ends at 0 instead of below it.
    overDiscounted.discountMinor = 900;
    PosCartLine taxFree = productLine("l3", "p2", 800, 1500);
    // A rate of 0 set on the line is a rate of its own and wins over the store's 1500. The line's
    // 1.5 units at 800 make 1,200 without tax.
    taxFree.taxBp = 0;
    const auto cart = cartOf({ offer, overDiscounted, taxFree });
    const PosTax tax { .enabled = true,
        .rateBp = 1500,
        .inclusive = false,
        .serviceFeeBp = 0,
        .serviceTaxBp = 0,
        .serviceFeeFixedMinor = 0 };
    // The tax comes on top of the prices: 1,700 + 0 + 1,200 and 255 of tax make 3,155. The session
    // below needs exactly this total.
    const int64_t total = cart->totals(&tax).totalMinor;
    const SaleDraft draft
        = buildSaleDraft(*cart, QStringLiteral("c1"), dinars(total, 0), std::nullopt, tax, std::nullopt);

    struct Case {
        const char* name;
        int64_t discount;
        int64_t subtotal;
        int64_t taxMinor;
        int64_t taxBp;
        int64_t promo;
    };
    // Rates are in basis points, so 1500 of 1,700 is 255. The line cut to 0 still records the rate
    // 1500 although its tax is 0.
    const Case cases[] = {
        { "an offer line with a discount", 300, 1700, 255, 1500, 300 },
        { "a discount above the gross is cut to it", 500, 0, 0, 1500, 0 },
        { "a line of its own rate 0", 0, 1200, 0, 0, 0 },
    };
    ASSERT_EQ(draft.lines.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const SaleLineDraft& line = draft.lines[i];
        // The draft keeps the order of the cart's lines, so the same index fits both.
        EXPECT_EQ(line.id, cart->lines[i].id);
        EXPECT_EQ(line.productId, cart->lines[i].productId);
        EXPECT_EQ(line.productNameI18n, cart->lines[i].nameI18n);
        EXPECT_EQ(line.discountMinor, c.discount);
        EXPECT_EQ(line.subtotalMinor, c.subtotal);
        EXPECT_EQ(line.taxMinor, c.taxMinor);
        EXPECT_EQ(line.taxBp, c.taxBp);
        EXPECT_EQ(line.promoDiscountMinor, c.promo);
    }
    EXPECT_EQ(draft.lines[0].packQty, 6);
    EXPECT_EQ(draft.lines[0].packNameKey, QStringLiteral("box"));
    EXPECT_EQ(draft.lines[0].promotionId, QStringLiteral("promo1"));
    // The cost of one unit, half the price as productLine sets it; the quantity of two does not
    // double it.
    EXPECT_EQ(draft.lines[0].costMinor, 500);
    EXPECT_EQ(draft.taxMinor, 255);
    EXPECT_EQ(draft.taxBp, 0) << "two rates give no single rate";
}

TEST_F(SaleDraftTest, CouponAndApprovalAreStoredOnlyWithTheDiscountTheyStandFor)
{
    const auto plain = cartOf({ productLine("l1", "p1", 1130, 1000) });
    // Changes a copy, so plain stays without a coupon for the other cases. The coupon takes 10
    // percent and lists p9, which is not in the cart.
    const auto withCoupon = [&](const PosCartPtr& cart, const char* target) {
        PosCart next = *cart;
        next.coupon = PosCoupon { .codeId = QStringLiteral("code1"),
            .code = QStringLiteral("SAVE10"),
            .promotionId = QStringLiteral("promo1"),
            .targetKey = QString::fromLatin1(target),
            .percentBp = 1000,
            .amountMinor = std::nullopt,
            .minTotalMinor = std::nullopt,
            .productIds = { QStringLiteral("p9") } };
        return makeCart(std::move(next));
    };
    struct Case {
        const char* name;
        PosCartPtr cart;
        std::optional<QString> codeId;
        std::optional<QString> code;
        int64_t codeDiscount;
        std::optional<QString> approver;
    };
    // With the target items the list does not cover p1, so nothing is taken off and neither the
    // coupon's id nor its code is stored. With the target invoice the list plays no part: 10
    // percent of 1,130 is 113. In the last case the cart discount is 0, so its approver is dropped
    // although the coupon still takes 113 off.
    const Case cases[] = {
        { "a coupon for products not in the cart", withCoupon(plain, "items"), std::nullopt, std::nullopt, 0,
            std::nullopt },
        { "a coupon on the whole bill", withCoupon(plain, "invoice"), QStringLiteral("code1"), QStringLiteral("SAVE10"),
            113, std::nullopt },
        { "an approved cart discount", withCartDiscountBp(plain, 1000, QStringLiteral("m1")), std::nullopt,
            std::nullopt, 0, QStringLiteral("m1") },
        { "an approval with only a coupon discount left",
            withCartDiscountBp(withCoupon(plain, "invoice"), 0, QStringLiteral("m1")), QStringLiteral("code1"),
            QStringLiteral("SAVE10"), 113, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Opened for the total after discounts, 1,017 wherever 113 comes off; opened for 1,130 the
        // session would be refused.
        const SaleDraft draft = draftOf(*c.cart, dinars(c.cart->totals().totalMinor, 0));
        EXPECT_EQ(draft.promotionCodeId, c.codeId);
        EXPECT_EQ(draft.couponCode, c.code);
        EXPECT_EQ(draft.codeDiscountMinor, c.codeDiscount);
        EXPECT_EQ(draft.discountApprovedByUserId, c.approver);
    }
}

TEST_F(SaleDraftTest, ARequestHandsTheSheetWhatTheDraftNeeds)
{
    PaymentRequest request;
    request.setup.currency = kIqd;
    request.setup.terminalId = QStringLiteral("term1");
    request.setup.deviceId = QStringLiteral("dev1");
    request.cart = cartOf({ productLine("l1", "p1", 1130, 1000) });
    request.user = app_state::SessionUser {
        .userId = QStringLiteral("c1"), .name = QStringLiteral("Ali"), .role = QStringLiteral("CASHIER")
    };
    request.channel = PosChannel::mobile;
    // Nothing above sets these three, so the checks pin the defaults of a request: cash, not
    // exact, no table.
    EXPECT_EQ(request.method, kCash);
    EXPECT_FALSE(request.exact);
    EXPECT_FALSE(request.table);

    const PaymentSession session = dinars(request.cart->totals().totalMinor, 0);
    // Cashier, shift, tax, terminal, channel and device all come from the request; only the
    // payment itself is the session's.
    const SaleDraft draft = buildSaleDraft(*request.cart, request.user.userId, session, request.shiftId,
        request.setup.tax(), request.setup.terminalId, request.channel, request.setup.deviceId);
    EXPECT_EQ(draft.cashierId, QStringLiteral("c1"));
    EXPECT_EQ(draft.terminalId, QStringLiteral("term1"));
    EXPECT_EQ(draft.deviceId, QStringLiteral("dev1"));
    EXPECT_EQ(draft.channelKey, QStringLiteral("pos-mobile"));
}

TEST_F(SaleDraftTest, ASessionForAnotherTotalIsRefused)
{
    const auto cart = cartOf({ productLine("l1", "p1", 1130, 1000) });
    // A session for 1,000 does not belong to a cart of 1,130, so no draft is built and nothing
    // could be booked with the wrong amount.
    EXPECT_THROW(draftOf(*cart, dinars(1000, 0)), StateError);
}

} // namespace
} // namespace sale_draft_test
} // namespace tarlex::pos
