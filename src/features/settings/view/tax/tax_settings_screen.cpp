/*
 * Builds the tax page as a StoreSettingsFrame that is handed two builders, one for the editable
 * form and one for the read-only summary, both turning a StoreRow into a widget. The summary
 * builder needs nothing but the row and its parent, while the form builder also holds on to the
 * provider container and a guarded router pointer. Nothing here reads or writes the store itself:
 * both builders work from the row they are given.
 */
#include "features/settings/view/tax/tax_settings_screen.h"

#include "app_state/router/router.h"
#include "features/settings/state/store/store_labels.h"
#include "features/settings/view/store/store_settings_frame.h"
#include "features/settings/view/tax/tax_form.h"
#include "ui/catalogue.h"
#include "ui/controls/section_card.h"
#include "ui/controls/state_views.h"
#include "ui/settings/info_row.h"
#include "ui/settings/settings_page.h"

#include <QVBoxLayout>

namespace tarlex::store_settings {

namespace {

QWidget* taxReadOnly(const StoreRow& row, QWidget& parent)
{
    const AppLocalizations l = ui::catalogueOf(&parent);
    // The row is captured by value, so the page can build its children without relying on the
    // caller's reference still being alive.
    return new ui::SettingsPage(
        { .title = l.settingsStoreSectionTax(),
            .subtitle = l.taxSettingsSubtitle(),
            .children =
                [row](QWidget& page, const ui::KPageLayout&) {
                    const AppLocalizations texts = ui::catalogueOf(&page);
                    std::vector<QWidget*> out;
                    auto* banner
                        = new ui::AppBanner({ .tone = ui::StatusTone::info, .message = texts.taxOwnerOnly() }, &page);
                    banner->setObjectName(QStringLiteral("tax-owner-only"));
                    out.push_back(banner);
                    auto* rows = new QWidget(&page);
                    auto* column = new QVBoxLayout(rows);
                    column->setContentsMargins(0, 0, 0, 0);
                    auto* summary = new ui::InfoRow(
                        { .label = texts.settingsStoreSectionTax(),
                            .value = taxSummary(texts, row.taxEnabled, row.defaultTaxBp, row.taxInclusive) },
                        rows);
                    summary->setObjectName(QStringLiteral("tax-summary"));
                    column->addWidget(summary);
                    // The VAT row needs tax switched on and a number with something in it: a saved
                    // "   " trims to nothing and gets no row, and with tax off even a real number
                    // stays hidden. Trimming is for this test alone; the row shows the number as
                    // stored.
                    if (row.taxEnabled && row.vatNumber && !row.vatNumber->trimmed().isEmpty()) {
                        auto* vat = new ui::InfoRow(
                            { .label = texts.settingsStoreVat(), .value = *row.vatNumber, .ltr = true }, rows);
                        vat->setObjectName(QStringLiteral("tax-vat-row"));
                        column->addWidget(vat);
                    }
                    out.push_back(new ui::SectionCard({}, rows, &page));
                    return out;
                } },
        &parent);
}

} // namespace

StoreSettingsFrame* makeTaxSettingsScreen(
    state::ProviderContainer& container, app_state::Router* router, QWidget* parent)
{
    // The form builder may run after the router is gone, so the router is held weakly:
    // guarded.data() then gives null and TaxForm is built without one. The container is captured
    // by plain reference and must outlive the frame.
    QPointer<app_state::Router> guarded(router);
    auto* frame = new StoreSettingsFrame(container,
        { .title = ui::catalogueOf(parent).settingsStoreSectionTax(),
            .subtitle = ui::catalogueOf(parent).taxSettingsSubtitle(),
            .form = [&container, guarded](const StoreRow& row, QWidget& owner) -> QWidget* {
                return new TaxForm(container, guarded.data(), row, &owner);
            },
            .readOnly = taxReadOnly },
        parent);
    frame->setObjectName(QStringLiteral("tax-settings-screen"));
    return frame;
}

} // namespace tarlex::store_settings
