/*
 * Builds the data of the expenses screen and keeps it current. The period provider waits for the
 * store's environment and for today's day, resolves the query into a current and a previous range,
 * and watches the expenses of the current one. Each change it reports runs `buildExpensePeriod`,
 * which sends both ranges through the same net-profit calculation, compares the totals and groups
 * the rows by day. The result is published as a shared immutable object, so listeners can keep an
 * old one while a new one is made.
 */
#include "features/expenses/state/expense_period_view.h"

#include "core/back_office/expense_month.h"
#include "core/format/datetime.h"
#include "data/providers/customer_providers.h"
#include "data/providers/data_providers.h"
#include "data/providers/expense_repository_provider.h"
#include "data/providers/store_repository_provider.h"
#include "data/providers/watch_stream.h"
#include "data/repositories/expense_repository.h"
#include "data/repositories/store_repository.h"

#include <QHashFunctions>

#include <algorithm>

namespace tarlex::expenses {

namespace {

std::exception_ptr periodCause(const state::ProviderError& error)
{
    // Passes on the original exception when there is one, so that listeners can tell errors apart
    // by type; otherwise the provider error itself is wrapped.
    return error.cause() ? error.cause() : std::make_exception_ptr(error);
}

} // namespace

QString categoryRefOf(const std::optional<QString>& categoryKey, const std::optional<QString>& categoryId)
{
    // The id wins when both are present.
    if (categoryId)
        return QStringLiteral("id:") + *categoryId;
    return QStringLiteral("key:") + categoryKey.value_or(QStringLiteral("other"));
}

QString rowCategoryRef(const ExpenseRow& row)
{
    return categoryRefOf(row.categoryKey, row.categoryId);
}

QString netCategoryRef(const NetProfitCategory& category)
{
    if (category.id)
        return QStringLiteral("id:") + *category.id;
    return QStringLiteral("key:") + category.key.value_or(QString());
}

ExpensePeriodQuery ExpensePeriodQuery::of(const expense_period::PeriodParams& params)
{
    ExpensePeriodQuery query;
    // Parameters with other names are ignored, and those not given stay absent, which
    // `resolvePeriod` receives as absent too.
    for (const auto& [key, value] : params) {
        if (key == QLatin1String("period"))
            query.period = value;
        else if (key == QLatin1String("from"))
            query.from = value;
        else if (key == QLatin1String("month"))
            query.month = value;
        else if (key == QLatin1String("to"))
            query.to = value;
    }
    return query;
}

size_t qHash(const ExpensePeriodQuery& query, size_t seed) noexcept
{
    // The plus sign keeps an absent value apart from a present but empty one ("" against "+"), as
    // the equality operator does. A field added to the query has to be added to the hash as well,
    // or queries that differ only there would collide.
    const auto text
        = [](const std::optional<QString>& value) { return value ? QStringLiteral("+") + *value : QString(); };
    return qHashMulti(seed, text(query.from), text(query.month), text(query.period), text(query.to));
}

std::optional<QString> ExpensePeriodData::nameOfCustom(const QString& categoryId) const
{
    for (const ExpenseCategoryRow& category : customCategories) {
        if (category.id == categoryId)
            return category.name;
    }
    return std::nullopt;
}

PeriodSum periodResult(const QString& first, const QString& last, const QString& primaryCode,
    const std::optional<RatePair>& ratePair, const std::vector<ExpenseRow>& rows)
{
    std::vector<ExpenseRow> inside;
    for (const ExpenseRow& row : rows) {
        // The days are compared as text, which matches calendar order only while the keys are
        // zero-padded and start with the year: "2024-05-09" sorts before "2024-05-10".
        if (QString::compare(row.spentOn, first) >= 0 && QString::compare(row.spentOn, last) <= 0)
            inside.push_back(row);
    }
    PeriodSum sum;
    sum.result = netProfit(netProfitExpenses(inside), true, {}, false, primaryCode, ratePair, 0);
    for (const NetProfitLine& line : sum.result.lines) {
        // The expense line counts against the profit, so its sign is turned: -1500 becomes a total
        // of 1500. Without such a line the total stays 0.
        if (line.code == QLatin1String("expenses"))
            sum.total = -line.amountMinor;
    }
    return sum;
}

ExpensePeriodData buildExpensePeriod(std::vector<ExpenseCategoryRow> customCategories,
    QHash<QString, QString> memberNames, const ResolvedPeriod& period, const std::vector<ExpenseRow>& previousRows,
    const QString& primaryCode, const std::optional<RatePair>& ratePair, const std::vector<ExpenseRow>& rows)
{
    ExpensePeriodData data;
    data.resolvedPeriod = period;
    data.primaryCurrencyCode = primaryCode;
    // The totals count only rows inside the period, but the day list and the used references below
    // take every row given, so `rows` should already be limited to the period.
    PeriodSum current = periodResult(period.first, period.last, primaryCode, ratePair, rows);
    data.total = current.total;
    data.categories = std::move(current.result.categories);
    data.unconverted = std::move(current.result.unconvertedExpenses);
    data.previousTotal = periodResult(period.prevFirst, period.prevLast, primaryCode, ratePair, previousRows).total;
    const auto [difference, trend] = expense_month::monthDelta(data.total, data.previousTotal);
    data.change = { difference, trend };
    for (const ExpenseRow& row : rows) {
        // Only neighbouring rows are joined, so `rows` must arrive sorted by day: days 12, 12, 11
        // make two groups, but 12, 11, 12 would make three.
        if (data.days.empty() || data.days.back().day != row.spentOn)
            data.days.push_back({ row.spentOn, {} });
        data.days.back().rows.push_back(row);
        // A voided expense stays visible in its day but does not make its category count as used.
        if (row.voidedAt)
            continue;
        const QString ref = rowCategoryRef(row);
        // The linear search keeps the references in the order in which they first appear, which a
        // hash set would lose.
        if (std::find(data.usedCategoryRefs.begin(), data.usedCategoryRefs.end(), ref) == data.usedCategoryRefs.end())
            data.usedCategoryRefs.push_back(ref);
    }
    data.customCategories = std::move(customCategories);
    data.memberNames = std::move(memberNames);
    return data;
}

const state::Provider<state::AsyncValue<std::optional<QString>>> expenseTodayProvider(
    [](state::Ref& ref) -> state::AsyncValue<std::optional<QString>> {
        using Value = state::AsyncValue<std::optional<QString>>;
        const auto env = ref.watch(customersEnvProvider);
        if (const state::ProviderError* error = env.error())
            return Value::error(*error);
        if (!env.hasValue())
            return Value::loading();
        // No store is a finished answer and not a loading state, so the screen can tell the two
        // apart.
        if (!env.value())
            return Value::data(std::nullopt);
        // The clock is read and not watched, so the passing of midnight does not by itself rerun
        // this; the day is worked out again when the environment changes or the provider is
        // rebuilt.
        return Value::data(storeDayKey(ref.read(appClockProvider)->now(), env.value()->timeZone()));
    },
    { .name = "expenseTodayProvider", .autoDispose = true });

const state::StreamProviderFamily<ExpensePeriodValue, ExpensePeriodQuery> expensePeriodProvider(
    [](state::Ref& ref, const ExpensePeriodQuery& query, state::StreamSink<ExpensePeriodValue> sink) {
        std::shared_ptr<ExpenseRepository> expenses = ref.watch(expenseRepositoryProvider);
        const auto env = ref.watch(customersEnvProvider);
        const auto today = ref.watch(expenseTodayProvider);
        // Errors are handled before missing values, since a failed dependency may have no value
        // either and would otherwise look as if it were still loading.
        for (const state::ProviderError* error : { env.error(), today.error() }) {
            if (error) {
                sink.addError(periodCause(*error));
                return;
            }
        }
        // Nothing is sent while a dependency loads. Both are watched, so this function runs again
        // when either one changes.
        if (!env.hasValue() || !today.hasValue())
            return;
        if (!env.value() || !today.value()) {
            sink.add(nullptr);
            return;
        }
        const CustomersEnv& environment = *env.value();
        const ResolvedPeriod period
            = expense_period::resolvePeriod(*today.value(), query.period, query.from, query.to, query.month);
        QHash<QString, QString> names;
        // The member names are read once per run and captured by the listener, so a changed name
        // appears after the next run and not with the next expense.
        for (const MemberRow& member : ref.read(storeRepositoryProvider)->members(false))
            names.insert(member.userId, member.name);
        std::optional<RatePair> pair;
        // Only the two currency codes are passed on, not the rate's value. Without a rate the pair
        // stays empty.
        if (environment.rate)
            pair = RatePair { environment.rate->baseCode, environment.rate->quoteCode };
        const QString primary = environment.primaryCode();
        // The listener outlives this call, so it captures its data by value and the repository as
        // a plain pointer. That pointer is good only while the repository lives, and `expenses` is
        // handed to `keepWatch` together with the watch.
        ExpenseRepository* repository = expenses.get();
        keepWatch(ref,
            expenses->watchBetween(period.first, period.last,
                streamHandler<std::vector<ExpenseRow>>(sink,
                    [sink, repository, period, names, pair, primary](const std::vector<ExpenseRow>& rows) {
                        // The previous period and the categories are read again with every change.
                        const std::vector<ExpenseRow> previous = repository->between(period.prevFirst, period.prevLast);
                        sink.add(std::make_shared<const ExpensePeriodData>(buildExpensePeriod(
                            repository->categories(true), names, period, previous, primary, pair, rows)));
                    })),
            expenses);
    },
    { .name = "expensePeriodProvider", .autoDispose = true });

} // namespace tarlex::expenses
