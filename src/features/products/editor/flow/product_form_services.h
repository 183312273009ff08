#pragma once

// The product form's services over the program's providers: the catalog repository for
// owners, codes and writes, the lot repository for dated lots, the picture actions, the
// store's day, the signed-in member, the remembered choices and the offered units.

#include "features/products/editor/flow/product_form_flow.h"

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::product_editor {

// `locale` is the interface language the owners' names are picked for.
ProductFormServices productFormServices(state::ProviderContainer& container, const QString& locale);

} // namespace tarlex::product_editor
