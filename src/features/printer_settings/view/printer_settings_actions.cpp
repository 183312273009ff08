// What the printer page does: test prints with their follow-up questions, selection, removal,
// adding a printer, and the one way every change is written.

#include "app_state/router/screen_registry.h"
#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "features/printer_settings/add_printer/view/add_printer_opener.h"
#include "features/printer_settings/face/print_outcome_notice.h"
#include "features/printer_settings/flow/printer_settings_flow.h"
#include "features/printer_settings/state/printer_visuals.h"
#include "features/printer_settings/view/printer_settings_screen.h"
#include "platform/printing/printer_settings_store.h"
#include "ui/catalogue.h"
#include "ui/controls/confirm_dialog.h"
#include "ui/controls/notices.h"

namespace tarlex::printer_settings {

using printing::PrinterSettings;
using printing::SavedPrinter;

namespace {

// The stored settings as the page shows them now; none while they load or failed.
std::optional<PrinterSettings> shownSettings(state::ProviderContainer& container)
{
    const state::AsyncValue<PrinterSettings> value = container.read(printing::printerSettingsProvider);
    // The value is dereferenced only after hasValue, and the result is a copy that later changes
    // to the provider do not touch.
    return value.hasValue() ? std::optional<PrinterSettings>(*value.valueOrNull()) : std::nullopt;
}

} // namespace

// Runs the change at once and tells whether it came through. A std::exception ends as a general
// error notice and false; anything else thrown passes on to the caller. Because the change has
// finished before this returns, a lambda may capture locals by reference, as offerA4 does to get
// its result out.
bool PrinterSettingsScreen::write(const std::function<void()>& change)
{
    try {
        change();
    } catch (const std::exception&) {
        ui::showNotice(this, ui::catalogueOf(this).commonErrorGeneric(), ui::NoticeKind::error);
        return false;
    }
    return true;
}

// Moves only the page's own selection; nothing is written to the settings, which is why it needs
// no write().
void PrinterSettingsScreen::select(const SavedPrinter& printer)
{
    m_selectedId = printer.id;
    rebuild();
}

void PrinterSettingsScreen::printTest()
{
    // The flag is lowered only in afterTest, so a second press, or a retry from an older notice,
    // does nothing while a test is running.
    if (m_busy) {
        return;
    }
    m_busy = true;
    // The fallback banner belongs to the previous test and goes away as soon as a new one starts.
    m_fallbackShown = false;
    rebuild();
    // The page may be closed before the result arrives. QPointer becomes null when the widget is
    // deleted, and the result is then dropped.
    QPointer<PrinterSettingsScreen> self(this);
    PrinterSettingsFlow(printerSettingsPorts(m_container)).printTestPage([self](const PrintResult& result) {
        if (self) {
            self->afterTest(result);
        }
    });
}

void PrinterSettingsScreen::afterTest(const PrintResult& result)
{
    m_busy = false;
    // The settings are read again when the result is in, not when the test began. If they hold no
    // value at that moment, default settings supply the printer, so the follow-up can still be
    // decided.
    const SavedPrinter receipt = shownSettings(m_container).value_or(PrinterSettings {}).effectiveReceiptPrinter();
    const TestFollowUp followUp = testFollowUp(result, receipt);
    // The failure stays in its notice; the fallback is told on the page beside it, so that
    // neither hides the other.
    m_fallbackShown = followUp == TestFollowUp::dialogFallback;
    // Both flags are set by now, so this one rebuild ends the busy state and shows or hides the
    // fallback banner before the notice and the question appear.
    rebuild();
    PrintOutcomeNoticeOptions options;
    options.onRetry = [self = QPointer<PrinterSettingsScreen>(this)] {
        if (self) {
            self->printTest();
        }
    };
    showPrintOutcome(this, result, options);
    // The printer read above is handed along as a copy through askCameOut and offerA4, so the
    // questions stay about the same record even if the settings change while a dialog is open.
    if (followUp == TestFollowUp::askCameOut) {
        askCameOut(receipt);
    }
}

void PrinterSettingsScreen::askCameOut(const SavedPrinter& printer)
{
    const AppLocalizations l = ui::catalogueOf(this);
    QPointer<PrinterSettingsScreen> self(this);
    ui::showConfirmDialog(this,
        { .title = l.printingTestAskQuestion(), .confirmLabel = l.commonYes(), .cancelLabel = l.commonNo() },
        [self, printer](bool cameOut) {
            // A yes ends the follow-up with nothing stored; only a negative answer leads on to the
            // A4 offer.
            if (!cameOut && self) {
                self->offerA4(printer);
            }
        });
}

void PrinterSettingsScreen::offerA4(const SavedPrinter& printer)
{
    // A printer for which asA4Network gives nothing has no form to switch to, so the follow-up
    // ends here without a second dialog.
    if (!printer.asA4Network()) {
        return;
    }
    const AppLocalizations l = ui::catalogueOf(this);
    QPointer<PrinterSettingsScreen> self(this);
    ui::showConfirmDialog(this,
        { .title = l.printingSwitchToA4(),
            .confirmLabel = l.printingSwitchToA4(),
            .message = l.printingTestAskNoHint(),
            .cancelLabel = l.commonBack() },
        [self, printer](bool confirmed) {
            if (!confirmed || !self) {
                return;
            }
            // Filled by the lambda inside write(), which the && evaluates first. The selection
            // moves only if nothing was thrown and switchToA4 returned a printer; otherwise the
            // page keeps its present selection.
            std::optional<SavedPrinter> a4;
            if (self->write(
                    [&] { a4 = PrinterSettingsFlow(printerSettingsPorts(self->m_container)).switchToA4(printer); })
                && a4) {
                self->m_selectedId = a4->id;
                self->rebuild();
            }
        });
}

void PrinterSettingsScreen::remove(const SavedPrinter& printer)
{
    const AppLocalizations l = ui::catalogueOf(this);
    QPointer<PrinterSettingsScreen> self(this);
    ui::showConfirmDialog(this,
        { .title = l.printingRemoveTitle(),
            .confirmLabel = l.printingRemove(),
            .message = l.printingRemoveBody(printing::savedPrinterTitle(l, printer)),
            .destructive = true,
            .challenge = true },
        [self, printer](bool confirmed) {
            if (!confirmed || !self) {
                return;
            }
            // The id about to be removed must not stay selected, whereas a selection of another
            // printer is kept.
            if (self->m_selectedId == printer.id) {
                self->m_selectedId.clear();
            }
            // The result is not needed: a failure has already shown its notice, and the page is
            // rebuilt either way.
            self->write(
                [&] { PrinterSettingsFlow(printerSettingsPorts(self->m_container)).removePrinter(printer.id); });
            self->rebuild();
        });
}

void PrinterSettingsScreen::add()
{
    const std::optional<int64_t> width = storeReceiptWidthMm(m_container);
    QPointer<PrinterSettingsScreen> self(this);
    const AddPrinterOpener open = m_container.read(addPrinterOpenerProvider);
    open(this, width, [self](std::optional<SavedPrinter> saved) {
        // Without a saved printer the page stays as it was, with neither a rebuild nor a notice.
        if (!saved || !self) {
            return;
        }
        // Set before the rebuild, so that the page is built with the new printer already selected.
        self->m_selectedId = saved->id;
        self->rebuild();
        const AppLocalizations l = ui::catalogueOf(self);
        ui::showNotice(self, l.printingSavedToast(printing::savedPrinterTitle(l, *saved)), ui::NoticeKind::success);
    });
}

void registerPrinterSettingsScreen(app_state::ScreenRegistry& registry)
{
    // What is registered is a factory: every call builds a new screen from the container of its
    // request.
    registry.add(QStringLiteral("PrinterSettingsScreen"),
        [](const app_state::ScreenRequest& request, QWidget& parent) -> QWidget* {
            return new PrinterSettingsScreen(request.container, &parent);
        });
}

} // namespace tarlex::printer_settings
