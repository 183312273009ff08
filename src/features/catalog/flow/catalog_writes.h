#pragma once

// The catalog screens' writes, one place for the views to call: the category and brand
// sheets' save and delete, a new category from the picker, the categories' order, and the
// product overview's hide, show and delete. The repositories check the member's right and
// raise their refusal unchanged; a failed write throws and leaves the data as it was.

#include "features/catalog/flow/catalog_group_writes.h"
#include "features/catalog/state/catalog_ports.h"

#include <QString>

#include <functional>
#include <vector>

namespace tarlex::catalog {

class CatalogWrites final {
public:
    explicit CatalogWrites(CatalogPorts ports);

    // Saves the category or brand of the sheet; gives its id.
    QString saveGroup(const CatalogGroupSave& save) const;
    void deleteGroup(CatalogGroupKind kind, const QString& id) const;
    // A new category from the picker; gives its id.
    QString createCategory(const CategoryDraft& draft) const;
    // The categories' order as the list gives it, first first.
    void reorderCategories(const std::vector<QString>& order) const;
    // Shows or hides the product and gives the undo, which writes the other way over the same
    // catalog (also after the member or the screen has changed); the undo throws on failure.
    std::function<void()> setProductActive(const QString& productId, bool active) const;
    void softDeleteProduct(const QString& productId) const;

private:
    CatalogPorts m_ports;
};

} // namespace tarlex::catalog
