// The payroll overview of a large staff: every employee's line from the open entries and the
// month's payouts, which are grouped by employee once rather than searched per employee.

#include "features/payroll/state/payroll_providers.h"

#include <benchmark/benchmark.h>

namespace {

using namespace tarlex;

// The rows are built once, before the timed loop. Each employee gets three entries and every
// second one a payout for the month asked for, so 100 employees bring 300 entries and 50 payouts.
void BM_PayrollOverview(benchmark::State& state)
{
    const int count = int(state.range(0));
    std::vector<EmployeeRow> employees;
    std::vector<EmployeeAdvanceRow> entries;
    std::vector<SalaryPayoutRow> payouts;
    for (int i = 0; i < count; ++i) {
        EmployeeRow employee;
        employee.id = QStringLiteral("e%1").arg(i);
        employee.name = employee.id;
        employee.salaryCurrency = i % 3 == 0 ? QStringLiteral("USD") : QStringLiteral("IQD");
        employee.baseSalaryMinor = 500000;
        employee.isActive = true;
        employees.push_back(employee);
        for (int j = 0; j < 3; ++j) {
            EmployeeAdvanceRow entry;
            entry.id = QStringLiteral("a%1-%2").arg(i).arg(j);
            entry.employeeId = employee.id;
            // The middle entry is a bonus of 2000, the other two are advances of 1000 and 3000, so
            // both kinds occur for each employee.
            entry.typeKey = j == 1 ? QStringLiteral("bonus") : QStringLiteral("advance");
            entry.currencyCode = employee.salaryCurrency;
            entry.amountMinor = 1000 * (j + 1);
            entries.push_back(entry);
        }
        if (i % 2 == 0) {
            SalaryPayoutRow payout;
            payout.id = QStringLiteral("p%1").arg(i);
            payout.employeeId = employee.id;
            payout.monthYear = QStringLiteral("2026-03");
            payouts.push_back(payout);
        }
    }
    for (auto _ : state) {
        const payroll::PayrollOverview overview
            = payroll::buildPayrollOverview(QStringLiteral("2026-03"), employees, entries, payouts);
        // The call to toPay() is inside the loop, so its cost is counted with the building.
        benchmark::DoNotOptimize(overview.toPay());
    }
    // Gives Complexity() the size to fit the times of 100, 1000 and 5000 against. A search through
    // all entries for each employee would show there as quadratic growth.
    state.SetComplexityN(count);
}
BENCHMARK(BM_PayrollOverview)->Arg(100)->Arg(1000)->Arg(5000)->Complexity();

} // namespace

BENCHMARK_MAIN();
