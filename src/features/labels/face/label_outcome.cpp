/*
 * Turns the result of a label print into one notice: the outcome picks the text and the kind, and
 * a print that failed or found no printer also gets up to two actions, retry and choosing another
 * printer.
 */
#include "features/labels/face/label_outcome.h"

#include "app_state/router/router.h"
#include "app_state/router/routes.h"
#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "features/printer_settings/state/printer_visuals.h"
#include "ui/catalogue.h"
#include "ui/container_scope.h"
#include "ui/controls/notices.h"

namespace tarlex::labels {

namespace {

// Falls back to "no": a missing container or an exception while reading the permission hides the
// settings action and lets the notice appear all the same.
bool mayManageDevice(const QWidget* context)
{
    try {
        state::ProviderContainer* container = ui::containerScopeOf(context);
        return container && container->read(app_state::canProvider(QStringLiteral("device.manage")));
    } catch (...) {
        return false;
    }
}

} // namespace

void showLabelOutcome(const QWidget* context, std::optional<printing::PrinterFailureKind> failure,
    std::function<void()> retry, PrintOutcome outcome, int count, const LabelOutcomeOptions& options)
{
    const std::optional<ui::Notices> notices = ui::Notices::maybeOf(context);
    // With nowhere to show a notice the outcome goes untold, and retry is dropped without being
    // called.
    if (!notices)
        return;
    const AppLocalizations l = ui::catalogueOf(context);
    const bool needsHelp = outcome == PrintOutcome::failed || outcome == PrintOutcome::noPrinter;
    // The permission is looked up last, only when help is needed, the caller allows the settings
    // and a router is given.
    const bool offerSettings = needsHelp && options.offerSettings && options.router && mayManageDevice(context);

    QString text;
    ui::NoticeKind kind = ui::NoticeKind::success;
    switch (outcome) {
    case PrintOutcome::printed:
        text = options.test ? l.labelsTestSent() : l.labelsPrintedOk(QString::number(count));
        if (!options.file.isEmpty())
            text += QLatin1Char('\n') + printOutcomeMessage(l, PrintResult::savedTo(options.file));
        // Lost barcodes turn a success into a warning. With count 12, a file and 2 unprintable
        // entries, the notice has three parts: the count, the file, the barcode remark. The 2
        // itself is not shown.
        if (options.unprintable > 0) {
            text += QLatin1Char('\n') + l.labelsBarcodeUnprintable();
            kind = ui::NoticeKind::warning;
        }
        break;
    case PrintOutcome::shared:
        text = printOutcomeMessage(l, PrintResult::of(PrintOutcome::shared));
        break;
    case PrintOutcome::cancelled:
        text = l.labelsPrintCancelled();
        kind = ui::NoticeKind::info;
        break;
    case PrintOutcome::noPrinter:
        text = l.labelsPrintNoPrinter();
        kind = ui::NoticeKind::warning;
        break;
    case PrintOutcome::failed:
        // The failure kind is used in this case only; it may be empty.
        text = printOutcomeMessage(l, PrintResult::failedWith(failure));
        kind = ui::NoticeKind::error;
        break;
    }
    std::vector<ui::NoticeAction> actions;
    if (needsHelp && retry)
        actions.push_back({ l.partnerCardRetry(), std::move(retry) });
    if (offerSettings) {
        // The notice can stay up longer than the router lives. QPointer becomes null when the
        // router is deleted, and the tap then does nothing.
        QPointer<app_state::Router> router(options.router);
        actions.push_back({ l.printingChooseOther(), [router] {
                               if (router)
                                   router->push(app_state::Routes::settingsLabels());
                           } });
    }
    notices->show(text, kind, std::move(actions));
}

} // namespace tarlex::labels
