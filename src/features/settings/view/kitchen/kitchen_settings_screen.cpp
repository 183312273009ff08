/*
 * Decides between the kitchen form and a page that tells why there is none: failed, loading, no
 * store, or a business without tables or kitchen. The subscriber calls rebuild() when a watched
 * provider changes; rebuild() reads them all again and goes through the cases in a fixed order,
 * and showContent() swaps the one widget on screen. A form already open for the same store is
 * given the new rows and not replaced, so unsaved edits survive an update from outside.
 */
#include "features/settings/view/kitchen/kitchen_settings_screen.h"

#include "app_state/router/router.h"
#include "app_state/session/store_context.h"
#include "core/profiles/business_profile.h"
#include "core/state/provider_container.h"
#include "features/settings/state/kitchen/kitchen_providers.h"
#include "features/settings/view/kitchen/kitchen_form.h"
#include "features/settings/view/settings_icons.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/container_scope.h"
#include "ui/controls/state_views.h"
#include "ui/provider_subscriber.h"
#include "ui/settings/settings_page.h"

#include <QVBoxLayout>

namespace tarlex::store_settings {

KitchenSettingsScreen::KitchenSettingsScreen(
    state::ProviderContainer& container, app_state::Router* router, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_router(router)
{
    setObjectName(QStringLiteral("kitchen-settings-screen"));
    ui::attachContainerScope(*this, container);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* subscriber = new ui::ProviderSubscriber(
        container, [this] { rebuild(); }, this);
    subscriber->watch(app_state::currentStoreProvider);
    subscriber->watch(kitchenCategoriesProvider);
    subscriber->watch(kitchenExceptionsProvider);
    subscriber->watch(app_state::storeProfileProvider);
    rebuild();
}

// Keeps one content widget at a time. The old one is retired before the new one enters the layout;
// passing the current widget changes nothing, so it is not retired by mistake.
void KitchenSettingsScreen::showContent(QWidget* next)
{
    if (m_content == next)
        return;
    if (m_content) {
        ui::retireWidget(m_content, ui::Retire::detached);
    }
    m_content = next;
    layout()->addWidget(next);
    next->show();
}

void KitchenSettingsScreen::rebuild()
{
    const AppLocalizations l = ui::catalogueOf(this);
    const state::AsyncValue<std::optional<StoreRow>> store = m_container.read(app_state::currentStoreProvider);
    const state::AsyncValue<std::vector<CategoryRow>> categories = m_container.read(kitchenCategoriesProvider);
    const state::AsyncValue<std::vector<ProductRow>> exceptions = m_container.read(kitchenExceptionsProvider);
    // Forgetting the form matters as much as showing the page: the next good data must build a new
    // form, not feed the one that is being retired. Its unsaved edits go with it.
    auto statePage = [this, &l](QWidget* state) {
        m_form = nullptr;
        m_formStore.clear();
        showContent(
            new ui::SettingsPage({ .title = l.kitchenTitle(),
                                     .subtitle = l.kitchenSubtitle(),
                                     .children =
                                         [state](QWidget& parent, const ui::KPageLayout&) {
                                             return std::vector<QWidget*> { new ui::SettingsPageState(state, &parent) };
                                         } },
                this));
    };
    // An error counts only where there is no value to show. If the store row reports an error but
    // still carries a value, the form stays.
    const bool failed = (store.hasError() && !store.hasValue()) || (categories.hasError() && !categories.hasValue())
        || (exceptions.hasError() && !exceptions.hasValue());
    if (failed) {
        // Retry asks for all three again, as the page does not keep note of which one failed.
        statePage(new ui::ErrorView(l.commonErrorGeneric(), {}, [this] {
            m_container.invalidate(app_state::currentStoreProvider);
            m_container.invalidate(kitchenCategoriesProvider);
            m_container.invalidate(kitchenExceptionsProvider);
        }));
        return;
    }
    if (!store.hasValue() || !categories.hasValue() || !exceptions.hasValue()) {
        // While a value is missing an open form is left standing, and with it the edits; the
        // loading page is for when there is no form.
        if (!m_form)
            statePage(new ui::LoadingView(l.commonLoading()));
        return;
    }
    // Loaded, but with no store in it, which is not the same as still loading.
    if (!store.value()) {
        statePage(new ui::EmptyState({ .title = l.commonNotFound() }));
        return;
    }
    const StoreRow& row = *store.value();
    const BusinessProfile* profile = m_container.read(app_state::storeProfileProvider);
    // Either module is enough: tables without kitchen still gets the form. A missing profile
    // counts as neither.
    if (!profile || !(profile->modules.tables || profile->modules.kitchen)) {
        auto* only = new ui::EmptyState({ .icon = icons::chefHat.codePoint, .title = l.kitchenOnlyGastro() });
        only->setObjectName(QStringLiteral("kitchen-only-gastro"));
        statePage(only);
        return;
    }
    // Compared by store id: after a change of store the form is made anew, so edits for one store
    // cannot be saved to another.
    if (m_form && m_formStore == row.id) {
        m_form->setInputs(row, categories.value(), exceptions.value());
        return;
    }
    auto* form = new KitchenForm(m_container, m_router.data(), row, categories.value(), exceptions.value(), this);
    showContent(form);
    m_form = form;
    m_formStore = row.id;
}

} // namespace tarlex::store_settings
