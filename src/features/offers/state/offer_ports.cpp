/*
 * Binds the offer flows to the provider container by filling a struct of functions, each of which
 * looks up its provider when called. The flows then depend on plain functions and not on the
 * container, and no repository is held between calls.
 */
#include "features/offers/state/offer_ports.h"

#include "core/state/provider_container.h"
#include "data/providers/catalog_query_repository_provider.h"
#include "data/providers/catalog_repository_provider.h"
#include "data/providers/coupon_repository_provider.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/promotion_repository_provider.h"
#include "data/repositories/catalog_query_repository.h"
#include "data/repositories/catalog_repository.h"
#include "data/repositories/coupon_repository.h"
#include "data/repositories/kv_repository.h"
#include "data/repositories/promotion_repository.h"
#include "platform/printing/labels/label_settings_store.h"

namespace tarlex::offers {

OfferPorts offerPorts(state::ProviderContainer& container)
{
    // The lambdas copy this pointer and outlive the call, so the container must live at least as
    // long as the returned ports and all copies of them.
    state::ProviderContainer* c = &container;
    OfferPorts ports;
    ports.offer = [c](const QString& offerId) { return c->read(promotionRepositoryProvider)->byId(offerId); };
    ports.productByBarcode
        = [c](const QString& code) { return c->read(catalogRepositoryProvider)->productByBarcode(code); };
    ports.products
        = [c](const ProductListQuery& query) { return c->read(catalogQueryRepositoryProvider)->products(query); };
    ports.nowMs = [c] { return c->read(appClockProvider)->nowMillis(); };
    // Hands out shared ownership: a caller that needs raw pointers keeps the returned pointer for
    // as long as it uses them.
    ports.promotions = [c] { return c->read(promotionRepositoryProvider); };
    ports.coupons = [c] { return c->read(couponRepositoryProvider); };
    // The settings are loaded anew at each call; a caller that needs one consistent set keeps the
    // result.
    ports.labelSettings = [c] { return labels::loadLabelSettings(*c->read(kvRepositoryProvider)); };
    return ports;
}

} // namespace tarlex::offers
