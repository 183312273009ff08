/*
 * Turns a stored payroll error or a month key into text for the pages.
 */
#include "features/payroll/state/payroll_bits.h"

#include "data/repositories/payroll_repository.h"
#include "l10n/gen/app_localizations.h"
#include "l10n/labels.h"
#include "l10n/month_names.h"

namespace tarlex::payroll {

QString payrollMessageFor(const AppLocalizations& t, const std::exception_ptr& error, const QString& month)
{
    try {
        // Rethrowing a null pointer is undefined behaviour, so an empty error skips the throw and
        // ends at the generic text below.
        if (error)
            std::rethrow_exception(error);
    } catch (const PayrollException& e) {
        return payrollErrorText(t, e.code(), month);
    } catch (...) {
    }
    return t.commonErrorGeneric();
}

QString payrollMonthText(const AppLocalizations& t, const QString& monthKey)
{
    return monthTitle(t, monthKey);
}

} // namespace tarlex::payroll
