/*
 * Builds receipts from order data and compares the finished document with values worked out by
 * hand. One test follows a whole sale from the cart totals through the settlement into
 * buildReceipt; the others start from baseInput and change the few fields their rule depends on.
 * Amounts are integers in the smallest unit of their currency, and the minorDigitsOf callback
 * tells the builder how many decimals each currency has. Several tests reuse one input for
 * successive builds, so a field set for an earlier check stays set until it is changed or reset.
 */
#include "core/receipt/model.h"

#include "core/sale/cart.h"
#include "core/sale/payment.h"

#include <gtest/gtest.h>

namespace tarlex {
namespace receipt_model_test {
namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// IQD amounts are whole dinars and the other currencies count in cents, so 2000 is 20 dollars but
// 2,000 dinars.
int digitsOf(const QString& code)
{
    return code == QLatin1String("IQD") ? 0 : 2;
}

// Rates are stored in millionths, which lets the conversion work on integers.
constexpr int64_t kUsdRate = 1'310'000'000; // 1 USD = 1,310 IQD

// Sets just the fields that most tests need. Tax, discount, pack and unit stay at their defaults,
// so a test adds the one it is about.
ReceiptItemInput item(const char* name, double qty, int64_t price, int64_t subtotal, int64_t sortOrder = 0)
{
    ReceiptItemInput i;
    i.nameI18n = { { s("en"), s(name) } };
    i.quantity = qty;
    i.unitPriceMinor = price;
    i.subtotalMinor = subtotal;
    i.sortOrder = sortOrder;
    return i;
}

// Gives a valid paid order in dinars with no items, payments or tax.
BuildReceiptInput baseInput()
{
    BuildReceiptInput in;
    in.locale = s("en");
    in.store.name = s("Corner Shop");
    in.store.timezone = s("Asia/Baghdad");
    in.order.invoiceNumber = s("A-1");
    in.order.createdAtIso = s("2026-03-01T09:30:00.000Z");
    in.order.currencyCode = s("IQD");
    in.order.paymentStatusKey = s("paid");
    // The builder calls this to scale between currencies, so an input put together by hand has to
    // set it too.
    in.minorDigitsOf = digitsOf;
    return in;
}

// A sale rung up at the till: totals from the cart rules, tenders settled in two currencies.
TEST(ReceiptModel, RealisticSaleFieldByField)
{
    // The lines come to 25,000, 3,250 and, after the 250 discount, 5,000, together 33,250. Rice
    // carries an explicit tax rate of 0, while the other two leave the rate open and take the 15 %
    // from the settings.
    const std::vector<CartLine> cart = {
        { s("l1"), s("rice"), {}, 12500, 2, 0, 0, 0, 1 },
        { s("l2"), s("tea"), {}, 3250, 1, 0, 0, std::nullopt, 1 },
        { s("l3"), s("soap"), {}, 1750, 3, 250, 0, std::nullopt, 1 },
    };
    CartSettings settings;
    settings.taxBp = 1500;
    // The coupon takes 10 % of the whole invoice: 3,325 of 33,250.
    settings.coupon = CouponApply { s("invoice"), 1000, std::nullopt, std::nullopt, std::nullopt };
    const CartTotals totals = computeTotals(cart, settings);
    // 33,250 minus 3,325 plus 1,114 tax. ASSERT stops here if the cart rules give another total,
    // since the receipt values below are built on this one.
    ASSERT_EQ(totals.totalMinor, 31039);

    PaymentContext context;
    context.currencyCode = s("IQD");
    context.secondaryCode = s("USD");
    context.rateMicros = kUsdRate;
    context.cashStep = 250;
    const std::vector<Tender> tenders = { { s("cash"), s("USD"), 2000 }, { s("cash"), s("IQD"), 10000 } };
    // 20 dollars are worth 26,200 dinars, so 36,200 are handed over and 5,161 would be due back.
    // With a cash step of 250 the change is 5,000, and the remaining 161 becomes the rounding.
    const Settlement settlement = settle(totals.totalMinor, tenders, context);
    ASSERT_TRUE(settlement.bookable());

    BuildReceiptInput in;
    in.locale = s("ar");
    in.store = ReceiptStoreInput { s("Corner Shop"), s("+9647501234567"), s("Erbil, 100m St."), s(" IQ-123 "),
        s("Asia/Baghdad"), 80, LocalizedText { { s("ar"), s(" متجر الزاوية ") }, { s("en"), s("Corner Shop") } },
        LocalizedText { { s("ar"), s("شكراً لزيارتكم\n\n  نراكم قريباً  ") } } };
    ReceiptOrderInput& o = in.order;
    o.invoiceNumber = s("A-0042");
    o.createdAtIso = s("2026-03-01T09:30:00.000Z");
    o.currencyCode = s("IQD");
    o.subtotalMinor = totals.subtotalMinor;
    o.discountMinor = totals.discountMinor;
    o.taxMinor = totals.taxMinor;
    o.taxBp = 1500;
    o.totalMinor = totals.totalMinor;
    o.roundingMinor = settlement.plan.roundingMinor;
    o.secondaryCurrencyCode = s("USD");
    // 31,039 / 1,310 is 23.694, so 2369 cents.
    o.secondaryTotalMinor = 2369;
    o.rateMicros = kUsdRate;
    o.receiptNotes = s("   ");
    o.paymentStatusKey = settlement.paymentStatus;
    // Fixes the number on the order at the time of sale. The spaces around it in the store data
    // are trimmed off.
    o.vatNumber = frozenVatNumber(totals.taxMinor > 0, in.store.vatNumber);
    o.fulfillment = Fulfillment { FulfillmentType::pickup, s("Rawa"), std::nullopt, std::nullopt }.toJson();
    o.couponCode = s("SPRING10");
    o.codeDiscountMinor = totals.codeDiscountMinor;

    const char* names[] = { "Rice 5 kg", "Tea", "Soap" };
    for (size_t i = 0; i < cart.size(); ++i) {
        ReceiptItemInput it
            = item(names[i], cart[i].quantity, cart[i].unitPriceMinor, lineSubtotal(cart[i]), static_cast<int64_t>(i));
        // The line subtotal already has this discount taken off. It is passed along so that the
        // receipt can show it.
        it.discountMinor = cart[i].discountMinor;
        it.taxBp = totals.lines[i].taxBp;
        it.taxMinor = totals.lines[i].taxMinor;
        in.items.push_back(it);
    }
    // The change is booked on the dinar payment, although the dollars were handed over as well.
    in.payments = { { s("cash"), s("USD"), 2000, 2000, 0, std::nullopt, kUsdRate },
        { s("cash"), s("IQD"), 10000, 10000, settlement.plan.changeMinor, s("IQD"), std::nullopt } };
    in.minorDigitsOf = digitsOf;
    in.cashier = ReceiptCashierInput { s("Aram") };
    in.terminalName = s("Till 1");
    in.customer = ReceiptCustomer { s("Rawa Ali") };

    const ReceiptDoc doc = buildReceipt(in);
    EXPECT_EQ(doc.locale, s("ar"));
    // The main name is the trimmed header in the receipt's language, and the English header
    // becomes the Latin name.
    EXPECT_EQ(doc.store,
        (ReceiptStore { s("متجر الزاوية"), s("Corner Shop"), s("+9647501234567"), s("Erbil, 100m St."), s("IQ-123") }));
    EXPECT_EQ(doc.meta,
        (ReceiptMeta { s("A-0042"), false, s("2026-03-01T09:30:00.000Z"), s("Asia/Baghdad"), s("Aram"), s("Till 1"),
            false, std::nullopt, std::nullopt }));
    // Guards the indexing below against a missing line.
    ASSERT_EQ(doc.lines.size(), 3u);
    EXPECT_EQ(doc.lines[0],
        (ReceiptLineItem {
            { { s("en"), s("Rice 5 kg") } }, 2, 12500, 25000, 0, 0, std::nullopt, std::nullopt, std::nullopt }));
    EXPECT_EQ(doc.lines[2].subtotalMinor, 5000);
    EXPECT_EQ(doc.lines[2].discountMinor, 250);
    EXPECT_EQ(doc.layout, ReceiptItemsLayout::columns);

    EXPECT_EQ(doc.totals.currencyCode, s("IQD"));
    // Before any discount: 25,000, 3,250 and 5,250 for three soaps at 1,750. Taking off 250 and
    // the coupon's 3,325 and adding 1,114 tax gives the total.
    EXPECT_EQ(doc.totals.subtotalMinor, 33500);
    EXPECT_EQ(doc.totals.discountMinor, 250); // the coupon part is shown on its own
    EXPECT_EQ(doc.totals.totalMinor, 31039);
    EXPECT_EQ(doc.totals.coupon, (ReceiptCoupon { s("SPRING10"), 3325 }));
    EXPECT_EQ(doc.totals.secondary, (ReceiptSecondaryTotal { s("USD"), 2369, kUsdRate }));
    EXPECT_FALSE(doc.totals.service);
    // The second number is the amount after rounding: 31,039 plus 161.
    EXPECT_EQ(doc.totals.rounding, (ReceiptRounding { 161, 31200 }));

    ASSERT_TRUE(doc.tax);
    EXPECT_FALSE(doc.tax->inclusive);
    // The coupon is spread over the lines, taking 10 % off each. Rice keeps 22,500 at 0 %; tea and
    // soap keep 2,925 and 4,500, together 7,425 at 15 %. Their taxes are rounded per line, 439 and
    // 675, which makes 1,114.
    EXPECT_EQ(doc.tax->rates, (std::vector<ReceiptTaxRate> { { 0, 22500, 0 }, { 1500, 7425, 1114 } }));

    EXPECT_EQ(doc.payments,
        (std::vector<ReceiptPaymentLine> { { s("cash"), s("USD"), 2000 }, { s("cash"), s("IQD"), 10000 } }));
    EXPECT_EQ(doc.change, (ReceiptChange { s("IQD"), 5000 }));
    EXPECT_FALSE(doc.due);
    EXPECT_EQ(doc.customer, ReceiptCustomer { s("Rawa Ali") });
    EXPECT_EQ(doc.fulfillment, (Fulfillment { FulfillmentType::pickup, s("Rawa"), std::nullopt, std::nullopt }));
    // The footer text is split at line breaks, and its parts are trimmed and dropped if blank. The
    // order note of three spaces therefore adds no line.
    EXPECT_EQ(doc.footerLines, (std::vector<QString> { s("شكراً لزيارتكم"), s("نراكم قريباً") }));
}

TEST(ReceiptModel, CouponPart)
{
    struct Case {
        const char* name;
        int64_t discount;
        std::optional<int64_t> code;
        std::optional<int64_t> coupon;
        int64_t shownDiscount;
    };
    // The coupon amount is the smaller of the code's part and the discount, and the shown discount
    // is what remains: 800 with a code part of 200 shows 600. Unless both are above zero there is
    // no coupon and the discount stays as it was.
    const Case cases[] = {
        { "the whole discount is the code's", 500, 500, 500, 0 },
        { "the code's part is capped at the discount", 300, 500, 300, 0 },
        { "negative discount: no coupon", -100, 500, std::nullopt, -100 },
        { "zero code part: no coupon", 800, 0, std::nullopt, 800 },
        { "no code part", 800, std::nullopt, std::nullopt, 800 },
        { "code part beside a manual discount", 800, 200, 200, 600 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BuildReceiptInput in = baseInput();
        in.order.discountMinor = c.discount;
        in.order.codeDiscountMinor = c.code;
        const ReceiptDoc doc = buildReceipt(in);
        EXPECT_EQ(doc.totals.discountMinor, c.shownDiscount);
        if (c.coupon)
            EXPECT_EQ(doc.totals.coupon, (ReceiptCoupon { s(""), *c.coupon }));
        else
            EXPECT_FALSE(doc.totals.coupon);
    }
}

TEST(ReceiptModel, AmountDueAndChange)
{
    BuildReceiptInput in = baseInput();
    in.order.secondaryCurrencyCode = s("USD");
    in.order.paymentStatusKey = s("partial");
    // Only debt payments count towards the amount due, so the cash of 9,999 is left out.
    in.payments = { { s("debt"), s("USD"), 1001, 0, 0, std::nullopt, kUsdRate },
        { s("debt"), s("EUR"), 1005, 0, 0, std::nullopt, 70000 },
        { s("debt"), s("EUR"), 999, 0, 0, std::nullopt, std::nullopt },
        { s("debt"), s("IQD"), 7, 0, 0, std::nullopt, std::nullopt },
        { s("cash"), s("IQD"), 9999, 0, 0, std::nullopt, std::nullopt } };
    // $10.01 -> 13,113.1 IQD; 10.05 EUR at 0.07 -> 143.57 IQD (a third currency divides by
    // the rate; dividing the cents away first would give 143); without a rate it counts 0.
    EXPECT_EQ(buildReceipt(in).due, (ReceiptDue { s("IQD"), 13113 + 144 + 7 }));
    in.order.paymentStatusKey = s("paid");
    // The same debt payments are still in the input; the paid status alone removes the amount due.
    EXPECT_FALSE(buildReceipt(in).due);
    in.order.paymentStatusKey = s("debt");
    in.payments = { { s("debt"), s("EUR"), 999, 0, 0, std::nullopt, std::nullopt } };
    // The status says debt, but without a rate the euros count 0, and an amount due of 0 isn't
    // shown.
    EXPECT_FALSE(buildReceipt(in).due);

    in.payments = { { s("cash"), s("USD"), 2000, 2000, 0, std::nullopt, kUsdRate },
        { s("cash"), s("USD"), 2000, 2500, 500, std::nullopt, kUsdRate },
        { s("cash"), s("IQD"), 5000, 6000, 1000, s("IQD"), std::nullopt } };
    // The first payment with change above zero supplies the line, so the later 1,000 dinars don't
    // appear. It names no change currency, so the payment's own applies.
    EXPECT_EQ(buildReceipt(in).change, (ReceiptChange { s("USD"), 500 }));
    EXPECT_EQ(toString(ReceiptDue { s("IQD"), 5000 }), s("ReceiptDue(IQD, 5000)"));
}

TEST(ReceiptModel, ToOrderCurrency)
{
    struct Case {
        int64_t amount;
        const char* currency;
        const char* order;
        std::optional<int64_t> rate;
        const char* secondary;
        int64_t expected;
    };
    // The rate is read in two ways. From the secondary currency it is the value of one unit in the
    // order currency, so the amount is multiplied; from a third currency it is that currency's
    // units per unit of the order's, so the amount is divided. Equal currencies need no rate,
    // while a missing or zero rate otherwise gives 0. Rounding happens once, at the end.
    const Case cases[] = {
        { 1234, "IQD", "IQD", std::nullopt, "USD", 1234 }, { 1000, "USD", "IQD", std::nullopt, "USD", 0 },
        { 1000, "USD", "IQD", 0, "USD", 0 },
        { 1001, "USD", "IQD", kUsdRate, "USD", 13113 }, // 13,113.1: dividing first would give 13,100
        { 50, "USD", "IQD", kUsdRate, "USD", 655 }, // $0.50: dividing first would give 0
        { 1000, "IQD", "USD", 763, "IQD", 76 }, // 1,000 IQD × 0.000763 = 76.3 cents
        { 1000, "IQD", "USD", 745, "IQD", 75 }, // 74.5 cents: half up
        { 5, "IQD", "USD", 400, "IQD", 0 }, // 0.2 cents
        { 1005, "EUR", "IQD", 70000, "USD", 144 }, // third currency: 10.05 / 0.07 = 143.57
        { 1005, "EUR", "IQD", 7'000'000, "USD", 1 }, // 10.05 / 7 = 1.44 -> 1
        { 100, "EUR", "USD", 1'100'000, "IQD", 91 }, // 100 / 1.1 = 90.9
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.amount << " " << c.currency << " into " << c.order << " at "
                                        << (c.rate ? std::to_string(*c.rate) : std::string("no rate")));
        EXPECT_EQ(toOrderCurrency(c.amount, s(c.currency), digitsOf, s(c.order), c.rate, s(c.secondary)), c.expected);
    }
}

// Lines follow sortOrder, and equal values keep their input order: B stays before C, and D, E and
// F stay as entered.
TEST(ReceiptModel, LinesOrderPackAndUnit)
{
    BuildReceiptInput in = baseInput();
    ReceiptItemInput a = item("A", 1, 100, 100, 2);
    ReceiptItemInput b = item("B", 1, 100, 100, 1);
    ReceiptItemInput c = item("C", 1, 100, 100, 1);
    // A pack quantity without a name falls back to carton, and a pack hides the unit, so the kg
    // set here isn't shown.
    b.packQty = 6;
    b.unitKey = s("kg");
    c.packQty = 12;
    c.packNameKey = s("box");
    // A negative promotion discount comes out as 0.
    c.promoDiscountMinor = -5;
    ReceiptItemInput d = item("D", 1.5, 100, 150, 3);
    d.unitKey = s("kg");
    d.unitName = s("Kilo");
    ReceiptItemInput e = item("E", 1, 100, 100, 3);
    // Pieces are taken for granted, so this unit isn't shown.
    e.unitKey = s("piece");
    ReceiptItemInput f = item("F", 1, 100, 100, 3);
    f.unitKey = s("");
    // A pack of one is no pack.
    f.packQty = 1;
    in.items = { a, b, c, d, e, f };
    const ReceiptDoc doc = buildReceipt(in);
    std::vector<QString> order;
    for (const ReceiptLineItem& line : doc.lines)
        order.push_back(line.nameI18n[0].second);
    EXPECT_EQ(order, (std::vector<QString> { s("B"), s("C"), s("A"), s("D"), s("E"), s("F") }));
    EXPECT_EQ(doc.lines[0].pack, (Pack { 6, s("carton"), std::nullopt }));
    EXPECT_FALSE(doc.lines[0].unitKey);
    EXPECT_EQ(doc.lines[1].pack, (Pack { 12, s("box"), std::nullopt }));
    EXPECT_EQ(doc.lines[1].promoDiscountMinor, 0);
    EXPECT_FALSE(doc.lines[2].pack);
    EXPECT_EQ(doc.lines[3].unitKey, s("kg"));
    EXPECT_EQ(doc.lines[3].unitName, s("Kilo"));
    EXPECT_FALSE(doc.lines[4].unitKey);
    EXPECT_FALSE(doc.lines[5].unitKey);
    EXPECT_FALSE(doc.lines[5].pack);
}

TEST(ReceiptModel, Layout)
{
    EXPECT_EQ(numberCost(s("1")), 10);
    EXPECT_EQ(numberCost(s("1,234")), 45);
    EXPECT_EQ(numberCost(s("1,234,567")), 80);
    // A digit costs 10 and a separator or decimal point 5, so 1.5 makes 25; the minus and the
    // invisible direction mark together add 6.
    EXPECT_EQ(numberCost(s("\u200E-1.5")), 31);

    struct Case {
        int paper;
        double qty;
        int64_t price;
        int64_t total;
        ReceiptItemsLayout expected;
    };
    // The costs of quantity, price and line total are added to see whether three columns fit. On
    // wide paper 135 still fits and 195 doesn't. On 58 mm paper even the cheapest line, 10 + 10 +
    // 10, is stacked.
    const Case cases[] = {
        { 58, 1, 1, 1, ReceiptItemsLayout::stacked },
        { 80, 1, 1234, 1234567, ReceiptItemsLayout::columns }, // 10 + 45 + 80 = 135
        { 72, 1, 1234, 1234567, ReceiptItemsLayout::columns }, // any width but 58 counts as 80
        { 80, 12.5, 1234567, 1234567, ReceiptItemsLayout::stacked }, // 35 + 80 + 80 = 195
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.paper << " mm, " << c.qty << " × " << c.price << " = " << c.total);
        BuildReceiptInput in = baseInput();
        in.store.paperMm = c.paper;
        in.items = { item("X", c.qty, c.price, c.total) };
        EXPECT_EQ(buildReceipt(in).layout, c.expected);
    }
}

TEST(ReceiptModel, TaxBreakdown)
{
    // Untaxed lines beside taxed ones, and an untaxed service fee, go to the 0 % rate.
    BuildReceiptInput in = baseInput();
    ReceiptItemInput taxed = item("T", 1, 10000, 10000);
    taxed.taxBp = 1500;
    taxed.taxMinor = 1500;
    ReceiptItemInput free = item("F", 1, 4000, 4000);
    in.items = { taxed, free };
    in.order.subtotalMinor = 14000;
    in.order.serviceFeeBp = 1000;
    in.order.serviceFeeMinor = 1400;
    in.order.taxMinor = 1500;
    // 14,000 + 1,400 fee + 1,500 tax. The total contains the tax on top of the prices, and that is
    // how the receipt knows they are exclusive.
    in.order.totalMinor = 16900;
    in.store.vatNumber = s(" VAT-9 ");
    ReceiptDoc doc = buildReceipt(in);
    ASSERT_TRUE(doc.tax);
    EXPECT_FALSE(doc.tax->inclusive);
    // The 0 % row is the free line of 4,000 plus the fee of 1,400.
    EXPECT_EQ(doc.tax->rates, (std::vector<ReceiptTaxRate> { { 0, 5400, 0 }, { 1500, 10000, 1500 } }));
    EXPECT_EQ(doc.totals.service, (ReceiptService { 1000, 1400 }));
    EXPECT_EQ(doc.store.vatNumber, s("VAT-9"));
    in.order.vatNumber = s(""); // frozen as empty: hides the store's number
    EXPECT_FALSE(buildReceipt(in).store.vatNumber);

    // A taxed service fee joins its own rate; inclusive prices show the net without tax.
    in.order.vatNumber.reset();
    in.order.serviceTaxBp = 500;
    in.order.serviceTaxMinor = 67;
    in.order.taxMinor = 1567;
    in.order.totalMinor = 15400; // prices already contain the tax
    doc = buildReceipt(in);
    EXPECT_TRUE(doc.tax->inclusive);
    // The tax now comes out of the amounts: the fee of 1,400 leaves 1,333 net and the taxed line
    // of 10,000 leaves 8,500. Rows are sorted by rate.
    EXPECT_EQ(
        doc.tax->rates, (std::vector<ReceiptTaxRate> { { 0, 4000, 0 }, { 500, 1333, 67 }, { 1500, 8500, 1500 } }));
    EXPECT_EQ(toString(doc.tax->rates[1]), s("ReceiptTaxRate(500 bp: 1333 → 67)"));

    // The order discount is spread over the lines by their totals.
    in = baseInput();
    in.items = { taxed, free };
    in.order.subtotalMinor = 14000;
    in.order.discountMinor = 1400;
    in.order.taxMinor = 1350;
    in.order.totalMinor = 13950;
    // A discount of 1,400 on 14,000 takes 10 % off both lines, leaving 3,600 and 9,000. The tax
    // column adds up the items' own tax, so it shows 1,500 and not the order's 1,350.
    EXPECT_EQ(buildReceipt(in).tax->rates, (std::vector<ReceiptTaxRate> { { 0, 3600, 0 }, { 1500, 9000, 1500 } }));

    // Single-rate mode: no item rate, but the order carries tax.
    in = baseInput();
    in.items = { item("X", 1, 10000, 10000) };
    in.order.subtotalMinor = 10000;
    in.order.discountMinor = 1000;
    in.order.taxBp = 1000;
    in.order.taxMinor = 900;
    in.order.totalMinor = 9900;
    // The one row comes from the order: 10,000 minus the 1,000 discount, with the order's rate and
    // tax.
    EXPECT_EQ(buildReceipt(in).tax, (ReceiptTax { false, { { 1000, 9000, 900 } } }));
    // Now equal to the discounted subtotal, so the 900 tax must be inside it and the net falls to
    // 8,100. The negative rate is shown as 0.
    in.order.totalMinor = 9000;
    in.order.taxBp = -5;
    EXPECT_EQ(buildReceipt(in).tax, (ReceiptTax { true, { { 0, 8100, 900 } } }));

    // No tax at all: no section and no VAT number, even when the store has one.
    in.order.taxMinor = 0;
    in.store.vatNumber = s("VAT-9");
    doc = buildReceipt(in);
    EXPECT_FALSE(doc.tax);
    EXPECT_FALSE(doc.store.vatNumber);
}

TEST(ReceiptModel, StoreBlockFooterAndSecondary)
{
    BuildReceiptInput in = baseInput();
    in.locale = s("ar");
    // Blank headers count as missing. The main name falls back to the store's name, and the Latin
    // name passes over the blank English text to the German one.
    in.store.headerI18n = LocalizedText { { s("ar"), s("   ") }, { s("en"), s("  ") }, { s("de"), s(" Eckladen ") } };
    in.store.footerI18n = LocalizedText { { s("en"), s("  Thanks \n\n  See you  ") } };
    in.order.receiptNotes = s(" Gift ");
    ReceiptDoc doc = buildReceipt(in);
    EXPECT_EQ(doc.store.name, s("Corner Shop"));
    EXPECT_EQ(doc.store.latinName, s("Eckladen"));
    // There is no Arabic footer, so the English one is used; the order note comes last.
    EXPECT_EQ(doc.footerLines, (std::vector<QString> { s("Thanks"), s("See you"), s("Gift") }));
    // An Arabic entry that exists but is empty counts as a choice of no footer, so the English
    // text doesn't step in.
    in.store.footerI18n = LocalizedText { { s("ar"), s("") }, { s("en"), s("Thanks") } };
    EXPECT_EQ(buildReceipt(in).footerLines, (std::vector<QString> { s("Gift") }));

    // Second-currency total: needs a foreign item or a payment in that currency.
    in.order.secondaryCurrencyCode = s("USD");
    in.order.secondaryTotalMinor = 763;
    in.order.rateMicros = kUsdRate;
    in.items = { item("X", 1, 1000, 1000) };
    EXPECT_FALSE(buildReceipt(in).totals.secondary);
    // Naming the order's own currency doesn't make the item foreign.
    in.items[0].priceCurrency = s("IQD");
    EXPECT_FALSE(buildReceipt(in).totals.secondary);
    in.items[0].priceCurrency = s("USD");
    EXPECT_EQ(buildReceipt(in).totals.secondary, (ReceiptSecondaryTotal { s("USD"), 763, kUsdRate }));
    // Takes the foreign price away again, so that the dollar payment below is the sole reason for
    // showing the total. The rate is gone as well and is reported as 0.
    in.items[0].priceCurrency.reset();
    in.order.rateMicros.reset();
    in.payments = { { s("card"), s("USD"), 763, 763, 0, std::nullopt, std::nullopt } };
    EXPECT_EQ(buildReceipt(in).totals.secondary, (ReceiptSecondaryTotal { s("USD"), 763, 0 }));
    // The dollar payment is still there, but the amount isn't recalculated from it, so nothing is
    // shown.
    in.order.secondaryTotalMinor.reset();
    EXPECT_FALSE(buildReceipt(in).totals.secondary);
    EXPECT_EQ(toString(ReceiptSecondaryTotal { s("USD"), 763, 5 }), s("ReceiptSecondaryTotal(USD, 763, 5)"));
    // Equal values must hash alike, or Qt's hash containers would fail to find them.
    EXPECT_EQ(qHash(ReceiptSecondaryTotal { s("USD"), 763, 5 }), qHash(ReceiptSecondaryTotal { s("USD"), 763, 5 }));

    // Meta passes through; an empty cashier name stays an empty text, a missing one absent.
    in.cashier = ReceiptCashierInput { s("") };
    in.copy = true;
    in.order.voidedAtIso = s("2026-03-02T10:00:00.000Z");
    in.order.voidReason = s("merged");
    // The type has a capital letter, which makes the value unreadable as a fulfillment.
    in.order.fulfillment = nlohmann::ordered_json { { "type", "Pickup" } };
    doc = buildReceipt(in);
    EXPECT_EQ(doc.meta.cashierName, s(""));
    EXPECT_TRUE(doc.meta.copy);
    EXPECT_EQ(doc.meta.voidReason, s("merged"));
    EXPECT_FALSE(doc.fulfillment); // a damaged value reads as a plain sale
    in.cashier.reset();
    EXPECT_FALSE(buildReceipt(in).meta.cashierName);
}

TEST(ReceiptModel, FrozenVatNumber)
{
    // Without tax nothing is frozen. With tax but no number an empty text is frozen, not an absent
    // value, so that a number the store gets later doesn't appear on this old receipt.
    EXPECT_EQ(frozenVatNumber(false, s("VAT-1")), std::nullopt);
    // Trimming also removes the no-break space and the byte order mark.
    EXPECT_EQ(frozenVatNumber(true, s("\u00A0VAT-1 \uFEFF")), s("VAT-1"));
    EXPECT_EQ(frozenVatNumber(true, std::nullopt), s(""));
}

} // namespace
} // namespace receipt_model_test
} // namespace tarlex
