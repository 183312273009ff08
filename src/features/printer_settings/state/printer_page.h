#pragma once

// What the printer settings page shows for the present settings, store, kitchen setup,
// permission and selection: which printer the lower sections edit, which sections and
// actions appear, and the paper and language of the preview. Pure, so that the page and its
// tests read the same decisions.

#include "core/kitchen/print_stations.h"
#include "features/printer_settings/state/printer_store.h"
#include "platform/printing/printer_settings.h"

#include <QString>

#include <optional>
#include <vector>

namespace tarlex::printer_settings {

// The entries of a saved printer's menu, in their order.
enum class PrinterAction { receipt, kitchen, stopKitchen, remove };

struct SavedPrinterEntry {
    printing::SavedPrinter printer;
    bool isReceipt = false;
    bool holdsKitchen = false;
    // Drawn as selected: only while more than one printer is saved.
    bool selected = false;
    std::vector<PrinterAction> actions;

    friend bool operator==(const SavedPrinterEntry&, const SavedPrinterEntry&) = default;
};

struct PrinterPagePlan {
    bool mayManage = false;
    // The single kitchen role is offered: the store's profile prints kitchen tickets and
    // stations are not in use.
    bool kitchenRoleOffered = false;
    bool stationsShown = false;
    // The saved printer the lower sections edit; none with no printer saved.
    std::optional<printing::SavedPrinter> edited;
    // The edited printer, or the print dialog standing in for it.
    printing::SavedPrinter shown;
    printing::PaperSize paper = printing::PaperSize::roll80;
    std::vector<SavedPrinterEntry> entries;
    bool kitchenHint = false;
    bool settingsForHeading = false;
    bool hasLogo = false;
    QString storeLanguage;
    QString previewLanguage;

    bool empty() const { return !edited.has_value(); }
};

PrinterPagePlan planPrinterPage(const printing::PrinterSettings& settings, const std::optional<PrinterStoreInfo>& store,
    bool kitchenSetupEnabled, bool mayManage, const QString& selectedId);

// The menu of one printer by its roles and what the page allows.
std::vector<PrinterAction> printerActions(bool isReceipt, bool holdsKitchen, bool mayManage, bool kitchenRoleOffered);

} // namespace tarlex::printer_settings
