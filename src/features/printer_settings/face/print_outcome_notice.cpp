/*
 * Turns a finished print into a notice in the window around the given widget: the outcome picks
 * the kind, the options decide which actions follow, and printOutcomeMessage gives the text.
 */
#include "features/printer_settings/face/print_outcome_notice.h"

#include "features/printer_settings/state/printer_visuals.h"
#include "ui/catalogue.h"
#include "ui/controls/notices.h"

#include <QWidget>

namespace tarlex {

void showPrintOutcome(const QWidget* context, const PrintResult& result, const PrintOutcomeNoticeOptions& options)
{
    // Looked up before anything else, so a widget without a notice host ends the call before the
    // catalogue is read or an action is built.
    const std::optional<ui::Notices> notices = ui::Notices::maybeOf(context);
    if (!notices)
        return;
    const AppLocalizations l = ui::catalogueOf(context);
    ui::NoticeKind kind = ui::NoticeKind::error;
    switch (result.outcome) {
    case PrintOutcome::printed:
    case PrintOutcome::shared:
        kind = ui::NoticeKind::success;
        break;
    case PrintOutcome::cancelled:
        kind = ui::NoticeKind::info;
        break;
    case PrintOutcome::noPrinter:
        kind = ui::NoticeKind::warning;
        break;
    case PrintOutcome::failed:
        break;
    }
    std::vector<ui::NoticeAction> actions;
    // A failure or a missing printer offers all the actions that have a callback. A cancelled
    // print with offerWhenCancelled set offers the other printer and the system dialog, but no
    // retry.
    const bool problem = result.outcome == PrintOutcome::failed || result.outcome == PrintOutcome::noPrinter;
    const bool offered = problem || (options.offerWhenCancelled && result.outcome == PrintOutcome::cancelled);
    if (problem && options.onRetry)
        actions.push_back({ l.partnerCardRetry(), options.onRetry });
    if (offered && options.chooseOtherPrinter)
        actions.push_back({ l.printingChooseOther(), options.chooseOtherPrinter });
    if (offered && options.systemDialog)
        actions.push_back({ l.printingSystemDialog(), options.systemDialog });
    notices->show(printOutcomeMessage(l, result), kind, std::move(actions));
}

} // namespace tarlex
