#pragma once

// The providers behind the sales reports: the report environment (store, second currency
// with its rate, whether this device keeps cost prices), the sold orders of a range and the
// snapshot of a request. Screens that show the same request share one computation.

#include "core/back_office/net_profit.h"
#include "core/money/currency.h"
#include "core/reports/report_range.h"
#include "core/state/async_provider.h"
#include "core/state/family.h"
#include "core/state/provider.h"
#include "data/db/generated/expense_tables.g.h"
#include "data/db/generated/store_tables.g.h"
#include "data/repositories/order_models.h"
#include "features/reports/state/report_figures.h"
#include "features/reports/state/report_snapshot.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tarlex::reports {

// The figures the reports screen, its export and the home dashboard show: the program's
// list (reportFigures), a test's own in its place.
extern const state::Provider<ReportFigures> reportFiguresProvider;

struct ReportEnv {
    StoreRow store;
    // The first currency the store prices products in besides the primary one.
    std::optional<QString> secondaryCurrencyCode;
    // Its newest rate against the primary currency, when that is above 0.
    std::optional<RateContext> rate;
    // This device keeps cost prices: its profile is not "terminal".
    bool costOnDevice = true;

    friend bool operator==(const ReportEnv&, const ReportEnv&) = default;
};

// The environment, or none without a store; dropped when nothing listens.
extern const state::StreamProvider<std::optional<ReportEnv>> reportEnvProvider;

// A range of sale time, [fromMs, toMs) in epoch milliseconds.
struct SalesWindow {
    int64_t fromMs = 0;
    int64_t toMs = 0;
    friend bool operator==(const SalesWindow&, const SalesWindow&) = default;
};
size_t qHash(const SalesWindow& window, size_t seed = 0) noexcept;

// What a snapshot is summed for: the window of sale time and the settings of the figures.
struct SnapshotQuery {
    SalesWindow window;
    ReportSettings settings;
    friend bool operator==(const SnapshotQuery&, const SnapshotQuery&) = default;
};
size_t qHash(const SnapshotQuery& query, size_t seed = 0) noexcept;

// The snapshot of a query, summed from the sold orders of its window as they are read, on a
// worker's connection; again after every change of the orders. Loading until the first
// result, and while a re-run is due (with the last result kept). Dropped when nothing listens.
extern const state::StreamProviderFamily<std::shared_ptr<const ReportSnapshot>, SnapshotQuery> reportSnapshotProvider;

// The snapshot of a request, resolved at the moment it computes; none without a store or
// while no one is signed in (nothing is summed behind the lock). It computes again when the
// orders of its range, the environment, the profit permission or the signed-in member's
// presence change (the change of day at midnight alone does not). A year of figures is large:
// a request that nothing watches is released; the reports screen keeps its few recent ones.
// The snapshot is shared with the snapshot's own provider: a screen that reads it at every
// rebuild holds no copy of a range's rows of every product sold (null without a store).
extern const state::StreamProviderFamily<std::shared_ptr<const ReportSnapshot>, ReportRequest> reportProvider;

// The net profit of a range: the sales profit less the expenses and salaries paid in it.
struct NetProfitData {
    NetProfitResult result;
    QString currencyCode;
    // Every expense category, archived ones too, to name the category lines.
    std::vector<ExpenseCategoryRow> categories;
    bool expensesEnabled = false;

    friend bool operator==(const NetProfitData& a, const NetProfitData& b);
};

// The net profit of a request, or none where it is not shown: both the expenses and the
// payroll switch off, no profit right, no store, or profit hidden by the member or the
// device. Released, like the report, when nothing watches it.
extern const state::StreamProviderFamily<std::optional<NetProfitData>, ReportRequest> reportNetProvider;

} // namespace tarlex::reports
