/*
 * Builds a store for back office tests with a clock that moves only when told to, an owner signed
 * in and a USD to IQD rate already in force. The clock has to exist before the store, because it
 * is handed over as a provider override while the store is constructed. The accessors then fetch
 * the repositories from that store's container.
 */
#include "back_office_fixture.h"

#include "data/db/app_database.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/employee_repository_provider.h"
#include "data/providers/expense_repository_provider.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/payroll_repository_provider.h"
#include "data/repositories/currency_repository.h"
#include "data/repositories/kv_repository.h"
#include "data/repositories/store_repository.h"

#include "support/event_loop.h"

namespace tarlex::back_office_test {

namespace {

std::vector<state::Override> withClock(const std::shared_ptr<AppClock>& clock, std::vector<state::Override> extra)
{
    // Added to the caller's own overrides, so a test can replace other providers and still get the
    // fixed clock.
    extra.push_back(appClockProvider.overrideWithValue(clock));
    return extra;
}

} // namespace

// Wall time starts at 07:00 UTC and stands still; the AppClock is built on the wall and elapsed
// sources, which the fixture moves by hand.
StillClock::StillClock()
    : wall(QDateTime(QDate(2026, 3, 18), QTime(7, 0, 0), Qt::UTC))
    , clock(std::make_shared<AppClock>(wall, elapsed))
{
}

BackOfficeStore::BackOfficeStore(std::vector<state::Override> extra)
    : store(true, withClock(clock, std::move(extra)))
{
    store.container.read(kvRepositoryProvider)->identity().deviceProfile().set(QStringLiteral("owner"));
    store.signIn(QStringLiteral("owner"));
    store.currencies().setRate(QStringLiteral("USD"), QStringLiteral("IQD"), kUsdRate, QStringLiteral("owner"));
    // The rate begins now; the clock moves on so that it is in force.
    wall.set(QDateTime(QDate(2026, 3, 18), QTime(7, 1, 0), Qt::UTC));
    // Elapsed time moves by the same minute as the wall, 07:00 to 07:01, so the two sources stay
    // in step.
    elapsed.advance(std::chrono::minutes(1));
    tarlex::test::drainEvents();
}

// Read from the container on each call, as in the two accessors below; the fixture keeps no
// pointer of its own.
ExpenseRepository& BackOfficeStore::expenses()
{
    return *store.container.read(expenseRepositoryProvider);
}

PayrollRepository& BackOfficeStore::payroll()
{
    return *store.container.read(payrollRepositoryProvider);
}

EmployeeRepository& BackOfficeStore::employees()
{
    return *store.container.read(employeeRepositoryProvider);
}

} // namespace tarlex::back_office_test
