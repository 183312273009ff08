#pragma once

// The shift tests' store with a clock that stands still (Wednesday 18 March 2026, 10:00 in
// Baghdad), the back office switched on, this device as the owner's and a rate for USD, for
// the expense and payroll tests.

#include "../shifts/shifts_fixture.h"

#include "core/time/app_clock.h"

#include "support/fake_clock.h"
#include "support/fake_monotonic_clock.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

namespace tarlex {
class ExpenseRepository;
class EmployeeRepository;
class PayrollRepository;
}

namespace tarlex::back_office_test {

struct StillClock {
    StillClock();
    FakeClock wall;
    FakeMonotonicClock elapsed;
    std::shared_ptr<AppClock> clock;
};

struct BackOfficeStore : StillClock {
    explicit BackOfficeStore(std::vector<state::Override> extra = {});

    ExpenseRepository& expenses();
    PayrollRepository& payroll();
    EmployeeRepository& employees();
    // One USD in IQD, in millionths, as the store's rate.
    static constexpr int64_t kUsdRate = 1310LL * 1000000;

    shifts_test::ShiftStore store;
};

} // namespace tarlex::back_office_test
