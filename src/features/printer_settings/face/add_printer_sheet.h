#pragma once

// The sheet in which a user finds a printer, prints a test page on it and saves it. The
// sheet's content shows the flow's present step and rebuilds when the step changes.

#include "features/printer_settings/add_printer/flow/printer_pick_hooks.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {
class AdaptiveSheet;
}

namespace tarlex::printer_settings {

class AddPrinterFlow;

class AddPrinterFlowView final : public QWidget {
    // No meta-object: no signals, and moc cannot read the printing headers.
    Q_DISABLE_COPY_MOVE(AddPrinterFlowView)

public:
    AddPrinterFlowView(state::ProviderContainer& container, std::optional<int> storeReceiptWidthMm,
        std::optional<PrinterPickHooks> hooks, std::function<void(const printing::SavedPrinter&)> onSaved,
        QWidget* parent = nullptr);
    ~AddPrinterFlowView() override;

    AddPrinterFlow& flow() { return *m_flow; }
    QWidget* stepWidget() const { return m_step; }

private:
    void rebuild();
    // The first control of the step shown now, none while it has none that takes the keys.
    QWidget* firstStepControl() const;
    QWidget* buildType();
    QWidget* buildList();
    QWidget* buildA4();
    QWidget* buildManual();
    QWidget* column(QWidget* backLink, QWidget* part);

    state::ProviderContainer& m_container;
    std::unique_ptr<AddPrinterFlow> m_flow;
    QWidget* m_step = nullptr;
    // The step's own content under its way back, when it has one.
    QWidget* m_part = nullptr;
};

// Opens the flow over the window of `context`, reading and writing the very providers of the
// screen that opened it; `done` gets the saved printer, or none when the sheet was dismissed.
// With `hooks` the printer is saved by them, for the purpose of the screen that gave them.
// Throws StateError when `context` lies in no subtree marked with a container.
ui::AdaptiveSheet* showAddPrinterSheet(const QWidget* context, std::optional<int> storeReceiptWidthMm,
    std::function<void(std::optional<printing::SavedPrinter>)> done, std::optional<PrinterPickHooks> hooks = {});

// The same flow for another screen's own purpose, starting at the device list.
ui::AdaptiveSheet* showPrinterPickSheet(const QWidget* context, const QString& title, PrinterPickHooks hooks,
    std::function<void(std::optional<printing::SavedPrinter>)> done);

} // namespace tarlex::printer_settings
