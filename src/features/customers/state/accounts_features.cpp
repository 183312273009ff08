/*
 * Derives the accounts tabs' feature switches and builds the link opener of the customer screens.
 * Both providers watch their sources, so a change there leads to a new value.
 */
#include "features/customers/state/accounts_features.h"

#include "app_state/session/store_context.h"
#include "features/onboarding/state/external_actions.h"
#include "features/shell/state/shell_sources.h"

namespace tarlex::customers {

const state::Provider<StoreFeatures> accountsFeaturesProvider(
    [](state::Ref& ref) {
        return effectiveFeatures(
            ref.watch(app_state::storeFeaturesProvider), ref.watch(shell::payrollAvailableProvider));
    },
    { .name = "accountsFeaturesProvider", .autoDispose = true });

const state::Provider<std::shared_ptr<ui::CustomerLinks>> customerLinksProvider(
    [](state::Ref& ref) -> std::shared_ptr<ui::CustomerLinks> {
        std::shared_ptr<onboarding::ExternalActions> actions = ref.watch(onboarding::externalActionsProvider);
        // The external actions get the URL first; openWithXdgOpen runs only if they are absent or
        // return false. Capturing the shared pointer by value keeps them alive as long as the
        // links.
        return std::make_shared<ui::PlatformCustomerLinks>(
            [actions](const QUrl& url) { return (actions && actions->openUrl(url)) || ui::openWithXdgOpen(url); });
    },
    { .name = "customerLinksProvider" });

} // namespace tarlex::customers
