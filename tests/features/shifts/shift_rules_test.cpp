/*
 * Checks the rules behind the shift screens without opening a window or a database: typing and
 * reading cash amounts, who may close or view a shift, how a variance and an open time are shown,
 * what a drawer should hold, and how currencies and names are looked up. The tests pass hand-built
 * rows to these functions and compare what comes back. Small builders fill in the fields a rule
 * needs and leave the rest at their defaults. Amounts are whole minor units, so 1200 in USD is
 * 12.00 and 1200 in IQD is 1,200 dinars.
 */
#include "app_state/session/app_session.h"
#include "data/repositories/shift_repository.h"
#include "features/shifts/state/cash_text.h"
#include "features/shifts/state/sales_env.h"
#include "features/shifts/state/shift_access.h"
#include "features/shifts/state/shift_figures.h"
#include "features/shifts/state/shift_labels.h"

#include <gtest/gtest.h>

namespace shift_rules_test {

namespace {

using namespace tarlex;
using namespace tarlex::shifts;

// Each case types one key after a text. The room for whole digits shrinks as decimals grow: nine
// with none, seven with two, six with three, so an amount holds at most nine digits in all.
TEST(CashText, KeysFollowTheCurrencysDigits)
{
    // An empty result means the key is refused and the caller keeps its text, which is different
    // from a key that is accepted but changes nothing, such as "0" after "0".
    struct Case {
        const char* text;
        const char* key;
        int decimals;
        std::optional<const char*> result;
    };
    const Case cases[] = {
        // IQD: no decimal point, "00" appends zeros, leading zeros go.
        { "", ".", 0, std::nullopt },
        { "12", ",", 0, std::nullopt },
        { "", "00", 0, "0" },
        { "", "0", 0, "0" },
        { "0", "0", 0, "0" },
        { "0", "5", 0, "5" },
        { "12345678", "9", 0, "123456789" },
        { "123456789", "0", 0, std::nullopt },
        // USD: one point, two decimals, seven whole digits.
        { "", ".", 2, "0." },
        { "0.", "5", 2, "0.5" },
        { "0.50", "1", 2, std::nullopt },
        { "12.", "0", 2, "12.0" },
        { "1.5", ".", 2, std::nullopt },
        { "12", ",", 2, "12." },
        { "123456", "7", 2, "1234567" },
        { "1234567", "8", 2, std::nullopt },
        // JOD: three decimals leave six whole digits.
        { "12345", "6", 3, "123456" },
        { "123456", "7", 3, std::nullopt },
        { "", "a", 2, std::nullopt },
        { "", "-", 2, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " + " + c.key);
        const std::optional<QString> got
            = appendCashKey(QString::fromLatin1(c.text), QString::fromLatin1(c.key), c.decimals);
        if (c.result)
            EXPECT_EQ(got, QString::fromLatin1(*c.result));
        else
            EXPECT_EQ(got, std::nullopt);
    }
}

// Backspace removes one character and leaves the rest as it is, so "0.5" goes through "0." to "0",
// and an empty text stays empty. Reading therefore has to accept a trailing point: "12." in USD is
// 1200, and "12.5" is filled up to 1250.
TEST(CashText, BackspaceAndReading)
{
    EXPECT_EQ(backspaceCash(QString()), QString());
    EXPECT_EQ(backspaceCash(QStringLiteral("0.")), QStringLiteral("0"));
    EXPECT_EQ(backspaceCash(QStringLiteral("12.")), QStringLiteral("12"));
    EXPECT_EQ(backspaceCash(QStringLiteral("0.5")), QStringLiteral("0."));
    EXPECT_EQ(cashTextToMinor(QString(), QStringLiteral("USD")), 0);
    EXPECT_EQ(cashTextToMinor(QStringLiteral("12.5"), QStringLiteral("USD")), 1250);
    EXPECT_EQ(cashTextToMinor(QStringLiteral("12."), QStringLiteral("USD")), 1200);
    EXPECT_EQ(cashTextToMinor(QStringLiteral("25000"), QStringLiteral("IQD")), 25000);
    EXPECT_EQ(cashTextToMinor(QStringLiteral("12.75"), QStringLiteral("XQQ")), 12);
    EXPECT_EQ(minorUnitsOf(QStringLiteral("XQQ")), 2);
    EXPECT_EQ(minorUnitsOf(QStringLiteral("IQD")), 0);
    EXPECT_EQ(minorUnitsOf(QStringLiteral("JOD")), 3);
}

// A null terminal stands for a shift opened without a till. The id is the same for each shift
// built here, so tests must tell shifts apart by user, till or status.
ShiftRow shiftOf(const char* user, std::optional<QString> terminal, const char* status = "open")
{
    ShiftRow row;
    row.id = QStringLiteral("sh");
    row.userId = QString::fromLatin1(user);
    row.terminalId = std::move(terminal);
    row.statusKey = QString::fromLatin1(status);
    return row;
}

// The pair holds the user's id and role. Without a pair the session is still ready but nobody is
// signed in.
app_state::AppSession sessionOf(std::optional<std::pair<const char*, const char*>> user)
{
    app_state::AppSession session;
    session.appMode = QStringLiteral("offline");
    session.storeId = QStringLiteral("s1");
    session.ready = true;
    if (user)
        session.user = app_state::SessionUser { QString::fromLatin1(user->first), QStringLiteral("n"),
            QString::fromLatin1(user->second) };
    return session;
}

// Several reasons can hold at once, and the order decides which one the user reads. A shift that
// is not open wins over the rest, and a different till wins over a different user: cashier c1 on
// till t1 looking at m1's shift on t2 is told about the till.
TEST(ShiftAccess, CloseBlockTakesTheFirstReasonThatApplies)
{
    const std::optional<QString> t1 = QStringLiteral("t1");
    // Here till is the one this device is set to, to be compared with the shift's own terminal.
    struct Case {
        const char* name;
        std::optional<std::pair<const char*, const char*>> user;
        ShiftRow shift;
        std::optional<QString> till;
        CloseBlock block;
    };
    // Tills are compared with their absence included: none on both sides is a match, while a shift
    // on t1 seen from a device without a till is on another till. A role that is not known gets no
    // permission, even on the user's own shift.
    const Case cases[] = {
        { "own shift", std::pair { "c1", "CASHIER" }, shiftOf("c1", t1), t1, CloseBlock::none },
        { "manager on a cashier's shift", std::pair { "m1", "MANAGER" }, shiftOf("c1", t1), t1, CloseBlock::none },
        { "cashier on a manager's shift", std::pair { "c1", "CASHIER" }, shiftOf("m1", t1), t1, CloseBlock::otherUser },
        { "owner, other till", std::pair { "o1", "OWNER" }, shiftOf("o1", QStringLiteral("t2")), t1,
            CloseBlock::otherTill },
        { "cashier, other till, other user", std::pair { "c1", "CASHIER" }, shiftOf("m1", QStringLiteral("t2")), t1,
            CloseBlock::otherTill },
        { "closed beats everything", std::nullopt, shiftOf("m1", QStringLiteral("t2"), "closed"), t1,
            CloseBlock::notOpen },
        { "nobody signed in", std::nullopt, shiftOf("c1", t1), t1, CloseBlock::noPermission },
        { "unknown role", std::pair { "x1", "JANITOR" }, shiftOf("x1", t1), t1, CloseBlock::noPermission },
        { "no till on either side", std::pair { "c1", "CASHIER" }, shiftOf("c1", std::nullopt), std::nullopt,
            CloseBlock::none },
        { "device without till, shift of one", std::pair { "c1", "CASHIER" }, shiftOf("c1", t1), std::nullopt,
            CloseBlock::otherTill },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both sides go through closeBlockText, so the comparison is between the texts the two
        // blocks give.
        EXPECT_EQ(closeBlockText(closeBlockOf(sessionOf(c.user), c.shift, c.till)), closeBlockText(c.block));
    }
}

// Ownership decides for a cashier, a manager sees other people's shifts too, and with nobody
// signed in nothing is visible.
TEST(ShiftAccess, CashiersSeeTheirOwnShiftsOnly)
{
    EXPECT_TRUE(canViewShift(sessionOf(std::pair { "c1", "CASHIER" }), shiftOf("c1", std::nullopt)));
    EXPECT_FALSE(canViewShift(sessionOf(std::pair { "c1", "CASHIER" }), shiftOf("c2", std::nullopt)));
    EXPECT_TRUE(canViewShift(sessionOf(std::pair { "m1", "MANAGER" }), shiftOf("c2", std::nullopt)));
    EXPECT_FALSE(canViewShift(sessionOf(std::nullopt), shiftOf("c2", std::nullopt)));
}

// The cases fit a limit of 1,000 minor units or 1% of the expected amount, whichever is larger,
// with the limit itself still small. For 50,000 expected, 1% is just 500, so 1,000 applies and
// -1001 is serious; for 500,000 the limit is 5,000. The sign of the variance does not matter.
TEST(ShiftLabels, VarianceSeverityAndOpenTimes)
{
    struct Case {
        int64_t variance;
        int64_t expected;
        VarianceSeverity severity;
    };
    for (const Case& c : { Case { 0, 50000, VarianceSeverity::ok }, Case { -1000, 50000, VarianceSeverity::small },
             Case { -1001, 50000, VarianceSeverity::serious }, Case { 5000, 500000, VarianceSeverity::small },
             Case { 5001, 500000, VarianceSeverity::serious }, Case { -10, 500, VarianceSeverity::small } }) {
        SCOPED_TRACE(c.variance);
        EXPECT_EQ(varianceSeverity(c.variance, c.expected), c.severity);
    }
    const QDateTime opened = QDateTime::fromMSecsSinceEpoch(1'800'000'000'000, Qt::UTC);
    // Seconds are cut off, not rounded: 5 minutes 59 seconds reads 0:05.
    EXPECT_EQ(openDurationText(opened, opened.addSecs(5 * 60 + 59)), QStringLiteral("0:05"));
    EXPECT_EQ(openDurationText(opened, opened.addSecs(760 * 60)), QStringLiteral("12:40"));
    // An end before the start, as after a clock was set back, gives zero instead of a negative
    // time.
    EXPECT_EQ(openDurationText(opened, opened.addSecs(-3600)), QStringLiteral("0:00"));
    // The display stops at 99,999 minutes, which is 1666 hours and 39 minutes; 400 days would be
    // 9600 hours.
    EXPECT_EQ(openDurationText(opened, opened.addDays(400)), QStringLiteral("1666:39"));
}

// The opening amount is listed even when nothing else moved; parts that are zero are left out.
// Money leaving the drawer gets a minus sign, so the parts add up to what should be there: 25,000
// + 60,000 - 10,000 + 4,000 - 3,000 - 2,000 - 1,000 = 73,000.
TEST(ShiftLabels, DrawerLinePartsLeaveOutNothingThatMoved)
{
    CashExpectation line;
    line.currencyCode = QStringLiteral("IQD");
    line.openingMinor = 25000;
    EXPECT_EQ(drawerLineParts(line, true), (std::vector<DrawerPartAmount> { { DrawerPart::start, 25000 } }));
    line.cashInMinor = 60000;
    line.changeGivenMinor = 10000;
    line.debtPaymentsMinor = 4000;
    line.refundsMinor = 3000;
    line.expensesMinor = 2000;
    line.cashOutMinor = 1000;
    EXPECT_EQ(drawerLineParts(line, true),
        (std::vector<DrawerPartAmount> { { DrawerPart::start, 25000 }, { DrawerPart::cashIn, 60000 },
            { DrawerPart::changeGiven, -10000 }, { DrawerPart::debtPayments, 4000 }, { DrawerPart::refunds, -3000 },
            { DrawerPart::expenses, -2000 }, { DrawerPart::customerCashOut, -1000 } }));
    // With the flag off the expenses part is dropped, although the line still carries 2,000 of
    // expenses.
    const std::vector<DrawerPartAmount> off = drawerLineParts(line, false);
    EXPECT_TRUE(
        std::none_of(off.begin(), off.end(), [](const DrawerPartAmount& p) { return p.part == DrawerPart::expenses; }));
}

// The amount is what was handed over, before change. Change has its own currency because a payment
// in dollars may be given change in dinars. A voided row differs just by having a voidedAt; the
// time itself is arbitrary.
ShiftPaymentRow paymentRow(const char* method, const char* currency, int64_t amount, int64_t change = 0,
    std::optional<QString> changeCurrency = std::nullopt, bool voided = false)
{
    ShiftPaymentRow row;
    row.payment.methodKey = QString::fromLatin1(method);
    row.payment.currencyCode = QString::fromLatin1(currency);
    row.payment.amountMinor = amount;
    row.payment.changeMinor = change;
    row.payment.changeCurrencyCode = std::move(changeCurrency);
    if (voided)
        row.order.voidedAt = QDateTime::fromMSecsSinceEpoch(1, Qt::UTC);
    return row;
}

ShiftCountRow opening(const char* code, int64_t minor)
{
    ShiftCountRow row;
    row.currencyCode = QString::fromLatin1(code);
    row.openingMinor = minor;
    return row;
}

// Points into the given figures, so the result is valid only as long as they are. A currency
// without a line gives null.
const CashExpectation* lineOf(const ShiftFigures& figures, const char* code)
{
    for (const CashExpectation& line : figures.drawer) {
        if (line.currencyCode == QString::fromLatin1(code))
            return &line;
    }
    return nullptr;
}

// Each input is given at least one cash entry that must count or a non-cash one that must not. The
// odd amounts 9999 and 7777 belong to entries that have to stay out, so either would show at once
// in a wrong total.
TEST(ShiftFigures, DrawerMathOverTheSevenInputs)
{
    const std::vector<QString> order { QStringLiteral("IQD"), QStringLiteral("USD"), QStringLiteral("EUR") };
    ShiftRow shift = shiftOf("c1", QStringLiteral("t1"));
    DrawerExtras extras;
    extras.debtPayments = { { QStringLiteral("cash"), QStringLiteral("IQD"), 4000 },
        { QStringLiteral("card"), QStringLiteral("IQD"), 9999 } };
    extras.refunds = { ShiftPayment { QStringLiteral("cash"), QStringLiteral("IQD"), 3000, 0, std::nullopt } };
    extras.expenses = { { QStringLiteral("IQD"), 2000 } };
    extras.customerCashOuts = { { QStringLiteral("debt"), QStringLiteral("IQD"), 7777 } };
    // Card, debt and voided payments leave the drawer alone. XYZ has neither an opening amount nor
    // a place in the store's order, yet cash taken in it must still get a line.
    const std::vector<ShiftPaymentRow> payments {
        paymentRow("cash", "IQD", 60000, 10000, QStringLiteral("IQD")),
        paymentRow("cash", "USD", 2000, 5000, QStringLiteral("IQD")),
        paymentRow("card", "IQD", 8000),
        paymentRow("debt", "IQD", 8000),
        paymentRow("cash", "IQD", 90000, 0, std::nullopt, true),
        paymentRow("cash", "XYZ", 300),
    };
    // The openings go in with USD first, to show that the result follows the store's order and not
    // the input's.
    const ShiftFigures figures = figuresOf(
        { opening("USD", 1000), opening("IQD", 25000) }, extras, {}, payments, {}, QStringLiteral("IQD"), shift, order);
    ASSERT_EQ(figures.drawer.size(), 3u);
    EXPECT_EQ(figures.drawer[0].currencyCode, QStringLiteral("IQD"));
    EXPECT_EQ(figures.drawer[1].currencyCode, QStringLiteral("USD"));
    EXPECT_EQ(figures.drawer[2].currencyCode, QStringLiteral("XYZ")); // a code the store does not list sorts last
    const CashExpectation* iqd = lineOf(figures, "IQD");
    EXPECT_EQ(iqd->cashInMinor, 60000);
    EXPECT_EQ(iqd->changeGivenMinor, 15000); // the dollar payment's change left in dinars
    EXPECT_EQ(iqd->debtPaymentsMinor, 4000);
    EXPECT_EQ(iqd->refundsMinor, 3000);
    EXPECT_EQ(iqd->expensesMinor, 2000);
    EXPECT_EQ(iqd->cashOutMinor, 0);
    // Comes to 69,000.
    EXPECT_EQ(iqd->expectedMinor, 25000 + 60000 + 4000 - 15000 - 3000 - 2000);
    // The 1,000 opened with plus 2,000 taken; nothing is deducted, because that payment's change
    // was given in dinars.
    EXPECT_EQ(lineOf(figures, "USD")->expectedMinor, 3000);
    EXPECT_EQ(figures.counts.front().currencyCode, QStringLiteral("IQD"));
}

// With no openings and no payments, a line exists for the primary currency and for those with
// prices. EUR is in the store's order, but that alone earns it no line.
TEST(ShiftFigures, DrawerListsPrimaryAndPricedCurrenciesOnly)
{
    const std::vector<QString> order { QStringLiteral("IQD"), QStringLiteral("USD"), QStringLiteral("EUR") };
    const ShiftFigures none = figuresOf(
        {}, {}, {}, {}, { QStringLiteral("USD") }, QStringLiteral("IQD"), shiftOf("c1", std::nullopt), order);
    ASSERT_EQ(none.drawer.size(), 2u);
    EXPECT_EQ(none.drawer[0].currencyCode, QStringLiteral("IQD"));
    EXPECT_EQ(none.drawer[0].expectedMinor, 0);
    EXPECT_EQ(none.drawer[1].currencyCode, QStringLiteral("USD"));

    OrderDetail valid;
    valid.order.totalMinor = 10000;
    valid.order.taxMinor = 900;
    valid.order.currencyCode = QStringLiteral("IQD");
    OrderDetail voided = valid;
    voided.order.voidedAt = QDateTime::fromMSecsSinceEpoch(5, Qt::UTC);
    OrderDetail foreign = valid;
    foreign.order.currencyCode = QStringLiteral("USD");
    // Tax is summed for valid orders in the asked currency. Voided and USD orders drop out, so the
    // result is 900 and not 2,700.
    EXPECT_EQ(shiftTaxMinor({ valid, voided, foreign }, QStringLiteral("IQD")), 900);
    // Unlike the tax sum, the order list keeps voided orders and marks them with the time of the
    // void.
    const std::vector<ShiftOrder> orders = shiftOrders({ valid, voided });
    EXPECT_FALSE(orders[0].voidedAtIso);
    EXPECT_TRUE(orders[1].voidedAtIso);
}

// The variance is counted minus expected, so 490 against 500 is -10. A currency nobody counted is
// taken as an empty drawer and shows its full 1,200 as missing, not as a line left out.
TEST(ShiftFigures, CloseCountsCountAMissingCurrencyAsZero)
{
    CashExpectation iqd;
    iqd.currencyCode = QStringLiteral("IQD");
    iqd.expectedMinor = 500;
    CashExpectation usd;
    usd.currencyCode = QStringLiteral("USD");
    usd.expectedMinor = 1200;
    const std::vector<ShiftCloseCount> counts = closeCountsOf({ iqd, usd }, { { QStringLiteral("IQD"), 490 } });
    EXPECT_EQ(counts,
        (std::vector<ShiftCloseCount> {
            { QStringLiteral("IQD"), 500, 490, -10 }, { QStringLiteral("USD"), 1200, 0, -1200 } }));
}

// The primary currency moves to the front and is not repeated; the others keep their order. A name
// that cannot be found comes back as no value, leaving the caller to choose what to show.
TEST(SalesEnv, StoreOrderAndNames)
{
    EXPECT_EQ(
        storeOrderOf(QStringLiteral("IQD"), { QStringLiteral("USD"), QStringLiteral("IQD"), QStringLiteral("EUR") }),
        (std::vector<QString> { QStringLiteral("IQD"), QStringLiteral("USD"), QStringLiteral("EUR") }));
    SalesEnv env;
    env.memberNames[QStringLiteral("u1")] = QStringLiteral("Dana");
    EXPECT_EQ(env.nameOf(QStringLiteral("u1")), QStringLiteral("Dana"));
    EXPECT_EQ(env.nameOf(std::nullopt), std::nullopt);
    EXPECT_EQ(env.terminalName(QStringLiteral("t9")), std::nullopt);
}

} // namespace

} // namespace shift_rules_test
