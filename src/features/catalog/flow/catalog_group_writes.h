#pragma once

// The writes of the category and brand form and of the category picker: the draft built
// from what the form holds, and the detaching delete. Both go through CategoryRepository,
// which checks "product.write" and raises its refusal unchanged.

#include "data/repositories/category_repository.h"
#include "features/catalog/state/catalog_groups_state.h"

#include <QString>

#include <optional>

namespace tarlex::catalog {

// What the form saves. `editedNames` are the name fields' texts as typed; `station` is
// given only when the user picked one: none inside for the default station (the column is
// cleared, as the kitchen settings clear it), "none" for not printed, or a station id.
struct CatalogGroupSave {
    CatalogGroupKind kind = CatalogGroupKind::category;
    std::optional<QString> id {};
    LocalizedText storedNames {};
    LocalizedText editedNames {};
    QString colorCode {};
    std::optional<QString> parentId {};
    int64_t sortOrder = 0;
    Keep<QString> station {};
};

// The edited names merged over the stored ones.
LocalizedText savedNames(const CatalogGroupSave& save);
CategoryDraft categoryDraftOf(const CatalogGroupSave& save);
BrandDraft brandDraftOf(const CatalogGroupSave& save);

// Saves the category or brand; gives its id.
QString saveCatalogGroup(CategoryRepository& repository, const CatalogGroupSave& save);
// Clears the category (or brand) of its products, then deletes it.
void deleteCatalogGroup(CategoryRepository& repository, CatalogGroupKind kind, const QString& id);

} // namespace tarlex::catalog
