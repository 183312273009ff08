/*
 * Fetches the acting member's partner from the server and decides whether the card for it is
 * shown. The request hangs on a small provider that yields only the member's id, so a session
 * change that leaves the id alone does not send it again. Visibility is worked out separately,
 * from the session and the account state, and does not wait for the partner.
 */
#include "services/account/account_partner.h"

#include "app_state/session/app_session.h"
#include "data/cloud/device_api.h"
#include "services/account/account_state.h"

#include <memory>
#include <optional>

namespace tarlex {

namespace {

// The partner follows the acting member only, not every change of the session.
const state::Provider<std::optional<QString>> partnerActorProvider(
    [](state::Ref& ref) -> std::optional<QString> {
        const app_state::AppSession session = ref.watch(app_state::sessionProvider);
        return session.user ? std::optional<QString>(session.user->userId) : std::nullopt;
    },
    { .name = "partnerActorProvider", .autoDispose = true });

} // namespace

const state::FutureProvider<AccountPartner> accountPartnerProvider(
    [](state::Ref& ref, state::Completer<AccountPartner> done) {
        const std::optional<QString> actor = ref.watch(partnerActorProvider);
        if (!actor) {
            done.complete(AccountPartner {});
            return;
        }
        const std::shared_ptr<DeviceApi> api = ref.read(deviceApiProvider);
        api->accountPartner(*actor, [done](const DeviceApiAnswer<AccountPartner>& answer) {
            if (const auto* partner = std::get_if<AccountPartner>(&answer))
                done.complete(*partner);
            else
                done.fail(std::make_exception_ptr(std::get<DeviceApiException>(answer)));
        });
    },
    { .name = "accountPartnerProvider", .autoDispose = true });

const state::Provider<bool> partnerCardVisibleProvider(
    [](state::Ref& ref) {
        const app_state::AppSession session = ref.watch(app_state::sessionProvider);
        // The session is checked first: outside the cloud mode, or for a member who is not the
        // owner, accountAvailableProvider is not watched from here and the account is not loaded
        // for the card's sake.
        if (session.appMode != QStringLiteral("cloud") || !session.user
            || session.user->role != QStringLiteral("OWNER"))
            return false;
        return ref.watch(accountAvailableProvider);
    },
    { .name = "partnerCardVisibleProvider", .autoDispose = true });

} // namespace tarlex
