/*
 * Connects the printer picking flow to the label settings, so that a printer can be tried and then
 * kept for labels. showLabelPrinterSheet finds the provider container through the widget and
 * passes the flow the hooks built by labelPrinterHooks. A test prints through the connection
 * handed in by the flow and changes no setting, while a save writes the printer through
 * LabelSettingsFlow. Both report back through the flow's done callback, failures included.
 */
#include "features/labels/view/label_printer_sheet.h"

#include "core/state/provider_container.h"
#include "features/labels/flow/label_settings_flow.h"
#include "features/labels/state/label_ports.h"
#include "features/labels/state/label_texts.h"
#include "features/printer_settings/face/add_printer_sheet.h"
#include "features/printer_settings/state/printer_store.h"
#include "services/label_print/label_print_providers.h"
#include "ui/catalogue.h"
#include "ui/container_scope.h"

#include <QTimer>

namespace tarlex::labels {

printer_settings::PrinterPickHooks labelPrinterHooks(state::ProviderContainer& container, const QWidget* context)
{
    const AppLocalizations l = ui::catalogueOf(context);
    printer_settings::PrinterPickHooks hooks;
    hooks.saveLabel = l.labelsPrinterUse();
    hooks.testLabel = l.labelsTestPrint();
    hooks.sentText = l.labelsTestSent();
    hooks.testHint = l.labelsPrinterTestHint();
    // The hooks keep this bare pointer and run after this function has returned, so the container
    // must outlive them. The widget is needed only here, for the texts.
    state::ProviderContainer* c = &container;
    hooks.onTest = [c](const printing::SavedPrinter& printer, printing::TransportPtr transport,
                       printer_settings::PickTestDone done) {
        // The stored look with this candidate and the language it would get; nothing is stored.
        const LabelSettings settings = LabelSettingsFlow(labelPorts(*c)).withPrinter(printer);
        const std::optional<LabelTexts> texts = labelTextsFor(settings, c->read(printerStoreProvider));
        if (!texts) {
            // Without texts there is nothing to print. The failure is posted to the event loop, so
            // done runs after onTest has returned, not inside it.
            QTimer::singleShot(0, [done] { done({ std::nullopt, PrintOutcome::failed }, nullptr); });
            return;
        }
        LabelPrintOptions options;
        options.override = settings;
        options.via = std::move(transport);
        c->read(labelPrintServiceProvider)
            ->printData({ { 1, texts->sample(), QStringLiteral("sample") } }, std::move(options),
                [done](LabelPrintResult result) {
                    done({ result.failure, result.outcome }, nullptr);
                });
    };
    hooks.onSave = [c](const printing::SavedPrinter& printer, printer_settings::PickSaveDone done) {
        std::exception_ptr error;
        try {
            LabelSettingsFlow(labelPorts(*c)).usePrinter(printer);
        } catch (...) {
            // An exception from storing does not leave the hook: done receives it as a pointer,
            // which stays null when the save worked.
            error = std::current_exception();
        }
        QTimer::singleShot(0, [done, error] { done(error); });
    };
    return hooks;
}

void showLabelPrinterSheet(const QWidget* context, std::function<void(std::optional<printing::SavedPrinter>)> done)
{
    state::ProviderContainer* container = ui::containerScopeOf(context);
    if (!container) {
        // With no container around the widget no sheet opens, and done runs before this function
        // returns.
        done(std::nullopt);
        return;
    }
    const AppLocalizations l = ui::catalogueOf(context);
    printer_settings::showPrinterPickSheet(
        context, l.labelsPrinterChoose(), labelPrinterHooks(*container, context), std::move(done));
}

} // namespace tarlex::labels
