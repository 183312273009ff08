#pragma once

// The offer pages of the location table: the offers list "/products/offers", the form of a new
// offer ("/products/offers/new", with "?ids=" for products chosen before) or of one offer
// ("/products/offers/<id>"), and a coupon's codes ("/products/offers/<id>/codes").

namespace tarlex::app_state {
class ScreenRegistry;
}

namespace tarlex::offers {

void registerOfferScreens(app_state::ScreenRegistry& registry);

} // namespace tarlex::offers
