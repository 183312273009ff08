/*
 * Checks how the till's situation is turned into the state the display shows, without a window, a
 * database or a container. The tests fill a `DisplayInputs` by hand with small carts and setups,
 * call `deriveDisplayState` once per case and compare the phase, lines, rows and total that come
 * back. Amounts are in minor units, quantities in thousandths and rates in basis points.
 */
#include "features/customer_display/state/customer_display_state.h"
#include "features/pos/state/pos_cart_ops.h"
#include "features/pos/state/pos_setup.h"

#include "support/plain_text.h"

#include <gtest/gtest.h>

namespace tarlex::customer_display {
namespace customer_display_state_test {
namespace {

using pos::PosCart;
using pos::PosCartLine;
using pos::PosCartPtr;
using pos::PosTax;

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// One id serves as line id and product id. The Arabic name is the same for each line whatever the
// English one is, so a test can tell which language was picked. With price 1500 and milli 2000 the
// line comes to 3000.
PosCartLine lineOf(const char* id, const char* name, int64_t price, int64_t milli)
{
    PosCartLine line;
    line.id = s(id);
    line.productId = s(id);
    line.nameI18n = { { s("en"), s(name) }, { s("ar"), s("شاي") } };
    line.unitPriceMinor = price;
    line.quantityMilli = milli;
    return line;
}

// The discount belongs to the cart as a whole; a discount on a single line is set on the line
// before it is passed in.
PosCartPtr cartOf(std::vector<PosCartLine> lines, int64_t discountMinor = 0)
{
    PosCart cart;
    cart.lines = std::move(lines);
    cart.cartDiscountMinor = discountMinor;
    return pos::makeCart(std::move(cart));
}

// Tax is 1000 basis points, 10 %, when enabled and 0 otherwise. The currency is USD so that it
// differs from the IQD expected when there is no setup.
pos::PosSetup setupOf(bool taxEnabled = false, bool inclusive = false)
{
    pos::PosSetup setup;
    setup.store.name = s("Nord Market");
    setup.store.taxEnabled = taxEnabled;
    setup.store.defaultTaxBp = taxEnabled ? 1000 : 0;
    setup.store.taxInclusive = inclusive;
    setup.currency = s("USD");
    return setup;
}

// Keeps only the kind and sign of each row, in order. Amounts are left out, and the labels are
// compared apart from these.
std::vector<std::pair<DisplayRowKind, QString>> rowsOf(const DisplayState& state)
{
    std::vector<std::pair<DisplayRowKind, QString>> rows;
    for (const DisplayRow& row : state.rows)
        rows.emplace_back(row.kind, row.sign);
    return rows;
}

// One table covers what decides the phase: mode, setup, sign-in, cart and payment. Where the phase
// is idle, the lines and the total have to be gone too, even with an item in the cart.
TEST(CustomerDisplayState, ThePhaseAndWhatIsShownFollowTheTill)
{
    const pos::PosSetup setup = setupOf();
    const PosCartPtr empty = cartOf({});
    const PosCartPtr one = cartOf({ lineOf("l1", "Tea", 1500, 2000) });
    // Differs from the live cart in both counts, two lines and 900 + 300 = 1200, so the payment
    // cases can't pass by showing the wrong cart.
    const PosCartPtr other = cartOf({ lineOf("l9", "Coffee", 900, 1000), lineOf("l8", "Cake", 300, 1000) });
    struct Case {
        const char* name;
        DisplayMode mode;
        bool withSetup;
        bool signedIn;
        PosCartPtr cart;
        std::optional<DisplayPayment> payment;
        DisplayPhase phase;
        size_t lines;
        int64_t total;
        bool logo;
    };
    const Case cases[] = {
        { "empty cart", DisplayMode::prices, true, true, empty, std::nullopt, DisplayPhase::idle, 0, 0, true },
        { "one item", DisplayMode::prices, true, true, one, std::nullopt, DisplayPhase::selling, 1, 3000, true },
        { "locked till", DisplayMode::prices, true, false, one, std::nullopt, DisplayPhase::idle, 0, 0, true },
        { "logo mode", DisplayMode::logo, true, true, one, std::nullopt, DisplayPhase::idle, 0, 0, true },
        { "off", DisplayMode::off, true, true, one, std::nullopt, DisplayPhase::idle, 0, 0, false },
        { "no setup", DisplayMode::prices, false, true, one, std::nullopt, DisplayPhase::idle, 0, 0, false },
        { "paying shows the captured cart", DisplayMode::prices, true, true, one,
            DisplayPayment { other, PosTax {}, false }, DisplayPhase::paying, 2, 1200, true },
        { "paid", DisplayMode::prices, true, true, empty, DisplayPayment { other, PosTax {}, true },
            DisplayPhase::thanks, 2, 1200, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayInputs in;
        in.mode = c.mode;
        in.language = s("en");
        // Null stands for a till whose setup is not there yet; the currency then falls back to IQD
        // and the store name is empty.
        in.setup = c.withSetup ? &setup : nullptr;
        // The logo is given in each case, so where it is missing from the result, with the display
        // off or without a setup, it was left out on purpose.
        in.logoFile = s("/data/tarlex/images/logo.png");
        in.appSupportDir = s("/data/tarlex");
        in.signedIn = c.signedIn;
        in.cart = c.cart;
        in.payment = c.payment;
        const DisplayState state = deriveDisplayState(in);
        EXPECT_EQ(state.mode, c.mode);
        EXPECT_EQ(state.phase, c.phase);
        EXPECT_EQ(state.lines.size(), c.lines);
        EXPECT_EQ(state.totalMinor, c.total);
        EXPECT_EQ(state.store.logoFile.has_value(), c.logo);
        EXPECT_EQ(state.currency, c.withSetup ? s("USD") : s("IQD"));
        EXPECT_EQ(state.store.name, c.withSetup ? s("Nord Market") : QString());
        EXPECT_EQ(state.locale, s("en"));
    }
}

TEST(CustomerDisplayState, LinesCarryTheirNamesQuantitiesAndTotals)
{
    const pos::PosSetup setup = setupOf();
    // Two cartons at 6000 make 12000. The pack size of 12 appears in the quantity text but does
    // not multiply the total, because the price is already per carton.
    PosCartLine pack = lineOf("p", "Water", 6000, 2000);
    pack.packQty = 12;
    pack.packNameKey = s("carton");
    PosCartLine single = lineOf("q", "Juice", 500, 1000);
    // A pack of one counts as no pack: the quantity is a plain "1" with no "(1)" after it.
    single.packQty = 1;
    PosCartLine discounted = lineOf("d", "Soap", 1000, 3000);
    // 3 × 1000 − 500 = 2500 as the line total, while the unit price shown stays 1000.
    discounted.discountMinor = 500;
    DisplayInputs in;
    in.mode = DisplayMode::prices;
    in.language = s("ar");
    in.setup = &setup;
    in.signedIn = true;
    in.cart = cartOf({ pack, single, discounted });
    const DisplayState state = deriveDisplayState(in);
    // Stops the test on a wrong count, as the checks below index the lines directly.
    ASSERT_EQ(state.lines.size(), 3u);
    EXPECT_EQ(state.lines[0].name, s("شاي")) << "the name in the display's language";
    EXPECT_TRUE(state.lines[0].qtyText.startsWith(s("2 "))) << state.lines[0].qtyText.toStdString();
    // The number in brackets is compared with the direction marks taken out, since such invisible
    // characters in an Arabic text would break a plain comparison of its end.
    EXPECT_TRUE(test::withoutIsolates(state.lines[0].qtyText).endsWith(s("(12)")))
        << state.lines[0].qtyText.toStdString();
    EXPECT_EQ(state.lines[0].totalMinor, 12000);
    EXPECT_EQ(state.lines[1].qtyText, s("1"));
    EXPECT_EQ(state.lines[2].unitPriceMinor, 1000);
    EXPECT_EQ(state.lines[2].totalMinor, 2500);
    EXPECT_EQ(state.lines[2].id, s("d"));
}

// Rows appear only when something stands between the items and the total. A plain cart has none; a
// discount, a tax on top or a fee brings the subtotal with it. Included tax stands alone and
// without a sign, as it adds nothing.
TEST(CustomerDisplayState, RowsExplainTheTotal)
{
    using K = DisplayRowKind;
    const PosCartPtr plain = cartOf({ lineOf("l1", "Tea", 1000, 2000) });
    const PosCartPtr discounted = cartOf({ lineOf("l1", "Tea", 1000, 2000) }, 500);
    // The fees are passed in with the payment and not with the cart or the setup.
    PosTax fixedFee;
    fixedFee.serviceFeeFixedMinor = 300;
    PosTax percentFee;
    // 1250 basis points are 12.5 %, which the label has to show; the fixed fee has no rate, so its
    // label is just "Service".
    percentFee.serviceFeeBp = 1250;
    struct Case {
        const char* name;
        pos::PosSetup setup;
        PosCartPtr cart;
        std::optional<DisplayPayment> payment;
        std::vector<std::pair<DisplayRowKind, QString>> rows;
        std::vector<QString> labels;
    };
    const Case cases[] = {
        { "no rows", setupOf(), plain, std::nullopt, {}, {} },
        { "discount and tax on top", setupOf(true, false), discounted, std::nullopt,
            { { K::subtotal, s("") }, { K::discount, s("-") }, { K::tax, s("+") } },
            { s("Subtotal"), s("Discount"), s("Tax") } },
        { "tax included", setupOf(true, true), plain, std::nullopt, { { K::tax, s("") } }, { s("incl. tax") } },
        { "a fixed service fee", setupOf(), plain, DisplayPayment { plain, fixedFee, false },
            { { K::subtotal, s("") }, { K::service, s("+") } }, { s("Subtotal"), s("Service") } },
        { "a percentage service fee", setupOf(), plain, DisplayPayment { plain, percentFee, false },
            { { K::subtotal, s("") }, { K::service, s("+") } }, { s("Subtotal"), s("Service 12.5 %") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayInputs in;
        in.mode = DisplayMode::prices;
        in.language = s("en");
        // Points into the case itself, which lives as long as the table does.
        in.setup = &c.setup;
        in.signedIn = true;
        in.cart = c.cart;
        in.payment = c.payment;
        const DisplayState state = deriveDisplayState(in);
        EXPECT_EQ(rowsOf(state), c.rows);
        std::vector<QString> labels;
        for (const DisplayRow& row : state.rows)
            labels.push_back(row.label);
        EXPECT_EQ(labels, c.labels);
    }

    // A table bill before payment shows neither its discount nor its service fee.
    PosCart table = *discounted;
    // Set on a copy, so the shared `discounted` cart stays as the cases above used it.
    table.tableId = s("t1");
    DisplayInputs in;
    in.mode = DisplayMode::prices;
    in.language = s("en");
    const pos::PosSetup setup = setupOf();
    in.setup = &setup;
    in.signedIn = true;
    in.cart = pos::makeCart(table);
    const DisplayState state = deriveDisplayState(in);
    EXPECT_TRUE(state.rows.empty());
    // 2 × 1000 = 2000, with the cart discount of 500 not taken off; were it applied, this would be
    // 1500.
    EXPECT_EQ(state.totalMinor, 2000);
}

} // namespace
} // namespace customer_display_state_test
} // namespace tarlex::customer_display
