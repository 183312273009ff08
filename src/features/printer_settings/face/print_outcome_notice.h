#pragma once

// How every screen that prints tells the user how the print went. The result's text alone is
// printOutcomeMessage (state/printer_visuals.h), for the faces and flows that show it in place.

#include "services/print_service/print_outcome.h"

#include <functional>

class QWidget;

namespace tarlex {

struct PrintOutcomeNoticeOptions {
    std::function<void()> onRetry {}; // offered for a failure or a missing printer
    // Offered with the retry when the screen can open the printer settings and the member
    // holds "device.manage"; the caller decides both.
    std::function<void()> chooseOtherPrinter {};
    // Prints this one document through the system's print dialog instead.
    std::function<void()> systemDialog {};
    // The actions also follow a cancelled print (a receipt that nothing printed yet).
    bool offerWhenCancelled = false;
};

// Shows the result as a notice in the window of `context`: success for printed and shared,
// information for cancelled, a warning for no printer, an error for a failure. Nothing is
// shown outside a window.
void showPrintOutcome(const QWidget* context, const PrintResult& result, const PrintOutcomeNoticeOptions& options = {});

} // namespace tarlex
