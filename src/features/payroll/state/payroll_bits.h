#pragma once

// The two texts of the payroll pages: the message of a failed payroll write and a month as
// shown.

#include <QString>

#include <exception>

namespace tarlex {
class AppLocalizations;
}

namespace tarlex::payroll {

// The text of a PayrollException's code (`month` fills "payoutExists"); the generic text for
// anything else.
QString payrollMessageFor(const AppLocalizations& t, const std::exception_ptr& error, const QString& month = {});
// "March 2025" for "2025-03"; any other text unchanged.
QString payrollMonthText(const AppLocalizations& t, const QString& monthKey);

} // namespace tarlex::payroll
