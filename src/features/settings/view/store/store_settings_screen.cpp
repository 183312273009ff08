/*
 * Joins the parts of the store settings screen: it gives the frame one factory for the editable
 * form and one for the read-only summary, and leaves the choice to the frame. No permission is
 * named here, so the default of the options applies.
 */
#include "features/settings/view/store/store_settings_screen.h"

#include "app_state/router/router.h"
#include "features/settings/view/store/store_form.h"
#include "features/settings/view/store/store_read_only.h"
#include "features/settings/view/store/store_settings_frame.h"
#include "ui/catalogue.h"

namespace tarlex::store_settings {

StoreSettingsFrame* makeStoreSettingsScreen(
    state::ProviderContainer& container, app_state::Router* router, QWidget* parent)
{
    // The form factory can run long after this call, so the router is held by a QPointer: if it is
    // gone by then, the form receives null.
    QPointer<app_state::Router> guarded(router);
    const AppLocalizations l = ui::catalogueOf(parent);
    auto* frame = new StoreSettingsFrame(container,
        { .title = l.settingsStoreTitle(),
            .subtitle = l.settingsStoreSubtitle(),
            .form = [&container, guarded](const StoreRow& row, QWidget& owner) -> QWidget* {
                return new StoreForm(container, guarded.data(), row, &owner);
            },
            .readOnly = [&container](const StoreRow& row, QWidget& owner) -> QWidget* {
                return new StoreReadOnly(container, row, ui::catalogueOf(&owner).settingsStoreOwnerOnly(), &owner);
            } },
        parent);
    frame->setObjectName(QStringLiteral("store-settings-screen"));
    return frame;
}

} // namespace tarlex::store_settings
