#pragma once

// The read model of the expenses screen: one week, month or custom range of the store's
// expenses, grouped by day, with the period total in the primary currency against the
// previous period, the totals per category and what could not be converted. It also owns the
// text that names an expense's category ("key:" and a built-in key, or "id:" and a store
// category's id).

#include "core/back_office/expense_period.h"
#include "core/back_office/net_profit.h"
#include "core/state/async_provider.h"
#include "core/state/family.h"
#include "core/state/provider.h"
#include "data/db/generated/expense_tables.g.h"

#include <QHash>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tarlex::expenses {

using expense_period::ResolvedPeriod;

// "id:" and the id when there is one, else "key:" and the key, "key:other" with neither.
QString categoryRefOf(const std::optional<QString>& categoryKey, const std::optional<QString>& categoryId);
QString rowCategoryRef(const ExpenseRow& row);
// The reference of a net-profit category line: "id:" and the id, else "key:" and its key
// ("key:" alone for none).
QString netCategoryRef(const NetProfitCategory& category);

// The period asked for; all four absent is the current month.
struct ExpensePeriodQuery {
    std::optional<QString> from {}; // custom: the first day; week: a day in the week
    std::optional<QString> month {}; // "YYYY-MM"
    std::optional<QString> period {}; // "week", "month" or "custom"; anything else is "month"
    std::optional<QString> to {}; // custom: the last day

    // The query of a period's `prev` or `next` parameters.
    static ExpensePeriodQuery of(const expense_period::PeriodParams& params);
    friend bool operator==(const ExpensePeriodQuery&, const ExpensePeriodQuery&) = default;
};
size_t qHash(const ExpensePeriodQuery& query, size_t seed = 0) noexcept;

struct ExpenseDay {
    QString day;
    std::vector<ExpenseRow> rows; // newest first, voided ones included
};

struct PeriodChange {
    int64_t difference = 0;
    QString trend; // "less", "same" or "more"
};

struct ExpensePeriodData {
    ResolvedPeriod resolvedPeriod;
    QString primaryCurrencyCode;
    int64_t total = 0;
    int64_t previousTotal = 0;
    PeriodChange change;
    std::vector<NetProfitCategory> categories; // largest first, then by reference
    std::vector<UnconvertedAmount> unconverted; // by currency code
    std::vector<QString> usedCategoryRefs; // of live expenses, newest first
    std::vector<ExpenseDay> days; // newest day first
    std::vector<ExpenseCategoryRow> customCategories; // archived ones too, by name then id
    QHash<QString, QString> memberNames; // user id -> name, inactive members too

    // The name of the store category with that id, archived ones included.
    std::optional<QString> nameOfCustom(const QString& categoryId) const;
};

// The rows of [first, last] (day keys, both counted) through the net-profit rules, and the
// expense total taken from its "expenses" line.
struct PeriodSum {
    NetProfitResult result;
    int64_t total = 0;
};
PeriodSum periodResult(const QString& first, const QString& last, const QString& primaryCode,
    const std::optional<RatePair>& ratePair, const std::vector<ExpenseRow>& rows);

ExpensePeriodData buildExpensePeriod(std::vector<ExpenseCategoryRow> customCategories,
    QHash<QString, QString> memberNames, const ResolvedPeriod& period, const std::vector<ExpenseRow>& previousRows,
    const QString& primaryCode, const std::optional<RatePair>& ratePair, const std::vector<ExpenseRow>& rows);

// Today's store day, none while there is no store.
extern const state::Provider<state::AsyncValue<std::optional<QString>>> expenseTodayProvider;

// The data of a query, rebuilt on every change of its expenses; none without a store.
using ExpensePeriodValue = std::shared_ptr<const ExpensePeriodData>;
extern const state::StreamProviderFamily<ExpensePeriodValue, ExpensePeriodQuery> expensePeriodProvider;

} // namespace tarlex::expenses
