/*
 * Turns a print outcome into its fixed text by a plain switch.
 */
#include "services/print_service/print_outcome.h"

namespace tarlex {

QString printOutcomeText(PrintOutcome outcome)
{
    switch (outcome) {
    case PrintOutcome::printed:
        return QStringLiteral("PrintOutcome.printed");
    case PrintOutcome::shared:
        return QStringLiteral("PrintOutcome.shared");
    case PrintOutcome::cancelled:
        return QStringLiteral("PrintOutcome.cancelled");
    case PrintOutcome::noPrinter:
        return QStringLiteral("PrintOutcome.noPrinter");
    case PrintOutcome::failed:
        // Leaves the switch for the shared last return, which a value outside the enumerators
        // would reach too.
        break;
    }
    return QStringLiteral("PrintOutcome.failed");
}

} // namespace tarlex
