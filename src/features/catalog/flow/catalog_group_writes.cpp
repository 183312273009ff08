/*
 * Turns one save struct into the draft its kind needs and hands that to the repository. Categories
 * and brands share the same name merge, and the kind alone picks the path, for deleting as for
 * saving.
 */
#include "features/catalog/flow/catalog_group_writes.h"

#include "core/catalog/product_form_model.h"

namespace tarlex::catalog {

LocalizedText savedNames(const CatalogGroupSave& save)
{
    return mergeNames(save.storedNames, save.editedNames);
}

CategoryDraft categoryDraftOf(const CatalogGroupSave& save)
{
    CategoryDraft draft;
    draft.id = save.id;
    draft.nameI18n = savedNames(save);
    draft.colorCode = save.colorCode;
    draft.parentId = save.parentId;
    draft.sortOrder = save.sortOrder;
    draft.printStationId = save.station;
    return draft;
}

BrandDraft brandDraftOf(const CatalogGroupSave& save)
{
    // A brand takes only the id and the merged names; a colour, parent, sort order or station set
    // in the save is dropped here.
    return BrandDraft { save.id, savedNames(save) };
}

QString saveCatalogGroup(CategoryRepository& repository, const CatalogGroupSave& save)
{
    if (save.kind == CatalogGroupKind::category)
        return repository.saveCategory(categoryDraftOf(save));
    return repository.saveBrand(brandDraftOf(save));
}

void deleteCatalogGroup(CategoryRepository& repository, CatalogGroupKind kind, const QString& id)
{
    if (kind == CatalogGroupKind::category)
        repository.deleteCategoryDetaching(id);
    else
        repository.deleteBrandDetaching(id);
}

} // namespace tarlex::catalog
