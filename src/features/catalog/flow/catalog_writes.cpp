/*
 * Forwards each write to a repository asked from the ports at the moment of the call, so the
 * object itself holds no repository between calls. The undo of a visibility change is the
 * exception: it keeps the one it wrote through.
 */
#include "features/catalog/flow/catalog_writes.h"

#include "data/repositories/catalog_repository.h"
#include "data/repositories/category_repository.h"

#include <memory>
#include <utility>

namespace tarlex::catalog {

CatalogWrites::CatalogWrites(CatalogPorts ports)
    : m_ports(std::move(ports))
{
}

QString CatalogWrites::saveGroup(const CatalogGroupSave& save) const
{
    return saveCatalogGroup(*m_ports.categories(), save);
}

void CatalogWrites::deleteGroup(CatalogGroupKind kind, const QString& id) const
{
    deleteCatalogGroup(*m_ports.categories(), kind, id);
}

QString CatalogWrites::createCategory(const CategoryDraft& draft) const
{
    return m_ports.categories()->saveCategory(draft);
}

void CatalogWrites::reorderCategories(const std::vector<QString>& order) const
{
    m_ports.categories()->reorderCategories(order);
}

std::function<void()> CatalogWrites::setProductActive(const QString& productId, bool active) const
{
    // Held by value in the undo, which keeps the repository alive. The undo writes the opposite of
    // `active` without reading the earlier state: hiding a product that was already hidden gives
    // an undo that shows it.
    std::shared_ptr<CatalogRepository> catalog = m_ports.catalog();
    catalog->setProductActive(productId, active);
    return [catalog, productId, active] { catalog->setProductActive(productId, !active); };
}

void CatalogWrites::softDeleteProduct(const QString& productId) const
{
    m_ports.catalog()->softDeleteProduct(productId);
}

} // namespace tarlex::catalog
