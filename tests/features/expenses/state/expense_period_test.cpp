/*
 * Checks how expense rows become a period's totals, categories and days. Some tests hand rows
 * straight to buildExpensePeriod, without a store; the seeded one writes through the repository
 * and waits on expensePeriodProvider, so its ranges are resolved against the fixture's Wednesday
 * 18 March 2026. Totals are in IQD, and an amount that cannot be converted is listed under its own
 * currency instead of being added. The last test covers an earlier step: which rate the repository
 * keeps with an expense, since conversion later depends on it.
 */
#include "../back_office_fixture.h"

#include "core/money/product_price.h"
#include "core/subscription.h"
#include "data/repositories/currency_repository.h"
#include "data/repositories/expense_repository.h"
#include "features/expenses/state/expense_bits.h"
#include "features/expenses/state/expense_period_view.h"
#include "l10n/app_locale.h"
#include "l10n/gen/app_localizations.h"

#include "support/event_loop.h"

#include <gtest/gtest.h>

namespace expense_period_test {

namespace {

using namespace tarlex;
using namespace tarlex::expenses;
using tarlex::back_office_test::BackOfficeStore;

// A live expense with no rate. For a store category pass no key and the category's id; with both
// left out it is a "rent" expense.
ExpenseRow row(const char* id, const char* day, const char* currency, int64_t amount,
    std::optional<QString> key = QStringLiteral("rent"), std::optional<QString> categoryId = std::nullopt)
{
    ExpenseRow r;
    r.id = QString::fromLatin1(id);
    r.spentOn = QString::fromLatin1(day);
    r.currencyCode = QString::fromLatin1(currency);
    r.amountMinor = amount;
    r.categoryKey = std::move(key);
    r.categoryId = std::move(categoryId);
    return r;
}

// The whole of March with February as the month before, resolved from the day given as today.
ResolvedPeriod march()
{
    return expense_period::resolvePeriod(QStringLiteral("2026-03-18"));
}

const std::optional<RatePair> kPair = RatePair { QStringLiteral("USD"), QStringLiteral("IQD") };

TEST(ExpensePeriodView, TotalsCountConvertedLiveExpensesAndListTheRestByCurrency)
{
    ExpenseRow usd = row("e2", "2026-03-17", "USD", 1000, QStringLiteral("power"));
    usd.rateMicros = BackOfficeStore::kUsdRate;
    ExpenseRow usdNoRate = row("e3", "2026-03-17", "USD", 300, QStringLiteral("power"));
    ExpenseRow usdLowRate = row("e4", "2026-03-16", "USD", 200, QStringLiteral("power"));
    // Zero counts as no rate: this 200 joins the 300 above as 500 USD unconverted.
    usdLowRate.rateMicros = 0;
    ExpenseRow eur = row("e5", "2026-03-16", "EUR", 700, QStringLiteral("water"));
    // EUR is on neither side of the pair, so its own rate is of no use and the 700 stays
    // unconverted.
    eur.rateMicros = 1000000;
    ExpenseRow voided = row("e6", "2026-03-16", "IQD", 90000, QStringLiteral("transport"));
    // Only the presence of the time matters, so the real clock can be used.
    voided.voidedAt = QDateTime::currentDateTimeUtc();
    const std::vector<ExpenseRow> rows { row("e1", "2026-03-18", "IQD", 5000), usd, usdNoRate, usdLowRate, eur, voided,
        row("e7", "2026-03-01", "IQD", 2500, std::nullopt, QStringLiteral("c1")) };
    const std::vector<ExpenseRow> previous { row("p1", "2026-02-10", "IQD", 20000), row("p2", "2026-01-31", "IQD", 1) };
    ExpenseCategoryRow custom;
    custom.id = QStringLiteral("c1");
    custom.name = QStringLiteral("Stationery");
    // Archived, yet its name is still needed for the expenses already filed under it.
    custom.archivedAt = QDateTime::currentDateTimeUtc();

    const ExpensePeriodData data
        = buildExpensePeriod({ custom }, {}, march(), previous, QStringLiteral("IQD"), kPair, rows);
    // The expected figure is converted here and not written as a literal. The comparisons with
    // 20000 and 5000 below use it too, so they hold whichever way it falls.
    const int64_t usdInIqd = *convertBetween(1000, QStringLiteral("USD"), QStringLiteral("IQD"),
        RateContext { QStringLiteral("USD"), QStringLiteral("IQD"), BackOfficeStore::kUsdRate });
    EXPECT_EQ(data.total, 5000 + 2500 + usdInIqd);
    EXPECT_EQ(data.previousTotal, 20000) << "the day before the previous month is not in it";
    EXPECT_EQ(data.change.trend, usdInIqd + 7500 > 20000 ? QStringLiteral("more") : QStringLiteral("less"));
    // 300 + 200 USD without a usable rate make 500; the 1000 USD that was converted is not in it.
    // EUR comes first although the input has a USD row before it.
    EXPECT_EQ(data.unconverted,
        (std::vector<UnconvertedAmount> { { 700, QStringLiteral("EUR") }, { 500, QStringLiteral("USD") } }));
    std::vector<QString> refs;
    for (const NetProfitCategory& category : data.categories)
        refs.push_back(netCategoryRef(category));
    EXPECT_EQ(refs.front(), usdInIqd > 5000 ? QStringLiteral("key:power") : QStringLiteral("key:rent"));
    EXPECT_EQ(refs.size(), 3u) << "the voided and the unconverted add no category";
    // Water is here through its unconverted EUR expense, though it has no total above. Transport
    // is missing because its only expense is voided.
    EXPECT_EQ(data.usedCategoryRefs,
        (std::vector<QString> { QStringLiteral("key:rent"), QStringLiteral("key:power"), QStringLiteral("key:water"),
            QStringLiteral("id:c1") }));
    // Newest first: the 18th, 17th, 16th and 1st. Index 2 holds e4, e5 and the voided e6.
    ASSERT_EQ(data.days.size(), 4u);
    EXPECT_EQ(data.days[2].day, QStringLiteral("2026-03-16"));
    EXPECT_EQ(data.days[2].rows.size(), 3u) << "the voided expense stays in its day";
    EXPECT_EQ(data.nameOfCustom(QStringLiteral("c1")), QStringLiteral("Stationery"));
    EXPECT_EQ(data.nameOfCustom(QStringLiteral("c9")), std::nullopt);
}

TEST(ExpensePeriodView, EqualCategoryTotalsAreOrderedByTheirReference)
{
    // Three equal totals given in the order water, internet, z1, so the order expected below has
    // to come from comparing the references as text.
    const std::vector<ExpenseRow> rows { row("a", "2026-03-02", "IQD", 400, QStringLiteral("water")),
        row("b", "2026-03-03", "IQD", 400, QStringLiteral("internet")),
        row("c", "2026-03-04", "IQD", 400, std::nullopt, QStringLiteral("z1")) };
    const ExpensePeriodData data = buildExpensePeriod({}, {}, march(), {}, QStringLiteral("IQD"), std::nullopt, rows);
    std::vector<QString> refs;
    for (const NetProfitCategory& category : data.categories)
        refs.push_back(netCategoryRef(category));
    EXPECT_EQ(refs,
        (std::vector<QString> {
            QStringLiteral("id:z1"), QStringLiteral("key:internet"), QStringLiteral("key:water") }));
    // With neither part the reference is the built-in "other"; with both, the store category's id
    // wins.
    EXPECT_EQ(categoryRefOf(std::nullopt, std::nullopt), QStringLiteral("key:other"));
    EXPECT_EQ(categoryRefOf(QStringLiteral("rent"), QStringLiteral("c1")), QStringLiteral("id:c1"));
}

TEST(ExpensePeriodView, EmptyMonthComparesWithThePreviousOne)
{
    const ExpensePeriodData data = buildExpensePeriod(
        {}, {}, march(), { row("p", "2026-02-02", "IQD", 900) }, QStringLiteral("IQD"), std::nullopt, {});
    EXPECT_EQ(data.total, 0);
    EXPECT_TRUE(data.days.empty() && data.categories.empty() && data.unconverted.empty());
    // The difference has no sign, |0 - 900| = 900; the direction is in the trend.
    EXPECT_EQ(data.change.difference, 900);
    EXPECT_EQ(data.change.trend, QStringLiteral("less"));
}

TEST(ExpenseCategories, NamesAndIconsFollowTheReference)
{
    const AppLocalizations en = lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en")));
    ExpensePeriodData data;
    ExpenseCategoryRow archived;
    archived.id = QStringLiteral("c1");
    archived.name = QStringLiteral("Stationery");
    archived.archivedAt = QDateTime::currentDateTimeUtc();
    data.customCategories = { archived };
    struct Case {
        const char* ref;
        bool withData;
        const char* name;
        bool generic;
    };
    // An unknown built-in key shows itself, "boat". A store category that cannot be looked up
    // shows "Other", whether it is missing from the data or there is no data at all. An archived
    // one keeps its name.
    for (const Case& c : { Case { "key:water", true, "Water", false }, Case { "key:boat", true, "boat", true },
             Case { "id:c1", true, "Stationery", true }, Case { "id:c2", true, "Other", true },
             Case { "id:c1", false, "Other", true } }) {
        const QString ref = QString::fromLatin1(c.ref);
        EXPECT_EQ(categoryName(en, c.withData ? &data : nullptr, ref), QString::fromLatin1(c.name)) << c.ref;
        // The generic icon is taken from a made-up store category id, so the test names no icon of
        // its own.
        EXPECT_EQ(categoryIcon(ref) == categoryIcon(QStringLiteral("id:any")), c.generic) << c.ref;
    }
    std::vector<char32_t> icons;
    for (const QString& key : builtinCategoryKeys())
        icons.push_back(categoryIcon(QStringLiteral("key:") + key));
    // std::unique only finds equal neighbours, so the icons are sorted first. It returns the end
    // when there are no duplicates.
    std::sort(icons.begin(), icons.end());
    EXPECT_EQ(std::unique(icons.begin(), icons.end()), icons.end()) << "each built-in category has its own icon";
}

// Expenses recorded through the repository, read back through the provider the screen watches.
TEST(ExpensePeriodView, WeekMonthAndCustomTotalsOfSeededExpenses)
{
    BackOfficeStore office;
    ExpenseRepository& expenses = office.expenses();
    const auto record = [&](const char* day, int64_t amount, const char* key = "rent") {
        ExpenseDraft draft;
        draft.categoryKey = QString::fromLatin1(key);
        draft.currencyCode = QStringLiteral("IQD");
        draft.amountMinor = amount;
        draft.spentOn = QString::fromLatin1(day);
        expenses.createExpense(draft);
    };
    record("2026-03-18", 100); // today, a Wednesday
    record("2026-03-14", 1000); // the week's Saturday
    record("2026-03-13", 500); // the Friday before: last week
    record("2026-03-02", 2000, "power");
    record("2026-02-20", 3000);
    record("2026-02-10", 40);
    // Falls in the current week and month, so 77777 would show at once in either total if voided
    // expenses were counted.
    const QString voided = [&] {
        ExpenseDraft draft;
        draft.categoryKey = QStringLiteral("repair");
        draft.currencyCode = QStringLiteral("IQD");
        draft.amountMinor = 77777;
        draft.spentOn = QStringLiteral("2026-03-15");
        return expenses.createExpense(draft);
    }();
    expenses.voidExpense(voided, QStringLiteral("duplicate"));
    tarlex::test::drainEvents();

    struct Case {
        ExpensePeriodQuery query;
        const char* first;
        const char* last;
        int64_t total;
        int64_t previous;
        const char* error;
    };
    // Weeks run from Saturday to Friday: this one has 1000 + 100 = 1100, the one before has the
    // 500 of Friday the 13th. March adds up to 100 + 1000 + 500 + 2000 = 3600 and February to 3000
    // + 40 = 3040. The custom range crosses the month's end, 3000 + 2000 = 5000. A range that ends
    // before it starts falls back to the current month and reports "invalid".
    const Case cases[] = {
        { { .period = QStringLiteral("week") }, "2026-03-14", "2026-03-20", 1100, 500, nullptr },
        { { .from = QStringLiteral("2026-03-11"), .period = QStringLiteral("week") }, "2026-03-07", "2026-03-13", 500,
            2000, nullptr },
        { {}, "2026-03-01", "2026-03-31", 3600, 3040, nullptr },
        { { .month = QStringLiteral("2026-02"), .period = QStringLiteral("month") }, "2026-02-01", "2026-02-28", 3040,
            0, nullptr },
        { { .from = QStringLiteral("2026-02-15"),
              .period = QStringLiteral("custom"),
              .to = QStringLiteral("2026-03-05") },
            "2026-02-15", "2026-03-05", 5000, 40, nullptr },
        { { .from = QStringLiteral("2026-03-05"),
              .period = QStringLiteral("custom"),
              .to = QStringLiteral("2026-03-01") },
            "2026-03-01", "2026-03-31", 3600, 3040, "invalid" },
    };
    // Holds the subscriptions to the end of the test, so what was listened to stays watched while
    // it is read.
    std::vector<Subscription> kept;
    // Watched as the screen watches it, until the value is there.
    const auto settled = [&](const ExpensePeriodQuery& query) {
        kept.push_back(office.store.container.listen(expensePeriodProvider(query), [](const auto*, const auto&) {}));
        // Having a value is not enough, as it can still be null. The loop below asserts both
        // again, which catches a wait that ran out.
        tarlex::test::processEventsUntil([&] {
            const auto value = office.store.container.read(expensePeriodProvider(query));
            return value.hasValue() && value.value();
        });
        return office.store.container.read(expensePeriodProvider(query));
    };
    for (const Case& c : cases) {
        const auto value = settled(c.query);
        ASSERT_TRUE(value.hasValue() && value.value()) << c.first;
        const ExpensePeriodData& data = *value.value();
        EXPECT_EQ(data.resolvedPeriod.first, QString::fromLatin1(c.first));
        EXPECT_EQ(data.resolvedPeriod.last, QString::fromLatin1(c.last));
        EXPECT_EQ(data.total, c.total) << c.first;
        EXPECT_EQ(data.previousTotal, c.previous) << c.first;
        EXPECT_EQ(
            data.resolvedPeriod.error, c.error ? std::optional<QString>(QString::fromLatin1(c.error)) : std::nullopt);
    }
    const auto week = settled({ .period = QStringLiteral("week") });
    EXPECT_EQ(week.value()->memberNames.value(QStringLiteral("owner")), QStringLiteral("Sara"));
    EXPECT_FALSE(week.value()->resolvedPeriod.next) << "the current week has no next one";
}

// The rate kept with an expense is the store pair's, and only for the pair's other currency.
TEST(ExpenseRepositoryRules, OnlyTheOtherSideOfTheStorePairKeepsARate)
{
    BackOfficeStore office;
    // EUR, the store's third currency, has a rate of its own: it is still not the pair's.
    office.store.currencies().setRate(
        QStringLiteral("EUR"), QStringLiteral("IQD"), 1400000000, QStringLiteral("owner"));
    struct Case {
        const char* currency;
        std::optional<int64_t> given;
        std::optional<int64_t> kept;
    };
    // A positive rate for USD is kept. Dropped are one for EUR, which is outside the pair, one for
    // IQD, the currency rates are expressed in, and a zero.
    for (const Case& c :
        { Case { "USD", BackOfficeStore::kUsdRate, BackOfficeStore::kUsdRate }, Case { "EUR", 1200000, std::nullopt },
            Case { "IQD", 5, std::nullopt }, Case { "USD", 0, std::nullopt } }) {
        ExpenseDraft draft;
        draft.categoryKey = QStringLiteral("other");
        draft.currencyCode = QString::fromLatin1(c.currency);
        draft.amountMinor = 10;
        draft.spentOn = QStringLiteral("2026-03-18");
        draft.rateMicros = c.given;
        const QString id = office.expenses().createExpense(draft);
        EXPECT_EQ(office.expenses().byId(id)->rateMicros, c.kept) << c.currency;
    }
}

} // namespace

} // namespace expense_period_test
