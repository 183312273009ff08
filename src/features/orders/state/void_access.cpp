/*
 * Derives from the session how a void may go, and wraps the app's PIN verifier with the refusals
 * an approval needs first. The permission is tested before the step-up, so a session without it
 * gets none whatever needsStepUp says.
 */
#include "features/orders/state/void_access.h"

#include "app_state/session/app_session.h"
#include "core/money/input.h"
#include "core/state/provider_container.h"

#include <QtGlobal>

#include <exception>

namespace tarlex::orders {

VoidAccess voidAccessOf(const app_state::AppSession& session)
{
    if (!session.can(QStringLiteral("order.void")))
        return VoidAccess::none;
    if (session.needsStepUp())
        return VoidAccess::ownerPin;
    return VoidAccess::direct;
}

const state::Provider<app_state::PinVerifier> stepUpVerifierProvider(
    [](state::Ref& ref) -> app_state::PinVerifier {
        const app_state::PinVerifier verify = ref.watch(app_state::pinVerifierProvider);
        // The session is read at each check, not when the provider is built, so a change of demo
        // mode counts at once; the container has to outlive the verifier.
        state::ProviderContainer* container = &ref.container();
        return [verify, container](const QString& pin, const QString& hash, std::function<void(bool)> done) {
            const QString entered = normalizeDigits(pin);
            if (hash.isEmpty()
                || (!container->read(app_state::sessionProvider).isDemo() && app_state::isDemoPin(entered))) {
                if (done)
                    done(false);
                return;
            }
            verify(entered, hash, std::move(done));
        };
    },
    { .name = "stepUpVerifierProvider" });

} // namespace tarlex::orders
