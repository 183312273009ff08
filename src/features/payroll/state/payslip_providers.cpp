/*
 * Loads a payout's slip in one pass. The payout row is read first, because an unknown id completes
 * with null before anything else is touched, and because its employee id leads to the employee;
 * the store's time zone and the settled entries join it in one shared object.
 */
#include "features/payroll/state/payslip_providers.h"

#include "data/providers/employee_repository_provider.h"
#include "data/providers/payroll_repository_provider.h"
#include "data/providers/store_repository_provider.h"
#include "data/repositories/employee_repository.h"
#include "data/repositories/payroll_repository.h"
#include "data/repositories/store_repository.h"

namespace tarlex::payroll {

const state::FutureProviderFamily<PayslipValue, QString> payslipProvider(
    [](state::Ref& ref, const QString& payoutId, state::Completer<PayslipValue> done) {
        std::shared_ptr<PayrollRepository> repository = ref.read(payrollRepositoryProvider);
        std::optional<SalaryPayoutRow> payout = repository->payoutById(payoutId);
        if (!payout) {
            done.complete(nullptr);
            return;
        }
        auto slip = std::make_shared<PayslipData>();
        const std::optional<StoreRow> store = ref.read(storeRepositoryProvider)->currentStore();
        slip->timeZone = store ? store->timezone : QStringLiteral("UTC");
        slip->employee = ref.read(employeeRepositoryProvider)->employee(payout->employeeId);
        slip->entries = repository->entriesOfPayout(payoutId);
        // Moved only now: the employee lookup above still reads the employee id from this row.
        slip->payout = std::move(*payout);
        done.complete(std::move(slip));
    },
    { .name = "payslipProvider" });

} // namespace tarlex::payroll
