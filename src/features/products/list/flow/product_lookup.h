#pragma once

// A code from the search field, the keyboard-wedge scanner or the camera, looked up among the
// catalogue's codes: a product's main barcode, an extra barcode, then the item number.

#include "features/products/list/state/product_list_ports.h"

#include <QString>

namespace tarlex {
class CatalogRepository;
}

namespace tarlex::product_list {

struct ProductLookupOutcome {
    enum class Kind { none, found, notFound };
    Kind kind = Kind::none;
    QString productId;
    // The code trimmed, with Arabic-Indic digits made ASCII.
    QString code;
    friend bool operator==(const ProductLookupOutcome&, const ProductLookupOutcome&) = default;
};

// None for a code that is empty once trimmed. The code is a bound value of the lookup.
ProductLookupOutcome lookupProductCode(CatalogRepository& catalog, const QString& code);
// The same in the catalog of the member signed in now.
ProductLookupOutcome lookupProductCode(const ProductListPorts& ports, const QString& code);

} // namespace tarlex::product_list
