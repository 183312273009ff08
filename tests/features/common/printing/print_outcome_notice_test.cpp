/*
 * Checks that print results are turned into the right message for the user, by running a table of
 * outcomes and failure kinds through printOutcomeMessage with the English texts.
 */
#include "features/common/printing/print_outcome_notice.h"
#include "l10n/gen/app_localizations.h"
#include "platform/printing/print_labels.h"
#include "platform/printing/printer_failure.h"
#include "services/print_service/print_outcome.h"

#include <gtest/gtest.h>

#include <optional>

namespace print_outcome_notice_test {

using namespace tarlex;
using namespace tarlex::printing;

namespace {

TEST(PrintOutcomeMessage, EveryResultHasItsOwnText)
{
    const PrintLabels labels(QStringLiteral("en"));
    const AppLocalizations& l = labels.l10n();
    // The expected text comes from the same localizations as the message, so the table tests which
    // text is chosen and not how it is worded. A failure without a kind and one of unknown kind
    // share the general failure text.
    struct Case {
        const char* name;
        PrintResult result;
        QString text;
    };
    const Case cases[] = {
        { "printed", PrintResult::of(PrintOutcome::printed), l.printingOutcomePrinted() },
        { "shared", PrintResult::of(PrintOutcome::shared), l.printingOutcomeShared() },
        { "cancelled", PrintResult::of(PrintOutcome::cancelled), l.printingOutcomeCancelled() },
        { "no printer", PrintResult::of(PrintOutcome::noPrinter), l.printingOutcomeNoPrinter() },
        { "failed of no known kind", PrintResult::failedWith(std::nullopt), l.printingOutcomeFailed() },
        { "failed unknown", PrintResult::failedWith(PrinterFailureKind::unknown), l.printingOutcomeFailed() },
        { "not found", PrintResult::failedWith(PrinterFailureKind::notFound), l.printingFailNotFound() },
        { "timeout", PrintResult::failedWith(PrinterFailureKind::timeout), l.printingFailTimeout() },
        { "busy", PrintResult::failedWith(PrinterFailureKind::busy), l.printingFailBusy() },
        { "rejected", PrintResult::failedWith(PrinterFailureKind::rejected), l.printingFailRejected() },
        { "unsupported", PrintResult::failedWith(PrinterFailureKind::unsupported), l.printingFailUnsupported() },
    };
    for (const Case& c : cases) {
        // Names the failing row in the output, as the expectation is the same line for each case.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(printOutcomeMessage(l, c.result), c.text);
    }
    // One literal pins the language, which the table cannot do: it would pass in any locale.
    EXPECT_EQ(l.printingOutcomePrinted(), QStringLiteral("Printed."));
    // printOutcomeText gives the name of the enum value, not a translated message.
    EXPECT_EQ(printOutcomeText(PrintOutcome::noPrinter), QStringLiteral("PrintOutcome.noPrinter"));
}

} // namespace

} // namespace print_outcome_notice_test
