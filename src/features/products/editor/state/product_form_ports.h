#pragma once

// What the product editor needs from the program: the catalog's lookups and writes, the
// dated lots, the picture actions, the store's day, the signed-in member, the remembered
// choices, the suggestion catalogue and the offered units. The maker reads each provider
// when a function runs, so a member signing in again meanwhile is the one who writes.

#include "core/catalog/barcode_generator.h"
#include "data/images/product_image_actions.h"
#include "features/products/editor/state/product_form_state.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::product_editor {

// The program's side: lookups and writes. A missing function counts as "nothing found".
struct ProductFormPorts {
    // The name, in the interface language, of another product that owns the trimmed code.
    std::function<std::optional<QString>(const QString& code, const std::optional<QString>& exceptId)> ownerName;
    // The scan lookup finds a product for the code (for internal codes).
    std::function<bool(const QString& code)> productFound;
    // Any product row, deleted ones included, or extra barcode has the code.
    std::function<bool(const QString& code)> barcodeInUse;
    // The suggestion catalogue's product for a code; may answer later.
    std::function<void(
        const QString& businessType, const QString& code, std::function<void(std::optional<EditorSuggestion>)> done)>
        findSuggestion;
    // Whether a stored lot of the edited product carries an expiry day.
    std::function<bool(const QString& productId)> hasDatedLots;
    std::function<QString(const ProductDraft&, const ProductSave&)> saveProduct;
    std::function<QString(const ProductDraft&, const ProductSave&)> changeUnitWithConversion;
    std::function<void(
        const ProductImageEdit& edit, const QString& productId, std::function<void(ProductImageOutcome)> done)>
        applyImage;
    // The store's day key.
    std::function<QString()> storeToday;
    std::function<std::optional<QString>()> userId;
    std::function<void(const std::optional<QString>& categoryId, const QString& unit)> remember;
    // The units offered for the start unit (a suggestion's unit must be among them).
    std::function<std::vector<QString>(const QString& startUnit)> offeredUnits;
    // Random bytes for internal codes; the secure source when none.
    std::shared_ptr<RandomByteSource> random;
};

// `locale` is the interface language the owners' names are picked for.
ProductFormPorts productFormPorts(state::ProviderContainer& container, const QString& locale);

} // namespace tarlex::product_editor
