/*
 * Builds the logo card and the shop type card, in that order, as children of the widget the caller
 * passes in.
 */
#include "features/settings/view/store/store_extra_cards.h"

#include "features/settings/view/store/business_type_sheet.h"
#include "features/settings/view/store/store_logo_card.h"

namespace tarlex::store_settings {

std::vector<QWidget*> storeFormTopCards(state::ProviderContainer& container, QWidget& parent)
{
    return { new StoreLogoCard(container, &parent), new BusinessTypeCard(container, &parent) };
}

} // namespace tarlex::store_settings
