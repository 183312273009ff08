/*
 * Binds the till's ports to the container's providers and repositories. Each function holds just a
 * pointer to the container and looks up its provider when it is called, so building the ports
 * reads nothing and a later call sees the values of that moment. Writes of the design and of the
 * display settings both go through the key-value repository.
 */
#include "features/pos/state/pos_ports.h"

#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "data/providers/currency_repository_provider.h"
#include "data/providers/customer_repository_provider.h"
#include "data/providers/discount_repository_provider.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/store_repository_provider.h"
#include "data/repositories/currency_repository.h"
#include "data/repositories/customer_repository.h"
#include "data/repositories/discount_repository.h"
#include "data/repositories/kv_repository.h"
#include "data/repositories/store_repository.h"
#include "features/orders/face/owner_approval.h"
#include "features/pos/state/pos_design_store.h"

namespace tarlex::pos {

PosPorts posPorts(state::ProviderContainer& container)
{
    // The functions copy this pointer, not the container, so the container must outlive every copy
    // of the returned ports.
    state::ProviderContainer* c = &container;
    PosPorts ports;
    ports.design = [c] { return c->read(posDesignProvider); };
    ports.defaultDesign = [c] { return c->read(posDefaultDesignProvider); };
    ports.saveDesign
        = [c](const std::optional<PosDesign>& design) { savePosDesign(*c->read(kvRepositoryProvider), design); };
    ports.resetDesign = [c](const PosDesign& current, const PosDesign& defaults) {
        resetPosDesign(*c->read(kvRepositoryProvider), current, defaults);
    };
    ports.displaySettings = [c] {
        // The settings load asynchronously. Without a loaded value the caller gets a
        // default-constructed one, so it never has to wait or handle an error here.
        const auto settings = c->read(platform::customerDisplaySettingsProvider);
        const platform::CustomerDisplaySettings* value = settings.valueOrNull();
        return value ? *value : platform::CustomerDisplaySettings {};
    };
    ports.saveDisplaySettings = [c](const platform::CustomerDisplaySettings& settings) {
        platform::saveCustomerDisplaySettings(*c->read(kvRepositoryProvider), settings);
    };
    ports.saveCustomer
        = [c](const CustomerDraft& draft) { return c->read(customerRepositoryProvider)->saveCustomer(draft); };
    // Nobody signed in gives none, which setRate accepts as its user.
    ports.userId = [c]() -> std::optional<QString> {
        const std::optional<app_state::SessionUser> user = c->read(app_state::currentUserProvider);
        return user ? std::optional<QString>(user->userId) : std::nullopt;
    };
    ports.member = [c](const QString& userId) { return c->read(storeRepositoryProvider)->member(userId); };
    ports.setRate = [c](const QString& baseCode, const QString& quoteCode, int64_t rateMicros,
                        const std::optional<QString>& userId) {
        c->read(currencyRepositoryProvider)->setRate(baseCode, quoteCode, rateMicros, userId);
    };
    // The list comes from the orders feature's approval helper, so a change to that helper also
    // changes who can approve at the till.
    ports.approvers = [c] { return approval::voidApprovers(*c->read(storeRepositoryProvider)); };
    ports.discountPolicy
        = [c](const QString& userId) { return c->read(discountRepositoryProvider)->policyFor(userId); };
    return ports;
}

} // namespace tarlex::pos
