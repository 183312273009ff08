/*
 * Creates the logo card and then the business type card, in display order, with `parent` as the Qt
 * parent of both.
 */
#include "features/settings/store/store_extra_cards.h"

#include "features/settings/store/logo/store_logo_card.h"
#include "features/settings/store/type/business_type_sheet.h"

namespace tarlex::store_settings {

std::vector<QWidget*> storeFormTopCards(state::ProviderContainer& container, QWidget& parent)
{
    return { new StoreLogoCard(container, &parent), new BusinessTypeCard(container, &parent) };
}

} // namespace tarlex::store_settings
