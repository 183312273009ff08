/*
 * Derives the whole page from its inputs in one pass. It first settles what the store allows, then
 * which printer is edited, then one entry per saved printer, and last the values that depend on
 * those. The edited printer may be none while the shown one is always filled, so previews have
 * something to draw. Nothing is stored or changed here.
 */
#include "features/printer_settings/state/printer_page.h"

#include "core/profiles/business_profiles.h"

namespace tarlex::printer_settings {

using printing::PrinterRole;
using printing::SavedPrinter;

std::vector<PrinterAction> printerActions(bool isReceipt, bool holdsKitchen, bool mayManage, bool kitchenRoleOffered)
{
    std::vector<PrinterAction> actions;
    // Without the permission the menu is empty, not disabled. With it, a receipt printer on a page
    // that offers no kitchen role gets remove alone.
    if (!mayManage) {
        return actions;
    }
    if (!isReceipt) {
        actions.push_back(PrinterAction::receipt);
    }
    if (kitchenRoleOffered) {
        actions.push_back(holdsKitchen ? PrinterAction::stopKitchen : PrinterAction::kitchen);
    }
    actions.push_back(PrinterAction::remove);
    return actions;
}

PrinterPagePlan planPrinterPage(const printing::PrinterSettings& settings, const std::optional<PrinterStoreInfo>& store,
    bool kitchenSetupEnabled, bool mayManage, const QString& selectedId)
{
    PrinterPagePlan plan;
    plan.mayManage = mayManage;
    const std::optional<QString> businessType
        = store ? std::optional<QString>(store->store.businessTypeKey) : std::nullopt;
    // The single kitchen role and the stations exclude each other: switching the kitchen setup on
    // withdraws the role even for a business type whose profile has a kitchen.
    plan.kitchenRoleOffered = profileFor(businessType).modules.kitchen && !kitchenSetupEnabled;
    plan.stationsShown = kitchenSetupEnabled;

    plan.edited = settings.byId(selectedId);
    // An id that matches no saved printer, such as one just removed, falls back to the receipt
    // printer.
    if (!plan.edited) {
        plan.edited = settings.receiptPrinter();
    }
    plan.shown = plan.edited.value_or(SavedPrinter::builtInDefault());
    // Without a store the paper is worked out for 80 mm.
    const int receiptWidth = store ? static_cast<int>(store->store.receiptWidthMm) : 80;
    plan.paper = plan.shown.effectivePaper(receiptWidth);

    const std::optional<SavedPrinter> receipt = settings.receiptPrinter();
    const auto kitchenRole = settings.roles.find(PrinterRole::kitchen);
    const std::optional<QString> kitchenId
        = kitchenRole == settings.roles.end() ? std::nullopt : std::optional<QString>(kitchenRole->second);
    const bool selectionShown = settings.printers.size() > 1;
    bool anyKitchen = false;
    for (const SavedPrinter& printer : settings.printers) {
        SavedPrinterEntry entry;
        entry.printer = printer;
        entry.isReceipt = receipt && receipt->id == printer.id;
        // With no kitchen role assigned kitchenId is none, which equals no printer's id, so no
        // entry holds the kitchen.
        entry.holdsKitchen = kitchenId == printer.id;
        entry.selected = selectionShown && plan.edited && plan.edited->id == printer.id;
        entry.actions = printerActions(entry.isReceipt, entry.holdsKitchen, mayManage, plan.kitchenRoleOffered);
        anyKitchen = anyKitchen || entry.holdsKitchen;
        plan.entries.push_back(std::move(entry));
    }
    // Needs the finished loop: the hint shows only when no saved printer holds the role and the
    // user could assign it.
    plan.kitchenHint = !plan.empty() && plan.kitchenRoleOffered && mayManage && !anyKitchen;
    plan.settingsForHeading = selectionShown;
    plan.hasLogo = store && store->store.logoPath && !store->store.logoPath->trimmed().isEmpty();
    plan.storeLanguage = store ? store->store.displayLocale : QStringLiteral("ar");
    // The printer's own language comes before the store's, and "ar" stands in when the result is
    // empty. A printer set to "de" in a "ckb" store previews in "de", while storeLanguage stays
    // "ckb".
    if (plan.shown.locale) {
        plan.previewLanguage = *plan.shown.locale;
    } else {
        plan.previewLanguage = store ? store->store.displayLocale : QStringLiteral("ar");
    }
    if (plan.previewLanguage.isEmpty()) {
        plan.previewLanguage = QStringLiteral("ar");
    }
    if (plan.storeLanguage.isEmpty()) {
        plan.storeLanguage = QStringLiteral("ar");
    }
    return plan;
}

} // namespace tarlex::printer_settings
