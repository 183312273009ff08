/*
 * Gathers the member, the app mode and the store from the session providers into one plain value,
 * which HomeRoute asks for again on each refresh.
 */
#include "features/home/state/home_session.h"

#include "app_state/session/app_session.h"
#include "app_state/session/store_context.h"
#include "core/state/provider_container.h"

namespace tarlex::home {

HomeSession homeSessionOf(state::ProviderContainer& container)
{
    const app_state::AppSession session = container.read(app_state::sessionProvider);
    HomeSession home;
    if (session.user) {
        home.userId = session.user->userId;
        home.memberName = session.user->name;
        home.roleKey = session.user->role;
    }
    home.appMode = session.appMode.value_or(QString());
    const auto store = container.read(app_state::currentStoreProvider);
    // Without a value the store stays nullopt, while the member's fields are filled all the same.
    if (store.hasValue()) {
        home.store = store.value();
    }
    return home;
}

} // namespace tarlex::home
