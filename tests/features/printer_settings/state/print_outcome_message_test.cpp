/*
 * Checks the sentence shown to the user after a print attempt. A PrintResult is built through its
 * factory functions, given to printOutcomeMessage together with a localization, and the returned
 * text is compared. The first test covers plain outcomes and kinds of failure in English; the
 * second covers printing into a file, in five languages.
 */
#include "features/printer_settings/state/printer_visuals.h"
#include "l10n/gen/app_localizations.h"
#include "platform/printing/print_labels.h"
#include "platform/printing/printer_failure.h"
#include "services/print_service/print_outcome.h"

#include <gtest/gtest.h>

#include <optional>

namespace print_outcome_message_test {

using namespace tarlex;
using namespace tarlex::printing;

namespace {

TEST(PrintOutcomeMessage, EveryResultHasItsOwnText)
{
    // l refers into labels, so labels has to stay alive for the whole test.
    const PrintLabels labels(QStringLiteral("en"));
    const AppLocalizations& l = labels.l10n();
    struct Case {
        const char* name;
        PrintResult result;
        QString text;
    };
    // A failure without a kind and one of kind unknown share the general failure text; the other
    // failure kinds here have a more specific one.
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
        SCOPED_TRACE(c.name);
        EXPECT_EQ(printOutcomeMessage(l, c.result), c.text);
    }
    // The table compares localization texts with each other, so one literal pins the actual
    // English wording.
    EXPECT_EQ(l.printingOutcomePrinted(), QStringLiteral("Printed."));
    // printOutcomeText yields a fixed identifier and takes no localization, unlike the message
    // above.
    EXPECT_EQ(printOutcomeText(PrintOutcome::noPrinter), QStringLiteral("PrintOutcome.noPrinter"));
}

// Printed into a file from the dialog: the text names the file, whole and left to right in
// every language, so that it can be found again.
TEST(PrintOutcomeMessage, AFileFromTheDialogIsNamed)
{
    const QString file = QStringLiteral("/home/rawa/INV-7.pdf");
    // U+2066 opens a left-to-right isolate and U+2069 closes it. Without them, the slashes of the
    // path could be reordered inside an Arabic or Kurdish sentence.
    EXPECT_EQ(printOutcomeMessage(PrintLabels(QStringLiteral("en")).l10n(), PrintResult::savedTo(file)),
        QStringLiteral("Saved as a PDF: \u2066/home/rawa/INV-7.pdf\u2069"));
    for (const char* language : { "de", "ar", "ckb", "kmr" }) {
        SCOPED_TRACE(language);
        const PrintLabels labels { QString::fromLatin1(language) };
        const QString text = printOutcomeMessage(labels.l10n(), PrintResult::savedTo(file));
        EXPECT_TRUE(text.contains(QChar(0x2066) + file + QChar(0x2069))) << text.toStdString();
        // A saved file must not read as if paper had come out of a printer.
        EXPECT_NE(text, labels.l10n().printingOutcomePrinted());
    }
}

} // namespace

} // namespace print_outcome_message_test
