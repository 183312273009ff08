// The sections of the loaded printer page, top to bottom.

#include "core/state/provider_container.h"
#include "features/pos/state/kitchen_setup.h"
#include "features/printer_settings/face/print_options.h"
#include "features/printer_settings/flow/printer_settings_flow.h"
#include "features/printer_settings/state/print_options.h"
#include "features/printer_settings/state/printer_visuals.h"
#include "features/printer_settings/view/printer_page_columns.h"
#include "features/printer_settings/view/printer_settings_screen.h"
#include "features/printer_settings/view/receipt_preview.h"
#include "features/printer_settings/view/saved_printer_list.h"
#include "features/printer_settings/view/station_printers_card.h"
#include "platform/printing/printing_providers.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/section_card.h"
#include "ui/controls/state_views.h"
#include "ui/fonts.h"
#include "ui/printing/printer_icons.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

namespace tarlex::printer_settings {

using printing::PrinterRole;
using printing::PrinterSettings;
using printing::SavedPrinter;

namespace printer_body_detail {

// Wraps content in a titled section. The key becomes the object name, and the title and hint may
// be empty, as for the card of the empty page.
QWidget* card(QWidget& parent, const QString& title, const QString& hint, QWidget* content, const char* key)
{
    auto* section = new ui::SectionCard({ .title = title, .subtitle = hint }, content, &parent);
    section->setObjectName(QString::fromLatin1(key));
    return section;
}

// Puts the sections below each other in the order of the vector, 16 apart and without outer
// margins.
QWidget* stack(QWidget& parent, const std::vector<QWidget*>& items)
{
    auto* column = new QWidget(&parent);
    column->setObjectName(QStringLiteral("printer-sections"));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    for (QWidget* item : items) {
        // Null entries are skipped, which lets sections() push the station card without asking
        // whether there is one.
        if (item != nullptr) {
            // The items arrive with the page's parent as their parent; from here on the column
            // owns them and deletes them with itself.
            item->setParent(column);
            layout->addWidget(item);
        }
    }
    return column;
}

} // namespace printer_body_detail

using printer_body_detail::card;

// Builds both halves of the page. Each first gets the given parent, then PrinterPageColumns makes
// itself the parent of both, so deleting the returned widget deletes the whole page content.
QWidget* PrinterSettingsScreen::body(QWidget& parent, const Loaded& loaded, const PrinterPagePlan& plan)
{
    QWidget* column = printer_body_detail::stack(parent, sections(parent, loaded, plan));
    auto* preview = new ReceiptPreviewCard(
        m_container, { loaded.store, plan.paper, plan.previewLanguage, plan.shown.printLogo }, &parent);
    return new PrinterPageColumns(column, preview, &parent);
}

// Decides which sections appear and in what order; stack() does the layout. Banners come first,
// then either the empty card or the saved printers, with the station card after them, the option
// cards only when the plan is not empty, and the platform note last. The plan carries the
// decisions, so the conditions here only read it.
std::vector<QWidget*> PrinterSettingsScreen::sections(
    QWidget& parent, const Loaded& loaded, const PrinterPagePlan& plan)
{
    const AppLocalizations l = ui::catalogueOf(this);
    std::vector<QWidget*> items;
    if (!plan.mayManage) {
        auto* banner = new ui::AppBanner({ .tone = ui::StatusTone::info, .message = l.printingReadOnly() }, &parent);
        banner->setObjectName(QStringLiteral("printer-read-only"));
        items.push_back(banner);
    }
    // Raised by afterTest when the test's follow-up is the dialog fallback; it stays until the
    // next test starts or ends with another follow-up.
    if (m_fallbackShown) {
        auto* banner
            = new ui::AppBanner({ .tone = ui::StatusTone::warn, .message = l.printingA4NetworkFail() }, &parent);
        banner->setObjectName(QStringLiteral("printer-a4-fallback"));
        items.push_back(banner);
    }
    // Made ahead of the branch because both sides place it, one after the empty card and the other
    // after the saved printers and the kitchen hint. It stays null when the plan shows no
    // stations.
    QWidget* stationCard = nullptr;
    if (plan.stationsShown) {
        AssignStation assign;
        // Without the right to manage, assign stays unset and the card is still shown, so the
        // targets can be read but no change has a way to be written.
        if (plan.mayManage) {
            assign = [this](const QString& station, const QString& target) {
                write([this, station, target] {
                    PrinterSettingsFlow(printerSettingsPorts(m_container)).assignStation(station, target);
                });
            };
        }
        stationCard = new StationPrintersCard(
            m_container, m_container.read(pos::kitchenSetupProvider).stations, loaded.settings, assign, &parent);
    }
    if (plan.empty()) {
        ui::EmptyState::Options empty { .icon = printing::icons::printer.codePoint,
            .title = l.printingEmptyTitle(),
            .message = l.printingEmptyHint() };
        // The same right decides about the button here and in savedCard: without it the empty page
        // explains itself but offers no action.
        if (plan.mayManage) {
            empty.actionLabel = l.printingAdd();
            empty.actionIcon = printing::icons::plus.codePoint;
            empty.onAction = [this] { add(); };
        }
        auto* state = new ui::EmptyState(empty, &parent);
        state->setObjectName(QStringLiteral("printer-empty"));
        items.push_back(card(parent, {}, {}, state, "printer-empty-card"));
        items.push_back(stationCard);
    } else {
        items.push_back(savedCard(parent, plan));
        if (plan.kitchenHint) {
            // The menu's ⋮ inside the text is drawn by the icon face.
            QLabel* hint = ui::plainTextLabel(ui::withIconSymbols(l.printingKitchenHint()),
                ui::themeOf(&parent).text().bodySmall.withColor(ui::paletteOf(&parent).mutedForeground), &parent);
            hint->setFont(ui::withIconGlyphs(hint->font()));
            // The accessible name keeps the catalogue text as it is, without the icon symbols put
            // into the visible text, which a screen reader could not read out sensibly.
            hint->setAccessibleName(l.printingKitchenHint());
            hint->setWordWrap(true);
            hint->setObjectName(QStringLiteral("printer-kitchen-hint"));
            items.push_back(hint);
        }
        items.push_back(stationCard);
        for (QWidget* option : optionCards(parent, loaded, plan)) {
            items.push_back(option);
        }
    }
    // Added after both branches, so the note closes the page whether or not there are printers.
    auto* platform = new ui::AppBanner(
        { .tone = ui::StatusTone::info,
            .message = printing::platformNote(l, m_container.read(printing::printerPlatformProvider)) },
        &parent);
    platform->setObjectName(QStringLiteral("printer-platform-note"));
    items.push_back(platform);
    return items;
}

// Builds the list of saved printers with its callbacks. Each callback left unset stands for an
// action that is not available: selecting is open to everyone, the changes need mayManage, and the
// kitchen ones also need kitchenRoleOffered.
QWidget* PrinterSettingsScreen::savedCard(QWidget& parent, const PrinterPagePlan& plan)
{
    const AppLocalizations l = ui::catalogueOf(this);
    SavedPrinterCallbacks callbacks;
    callbacks.select = [this](const SavedPrinter& printer) { select(printer); };
    if (plan.mayManage) {
        // The role changes are written at once through write(), so a failure ends in its notice
        // instead of leaving the callback as an exception.
        callbacks.useForReceipts = [this](const SavedPrinter& printer) {
            write([this, id = printer.id] {
                PrinterSettingsFlow(printerSettingsPorts(m_container)).assign(PrinterRole::receipt, id);
            });
        };
        // Unlike the role changes this one only opens the confirmation; the removal itself happens
        // in remove() after a yes.
        callbacks.remove = [this](const SavedPrinter& printer) { remove(printer); };
        if (plan.kitchenRoleOffered) {
            callbacks.useForKitchen = [this](const SavedPrinter& printer) {
                write([this, id = printer.id] {
                    PrinterSettingsFlow(printerSettingsPorts(m_container)).assign(PrinterRole::kitchen, id);
                });
            };
            // The printer passed in is ignored, since the flow's stopKitchen takes no id: it acts
            // on the kitchen role, not on the entry the call came from.
            callbacks.stopKitchen = [this](const SavedPrinter&) {
                write([this] { PrinterSettingsFlow(printerSettingsPorts(m_container)).stopKitchen(); });
            };
        }
    }
    // Stays null without the right to manage and goes into the card's trailing slot as such.
    QWidget* addButton = nullptr;
    if (plan.mayManage) {
        addButton = new ui::AppButton({ .label = l.printingAdd(),
                                          .onPressed = [this] { add(); },
                                          .variant = ui::AppButtonVariant::secondary,
                                          .icon = printing::icons::plus.codePoint },
            &parent);
        addButton->setObjectName(QStringLiteral("printer-add"));
    }
    auto* section = new ui::SectionCard({ .title = l.printingSavedTitle(), .trailing = addButton },
        makeSavedPrinterList(plan.entries, callbacks, &parent), &parent);
    section->setObjectName(QStringLiteral("printer-saved"));
    return section;
}

// Builds the option cards for the printer in plan.shown. No control edits that record in place:
// each one makes a changed copy and hands it to save, the single way to the flow. An unset save
// therefore makes the whole group read-only, while the cards still show the present values.
std::vector<QWidget*> PrinterSettingsScreen::optionCards(
    QWidget& parent, const Loaded& loaded, const PrinterPagePlan& plan)
{
    const AppLocalizations l = ui::catalogueOf(this);
    const SavedPrinter& printer = plan.shown;
    SavePrinter save;
    if (plan.mayManage) {
        save = [this](const SavedPrinter& changed) {
            // The whole record is handed over, not just the changed field, so a callback must
            // start from a full copy of the printer, as those below do.
            write([this, changed] { PrinterSettingsFlow(printerSettingsPorts(m_container)).savePrinter(changed); });
        };
    }
    std::vector<QWidget*> cards;
    if (plan.settingsForHeading) {
        QLabel* heading = ui::plainTextLabel(l.printingSettingsFor(printing::savedPrinterTitle(l, printer)),
            ui::themeOf(&parent).text().titleMedium.withColor(ui::paletteOf(&parent).foreground), &parent);
        heading->setObjectName(QStringLiteral("printer-settings-for"));
        heading->setAccessibleDescription(QStringLiteral("heading"));
        cards.push_back(heading);
    }
    std::function<void(printing::PaperSize)> onPaper;
    // The check on save matters: a wrapper made around an unset save would itself count as set,
    // and the picker could not tell that nothing stands behind it.
    if (save) {
        // printer is a reference into the plan, but capturing it by value copies the record, so
        // the callback does not depend on the plan living as long as the card.
        onPaper = [save, printer](printing::PaperSize paper) { save(printer.copyWith({ .paper = paper })); };
    }
    // These two come from different fields, kind and type, so neither follows from the other and
    // the picker gets both.
    const bool escPos = printer.kind == printing::PrinterKind::escPos;
    const bool a4 = printer.type == printing::PrinterType::a4;
    cards.push_back(card(parent, l.printingPaperTitle(), {}, makePaperPicker(plan.paper, escPos, a4, onPaper, &parent),
        "printer-paper-card"));
    cards.push_back(
        card(parent, l.printingCutSection(), {}, makeCutOptions(printer, save, &parent), "printer-cut-card"));
    cards.push_back(card(parent, l.printingSaleTitle(), {},
        makeSaleOptions(printer, printer.canOpenDrawer(), save, plan.hasLogo, &parent), "printer-sale-card"));
    std::function<void(const std::optional<QString>&)> onLanguage;
    if (save) {
        // The picker may also hand over no code at all; that is passed on as it is, and
        // withPrintLanguage makes the changed copy in either case.
        onLanguage = [save, printer](const std::optional<QString>& code) { save(withPrintLanguage(printer, code)); };
    }
    cards.push_back(card(parent, l.printingLanguage(), l.printingLanguageHint(),
        makePrintLanguagePicker(printer.locale, plan.storeLanguage, onLanguage, &parent), "printer-language-card"));
    (void)loaded;
    return cards;
}

} // namespace tarlex::printer_settings
