#include "features/settings/store/store_extra_cards.h"

namespace tarlex::store_settings {

std::vector<QWidget*> storeFormTopCards(state::ProviderContainer&, QWidget&)
{
    return {};
}

} // namespace tarlex::store_settings
