/*
 * Checks the payment session as a value: a call on a session returns another one and leaves the
 * first as it was, so a test can branch several outcomes from one start. A session holds a total
 * and a list of tenders, with at most one of them active for the keys. Tests open a session, add
 * or edit tenders and then read the settlement, the change or the amount a tender is asked for.
 * Amounts are whole dinars or cents.
 */
#include "features/pos/state/payment_session.h"

#include "core/errors.h"
#include "support/fake_clock.h"

#include <gtest/gtest.h>

#include <limits>

namespace tarlex::pos {
namespace payment_session_test {
namespace {

using Mode = CashRoundingMode;

const QString kIqd = QStringLiteral("IQD");
const QString kUsd = QStringLiteral("USD");
const QString kCash = QStringLiteral("cash");
const QString kCard = QStringLiteral("card");
const QString kDebt = QStringLiteral("debt");
// Rates are counted in millionths of a dinar per dollar, so a cent is worth 13.1 dinars. Many
// dinar amounts have no exact counterpart in cents, which the change and neededFrom tests build
// on.
constexpr int64_t kDinarsPerDollar = 1'310'000'000; // 1,310 dinars to the dollar

class PaymentSessionTest : public ::testing::Test {
protected:
    // A dinar sale with dollars as the second currency.
    PaymentSession dinars(int64_t total, int64_t step = 0, Mode mode = Mode::up, const QString& method = kCash,
        int64_t rate = kDinarsPerDollar)
    {
        // The helper takes the step before the mode, open() takes them the other way round. A step
        // of 0 leaves cash unrounded.
        return PaymentSession::open(clock, mode, step, kIqd, rate, kUsd, total, method);
    }
    // Adds a tender of the method and currency holding the amount.
    PaymentSession paying(const PaymentSession& s, const QString& method, const QString& currency, int64_t amount)
    {
        // select() comes first because setAmount() writes to the active tender. If a tender of
        // this method and currency exists, select() takes it up again, so the amount replaces the
        // old one instead of adding a second tender.
        return s.select(clock, method, currency).setAmount(amount);
    }
    // Types the keys one by one; "<" is a backspace and "C" clears the amount.
    static PaymentSession typed(PaymentSession s, const char* keys)
    {
        for (const char* k = keys; *k; ++k) {
            if (*k == '<')
                s = s.backspace();
            else if (*k == 'C')
                s = s.clearActive();
            else
                s = s.input(QString(QLatin1Char(*k)));
        }
        return s;
    }

    // Handed to the calls that open a session or can add a tender, such as select and exactCash.
    // Calls that merely edit, such as setAmount or remove, do without it.
    FakeClock clock { 1709285400000 };
};

// Opening fills the one tender by its method: cash gets the rounded total, a card the plain total,
// debt nothing. 1,130 lies 130 over 1,000, more than half a step of 250, so nearest gives 1,250.
// Rounding 100 down would ask for no cash at all, so a whole step is expected there.
TEST_F(PaymentSessionTest, OpeningPrefillsOneActiveTender)
{
    struct Case {
        const char* name;
        QString method;
        int64_t total;
        int64_t step;
        Mode mode;
        const char* input;
        bool fresh;
    };
    const Case cases[] = {
        { "cash to the nearest step", kCash, 1130, 250, Mode::nearest, "1250", true },
        { "cash rounded up", kCash, 1130, 250, Mode::up, "1250", true },
        { "cash rounded down", kCash, 1130, 250, Mode::down, "1000", true },
        { "cash below one step never rounds to nothing", kCash, 100, 250, Mode::down, "250", true },
        { "cash with a step of 1", kCash, 1130, 1, Mode::nearest, "1130", true },
        { "a card pays the exact total", kCard, 1130, 250, Mode::nearest, "1130", true },
        { "debt starts empty", kDebt, 1130, 250, Mode::nearest, "", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PaymentSession s = dinars(c.total, c.step, c.mode, c.method);
        ASSERT_EQ(s.tenders().size(), 1u);
        const TenderEntry& only = s.tenders().front();
        EXPECT_EQ(only.method, c.method);
        EXPECT_EQ(only.currency, kIqd);
        EXPECT_EQ(only.input, QString::fromLatin1(c.input));
        // fresh marks an amount the session filled in rather than one that was keyed; the next key
        // replaces it. An empty debt tender has nothing to replace.
        EXPECT_EQ(only.fresh, c.fresh);
        EXPECT_EQ(s.activeId(), only.id);
        EXPECT_NE(s.id(), only.id);
        EXPECT_EQ(s.requestedChangeCurrency(), kIqd);
        EXPECT_FALSE(s.creditOverride());
    }
}

// A second currency counts only with a rate above zero and a code other than the sale's. If one
// condition fails, rate and currency are dropped together and the context falls back to the sale
// currency at one to one.
TEST_F(PaymentSessionTest, TheSecondCurrencyNeedsAUsableRate)
{
    struct Case {
        const char* name;
        std::optional<int64_t> rate;
        std::optional<QString> secondary;
        bool kept;
    };
    const Case cases[] = {
        { "a rate and a currency", kDinarsPerDollar, kUsd, true },
        { "no rate", std::nullopt, kUsd, false },
        { "a rate of 0", 0, kUsd, false },
        { "a negative rate", -5, kUsd, false },
        { "a rate without currency", kDinarsPerDollar, std::nullopt, false },
        { "the sale currency itself", kDinarsPerDollar, kIqd, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PaymentSession s = PaymentSession::open(clock, Mode::up, 0, kIqd, c.rate, c.secondary, 1000);
        EXPECT_EQ(s.secondary(), c.kept ? std::optional<QString>(kUsd) : std::nullopt);
        EXPECT_EQ(s.rateMicros(), c.kept ? c.rate : std::nullopt);
        EXPECT_EQ(s.context().secondaryCode, c.kept ? kUsd : kIqd);
        EXPECT_EQ(s.context().rateMicros, c.kept ? kDinarsPerDollar : 1'000'000);
        // False in the kept row too: the prefilled amount equals the total, so there is no change
        // to give in dollars.
        EXPECT_EQ(s.canGiveChangeIn(kUsd), false);
    }
}

TEST_F(PaymentSessionTest, KeysEditTheActiveTender)
{
    struct Case {
        const char* name;
        QString currency;
        const char* keys;
        const char* input;
        bool fresh;
    };
    const Case cases[] = {
        { "a key replaces the prefilled amount", kIqd, "5", "5", false },
        { "further keys extend it", kIqd, "50", "50", false },
        { "zero, point and two cents; a third is refused", kUsd, "C0.555", "0.55", false },
        { "a point on a prefilled amount starts at zero", kUsd, ".", "0.", false },
        { "dinars take no point", kIqd, "C12.", "12", false },
        { "ten digits keep the first nine", kIqd, "C1234567890", "123456789", false },
        { "leading zeros are dropped", kIqd, "C007", "7", false },
        { "backspace empties a prefilled amount", kIqd, "<", "", false },
        { "backspace drops the last key", kIqd, "C123<", "12", false },
        { "backspace on nothing stays nothing", kIqd, "C<", "", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Opened without a second currency, so the row's currency is that of the sale and its
        // tender is prefilled. Rows that start with C clear that amount first and type from
        // nothing.
        const PaymentSession s
            = typed(PaymentSession::open(clock, Mode::up, 0, c.currency, std::nullopt, std::nullopt, 1130), c.keys);
        ASSERT_TRUE(s.active());
        EXPECT_EQ(s.active()->input, QString::fromLatin1(c.input));
        EXPECT_EQ(s.active()->fresh, c.fresh);
    }

    // A set amount is prefilled again: the next key starts over.
    const PaymentSession set
        = PaymentSession::open(clock, Mode::up, 0, kUsd, std::nullopt, std::nullopt, 1130).setAmount(1205);
    EXPECT_EQ(set.active()->input, QStringLiteral("12.05"));
    EXPECT_TRUE(set.active()->fresh);
    EXPECT_EQ(set.input(QStringLiteral("7")).active()->input, QStringLiteral("7"));
}

// With nothing to act on, a call returns an equal session instead of failing. A debt tender has no
// amount of its own: what is owed is whatever the other tenders leave.
TEST_F(PaymentSessionTest, ADebtTenderOrNoActiveTenderTakesNoKeys)
{
    const PaymentSession debt = dinars(1130, 250, Mode::up, kDebt);
    const PaymentSession one = dinars(1130);
    const PaymentSession none = one.remove(one.tenders().front().id);
    for (const auto& [name, s] : { std::pair { "debt", debt }, std::pair { "no tender", none } }) {
        SCOPED_TRACE(name);
        EXPECT_EQ(s.input(QStringLiteral("5")), s);
        EXPECT_EQ(s.setAmount(500), s);
        EXPECT_EQ(s.clearActive(), s);
        EXPECT_EQ(s.backspace(), s);
    }
    EXPECT_EQ(debt.tenders().front().input, QString());
    EXPECT_FALSE(none.activeId());
}

// The quick choices drop all tenders and start again with one, filled as at opening, but keep the
// session's id and total. The new tender needs a new id, or a remove() with an old id would hit
// it.
TEST_F(PaymentSessionTest, ReplacingAllTendersLeavesOneNewActiveTender)
{
    // Three tenders, change asked for in dollars.
    const PaymentSession busy
        = paying(dinars(1130, 250).withChangeCurrency(kUsd), kCard, kIqd, 300).select(clock, kCash, kUsd);
    struct Case {
        const char* name;
        PaymentSession session;
        QString method;
        const char* input;
        bool fresh;
    };
    const Case cases[] = {
        { "exact cash", busy.exactCash(clock), kCash, "1250", true },
        { "credit only", busy.creditOnly(clock), kDebt, "", false },
        { "a card for the total", busy.electronicOnly(clock, kCard), kCard, "1130", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.session.tenders().size(), 1u);
        const TenderEntry& only = c.session.tenders().front();
        for (const TenderEntry& old : busy.tenders())
            EXPECT_NE(only.id, old.id);
        EXPECT_EQ(only.method, c.method);
        EXPECT_EQ(only.currency, kIqd);
        EXPECT_EQ(only.input, QString::fromLatin1(c.input));
        EXPECT_EQ(only.fresh, c.fresh);
        EXPECT_EQ(c.session.activeId(), only.id);
        EXPECT_EQ(c.session.requestedChangeCurrency(), kIqd);
        EXPECT_EQ(c.session.id(), busy.id());
        EXPECT_EQ(c.session.total(), 1130);
    }
    EXPECT_TRUE(busy.exactCash(clock).isExactCash());
    EXPECT_TRUE(busy.creditOnly(clock).onCredit());
}

// A new tender takes the uncovered rest unless it is cash or debt, while at opening cash is
// prefilled as well. The starting sale uses transfer, so cash, card and debt are all new to it and
// each row adds a second tender.
TEST_F(PaymentSessionTest, SelectingAddsATenderThatProposesTheRestOrStartsEmpty)
{
    // Half of 2,000 dinars paid by transfer.
    const PaymentSession half = dinars(2000, 0, Mode::up, QStringLiteral("transfer")).setAmount(1000);
    struct Case {
        const char* name;
        QString method;
        QString currency;
        const char* input;
        bool fresh;
    };
    const Case cases[] = {
        { "cash in dinars starts empty", kCash, kIqd, "", false },
        { "a card proposes the other half", kCard, kIqd, "1000", true },
        { "cash in dollars starts empty", kCash, kUsd, "", false },
        // 1,000 / 1,310 dollars = 0.7634 …, to the cent, halves up.
        { "a card in dollars proposes the rest converted", kCard, kUsd, "0.76", true },
        { "debt starts empty", kDebt, kIqd, "", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PaymentSession s = half.select(clock, c.method, c.currency);
        ASSERT_EQ(s.tenders().size(), 2u);
        const TenderEntry& added = s.tenders().back();
        EXPECT_EQ(added.method, c.method);
        EXPECT_EQ(added.currency, c.currency);
        EXPECT_EQ(added.input, QString::fromLatin1(c.input));
        EXPECT_EQ(added.fresh, c.fresh);
        EXPECT_EQ(s.activeId(), added.id);
    }

    // Nothing left to propose once the total is covered.
    EXPECT_EQ(paying(half, kCard, kIqd, 1000).select(clock, QStringLiteral("bank"), kIqd).active()->input, QString());

    // An existing tender of the method and currency is taken up again, as is any debt tender.
    const PaymentSession two = half.select(clock, kCard, kIqd).select(clock, kDebt, kUsd);
    // The debt tender was added under dollars and is selected under dinars below. Debt is matched
    // by method alone, so select() does not create a second debt tender.
    ASSERT_EQ(two.tenders().size(), 3u);
    EXPECT_EQ(two.select(clock, QStringLiteral("transfer"), kIqd).activeId(), two.tenders().at(0).id);
    EXPECT_EQ(two.select(clock, kDebt, kIqd).activeId(), two.tenders().at(2).id);
    EXPECT_EQ(two.select(clock, kDebt, kIqd).tenders(), two.tenders());
}

// After remove() the keys are with the last tender left, or nowhere when the list is empty, and
// the currency asked for change is dinars again. That reset holds for an unknown id too, although
// the list stays the same.
TEST_F(PaymentSessionTest, RemovingATenderMovesTheKeysToTheLastOne)
{
    const PaymentSession three
        = dinars(2000).select(clock, kCard, kIqd).select(clock, kCash, kUsd).withChangeCurrency(kUsd);
    const QString first = three.tenders().at(0).id;
    const QString second = three.tenders().at(1).id;
    const QString third = three.tenders().at(2).id;
    struct Case {
        const char* name;
        PaymentSession session;
        std::optional<QString> active;
        size_t left;
    };
    const Case cases[] = {
        { "the active one", three.remove(third), second, 2 },
        { "another one", three.remove(first), third, 2 },
        { "an unknown id", three.remove(QStringLiteral("nope")), third, 3 },
        { "all of them", three.remove(first).remove(second).remove(third), std::nullopt, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.session.activeId(), c.active);
        EXPECT_EQ(c.session.tenders().size(), c.left);
        EXPECT_EQ(c.session.requestedChangeCurrency(), kIqd);
    }
}

// Change starts as paid minus total. With cash in a sale that is not on credit it is rounded
// against the mode, so mode up rounds the change down. The rounding is the total minus what is
// kept. One dollar for 1,130 leaves 180: mode up gives nothing back and books 1,130 − 1,310 =
// −180, nearest gives 250 and books 1,130 − 1,060 = 70.
TEST_F(PaymentSessionTest, SettlementInTwoCurrenciesWithCashRounding)
{
    struct Pay {
        QString method;
        QString currency;
        int64_t amount;
    };
    struct Case {
        const char* name;
        int64_t total;
        int64_t step;
        Mode mode;
        std::vector<Pay> tenders;
        int64_t paid;
        int64_t remaining;
        int64_t change;
        int64_t rounding;
        bool complete;
        int64_t debt;
        // Tells how the sale would be booked, not whether it is covered: the row that is 50 short
        // still reads paid, and complete is what differs.
        const char* status;
    };
    // Two rows show the limits of the rounding. For 100 dinars in mode down the cash total is one
    // step, so 250 paid gives no change although 150 would round up to 250. A card alone is not
    // rounded, so 1,500 for 1,130 gives 370 back.
    const Case cases[] = {
        { "dinars, change rounded down in mode up", 1130, 250, Mode::up, { { kCash, kIqd, 2000 } }, 2000, 0, 750, -120,
            true, 0, "paid" },
        { "dinars, change rounded up in mode down", 1130, 250, Mode::down, { { kCash, kIqd, 2000 } }, 2000, 0, 1000,
            130, true, 0, "paid" },
        { "dinars, nearest keeps the lower step", 1130, 250, Mode::nearest, { { kCash, kIqd, 2000 } }, 2000, 0, 750,
            -120, true, 0, "paid" },
        { "one dollar, mode up gives no change", 1130, 250, Mode::up, { { kCash, kUsd, 100 } }, 1310, 0, 0, -180, true,
            0, "paid" },
        { "one dollar, nearest gives a step back", 1130, 250, Mode::nearest, { { kCash, kUsd, 100 } }, 1310, 0, 250, 70,
            true, 0, "paid" },
        { "card and dollars: only the cash part is rounded", 5000, 250, Mode::up,
            { { kCard, kIqd, 3000 }, { kCash, kUsd, 200 } }, 5620, 0, 500, -120, true, 0, "paid" },
        { "short of the rounded cash total", 1130, 250, Mode::up, { { kCash, kIqd, 1200 } }, 1200, 50, 0, 0, false, 0,
            "paid" },
        { "a cash part below one step", 100, 250, Mode::down, { { kCash, kIqd, 250 } }, 250, 0, 0, -150, true, 0,
            "paid" },
        { "a card paid over gives plain change", 1130, 250, Mode::up, { { kCard, kIqd, 1500 } }, 1500, 0, 370, 0, true,
            0, "paid" },
        { "on credit with nothing paid", 1130, 250, Mode::up, { { kDebt, kIqd, 0 } }, 0, 1130, 0, 0, false, 1130,
            "debt" },
        { "on credit, cash is not rounded", 1130, 250, Mode::up, { { kDebt, kIqd, 0 }, { kCash, kIqd, 500 } }, 500, 630,
            0, 0, false, 630, "partial" },
        { "on credit, part paid in dollars", 5000, 250, Mode::up, { { kDebt, kIqd, 0 }, { kCash, kUsd, 100 } }, 1310,
            3690, 0, 0, false, 3690, "partial" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The session opens in dinars. A first payment in dollars therefore clears that tender and
        // adds another; the empty one stays in the list and counts for nothing. On a debt tender
        // setAmount() has no effect, so the 0 in those rows is not used.
        PaymentSession s = dinars(c.total, c.step, c.mode, c.tenders.front().method);
        s = s.setAmount(c.tenders.front().amount);
        if (c.tenders.front().currency != kIqd)
            s = paying(s.clearActive(), c.tenders.front().method, c.tenders.front().currency, c.tenders.front().amount);
        for (size_t i = 1; i < c.tenders.size(); ++i)
            s = paying(s, c.tenders[i].method, c.tenders[i].currency, c.tenders[i].amount);
        const Settlement settlement = s.settlement();
        EXPECT_EQ(settlement.plan.paidMinor, c.paid);
        EXPECT_EQ(settlement.plan.dueMinor, c.remaining);
        EXPECT_EQ(settlement.plan.changeMinor, c.change);
        EXPECT_EQ(settlement.plan.roundingMinor, c.rounding);
        EXPECT_EQ(settlement.plan.complete, c.complete);
        EXPECT_EQ(settlement.debtMinor, c.debt);
        EXPECT_EQ(settlement.paymentStatus, QString::fromLatin1(c.status));
        EXPECT_EQ(s.onCredit(), c.debt > 0);
    }
}

// Dollars are possible only if the rounded change is a whole number of cents: 13,100 / 13.1 is
// 1,000, but 13,000 / 13.1 is about 992.4. A step of 250 turns 13,100 into 13,000 and so loses the
// dollars, a step of 50 leaves it alone.
TEST_F(PaymentSessionTest, ChangeGoesBackInDollarsOnlyAsAWholeAmount)
{
    struct Case {
        const char* name;
        int64_t total;
        int64_t step;
        int64_t cash;
        bool inDollars;
        int64_t changeShown;
    };
    const Case cases[] = {
        { "13,100 dinars are ten dollars", 1000, 0, 14100, true, 1000 },
        { "13,000 dinars are no whole dollar amount", 1000, 0, 14000, false, 13000 },
        { "a step that leaves the change whole", 1130, 50, 14230, true, 1000 },
        { "a step that takes change off the dollars", 1000, 250, 14100, false, 13000 },
        { "no change", 1000, 0, 1000, false, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PaymentSession s = dinars(c.total, c.step, Mode::nearest).setAmount(c.cash).withChangeCurrency(kUsd);
        EXPECT_EQ(s.canGiveChangeIn(kUsd), c.inDollars);
        EXPECT_TRUE(s.canGiveChangeIn(kIqd));
        EXPECT_FALSE(s.canGiveChangeIn(QStringLiteral("EUR")));
        EXPECT_EQ(s.changeCurrency(), c.inDollars ? kUsd : kIqd);
        EXPECT_EQ(s.changeInChangeCurrency(), c.changeShown);
    }
}

// The tender's own amount is left out: a card already holding 100 of 1,130 is still asked for
// 1,130. A dollar tender converts to the nearest cent, and a cent is added if its value in dinars
// falls short.
TEST_F(PaymentSessionTest, ATenderIsAskedForWhatTheOthersLeave)
{
    const auto cleared = [&](int64_t total, int64_t step) { return dinars(total, step).clearActive(); };
    struct Case {
        const char* name;
        PaymentSession session;
        int64_t needed;
    };
    const Case cases[] = {
        // 1,069 cents are worth 14,003.9 dinars; 1,068 only 13,990.8.
        { "dollar cash for 14,000 dinars", cleared(14000, 250).select(clock, kCash, kUsd), 1069 },
        // The first conversion gives 1,069 cents, worth 14,004 dinars: one cent more covers it.
        { "a conversion that falls short is raised", cleared(14005, 0).select(clock, kCash, kUsd), 1070 },
        { "a card needs the exact rest", paying(cleared(1130, 250), kCard, kIqd, 100), 1130 },
        // 600 by card leave 530 in cash, rounded up to 750.
        { "dinar cash needs the rounded rest", paying(cleared(1130, 250), kCard, kIqd, 600).select(clock, kCash, kIqd),
            750 },
        { "on credit cash needs the plain rest",
            cleared(1130, 250).select(clock, kDebt, kIqd).select(clock, kCash, kIqd), 1130 },
        { "nothing left", dinars(1000).select(clock, kCash, kUsd), 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.session.active());
        EXPECT_EQ(c.session.neededFrom(*c.session.active()), c.needed);
    }
}

// The flag goes by amounts, not by the methods in the list. The 370 paid over by card has no cash
// to come from until a cash tender with an amount joins.
TEST_F(PaymentSessionTest, ChangeWithoutCashIsFlagged)
{
    const PaymentSession card = dinars(1130, 250, Mode::up, kCard);
    EXPECT_FALSE(card.changeWithoutCash());
    const PaymentSession over = card.setAmount(1500);
    EXPECT_TRUE(over.changeWithoutCash());
    EXPECT_FALSE(paying(over, kCash, kIqd, 250).changeWithoutCash());
    EXPECT_TRUE(over.select(clock, kCash, kIqd).changeWithoutCash()) << "an empty cash tender is no cash";
}

// Cash is exact only in dinars and at the rounded total, here 1,250 for 1,130. The dollar sale
// settles without change and still does not count.
TEST_F(PaymentSessionTest, ExactCashIsOneDinarTenderOfTheCashTotal)
{
    const PaymentSession open = dinars(1130, 250);
    EXPECT_TRUE(open.isExactCash());
    EXPECT_FALSE(open.input(QStringLiteral("5")).isExactCash());
    EXPECT_FALSE(open.setAmount(1130).isExactCash()) << "the exact total is not the rounded cash total";
    // One dollar worth exactly the cash total of 1,250 dinars.
    const PaymentSession dollar = dinars(1130, 250, Mode::up, kCash, 1'250'000'000);
    // The prefilled dinar tender is removed so that the dollar stands alone, which leaves the
    // currency as the one thing that keeps it from being exact.
    const PaymentSession inDollars = paying(dollar, kCash, kUsd, 100).remove(dollar.tenders().front().id);
    EXPECT_TRUE(inDollars.settlement().plan.complete);
    EXPECT_EQ(inDollars.settlement().plan.changeMinor, 0);
    EXPECT_FALSE(inDollars.isExactCash());
}

// A sum past the 64-bit range has to throw, since a wrapped one could be booked as a wrong amount.
// When it throws depends on when the figure is worked out: a card converts the rest in select(),
// cash in neededFrom().
TEST_F(PaymentSessionTest, AmountsThatDoNotFitRaiseInsteadOfWrapping)
{
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    // One millionth of a dinar to the dollar: 10^12 dinars are 10^20 cents.
    const PaymentSession huge = dinars(1'000'000'000'000, 0, Mode::up, kCash, 1).clearActive();
    EXPECT_THROW(huge.select(clock, kCard, kUsd), RangeError);
    const PaymentSession dollarCash = huge.select(clock, kCash, kUsd); // empty: nothing converted yet
    EXPECT_THROW(dollarCash.neededFrom(*dollarCash.active()), RangeError);

    struct Case {
        const char* name;
        int64_t amount;
        int64_t step;
        Mode mode;
    };
    // The first amount is 56 over a multiple of 250, so rounding up would add 194 where just 1 is
    // left below the limit.
    const Case cases[] = {
        { "up", kMax - 1, 250, Mode::up },
        // The largest amount leaves 807 over a multiple of 1,000: nearest goes up.
        { "nearest", kMax, 1000, Mode::nearest },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(cashRounded(c.amount, c.step, c.mode), RangeError);
        EXPECT_THROW(dinars(c.amount, c.step, c.mode), RangeError);
    }
    // Rounding down only takes away, here 56, so it fits even next to the limit.
    EXPECT_EQ(cashRounded(kMax - 1, 250, Mode::down), kMax - 1 - (kMax - 1) % 250);
}

} // namespace
} // namespace payment_session_test
} // namespace tarlex::pos
