#pragma once

// The catalog's categories and brands, and the kitchen station they and their products are
// printed at.

#include "data/db/watched_query.h"
#include "data/repositories/catalog_models.h"
#include "data/repositories/repo_support.h"

#include <functional>
#include <optional>
#include <vector>

namespace tarlex {

class CategoryRepository final {
public:
    // Without a clock or session the repository uses its own (offset 0; nobody signed in).
    explicit CategoryRepository(
        AppDatabase& database, AppClock* clock = nullptr, const SessionActor* session = nullptr);

    // Writes need "product.write" of `actingFor` (by default the session's member); nobody
    // signed in, or a member unknown or deactivated, is refused with "forbidden".

    // Live categories by sort order, then creation; every store's.
    Watch<std::vector<CategoryRow>> watchCategories(WatchListener<std::vector<CategoryRow>> listener);
    // Live brands in creation order.
    Watch<std::vector<BrandRow>> watchBrands(WatchListener<std::vector<BrandRow>> listener);
    // Inserts, or updates the row of that id (a soft-deleted one stays deleted); gives the id.
    QString saveCategory(const CategoryDraft& draft, const std::optional<Actor>& actingFor = std::nullopt);
    QString saveBrand(const BrandDraft& draft, const std::optional<Actor>& actingFor = std::nullopt);
    // The store's live categories get (position + 1) × 10 in the list's order; unknown ids
    // and repeats are skipped and leave their gap.
    void reorderCategories(
        const std::vector<QString>& categoryIds, const std::optional<Actor>& actingFor = std::nullopt);
    // Stamps the row deleted (again, when it was); its products keep pointing at it.
    void softDeleteCategory(const QString& categoryId, const std::optional<Actor>& actingFor = std::nullopt);
    void softDeleteBrand(const QString& brandId, const std::optional<Actor>& actingFor = std::nullopt);
    // In one transaction: clears the category (or brand) of every product that has it, deleted
    // ones included, stamping and marking each with one clock reading, then soft-deletes it.
    void deleteCategoryDetaching(const QString& categoryId, const std::optional<Actor>& actingFor = std::nullopt);
    void deleteBrandDetaching(const QString& brandId, const std::optional<Actor>& actingFor = std::nullopt);
    // Sets the kitchen station (none clears it) of the categories and products whose station
    // differs; gives how many rows changed. Soft-deleted rows included.
    int64_t assignPrintStation(const std::optional<QString>& stationId, const std::vector<QString>& categoryIds,
        const std::vector<QString>& productIds, const std::optional<Actor>& actingFor = std::nullopt);

    RepoContext& context() { return m_context; }

private:
    // Refuses with "forbidden" unless `actingFor` (the session's member when none) may write.
    void requireWrite(const std::optional<Actor>& actingFor) const;
    // The products of `column` = `id` detached, then `softDelete` of the group; one transaction.
    void detachAndDelete(const QString& column, const QString& id, const std::function<void()>& softDelete);
    // Runs `action` with the time in one transaction and marks (kind, id) when it changed a row.
    void softDelete(SyncKind kind, const QString& id, const std::function<int64_t(const QDateTime&)>& action);

    RepoContext m_context;
};

} // namespace tarlex
