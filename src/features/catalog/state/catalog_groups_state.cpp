/*
 * Works out the category lists and values the screens show, as functions that take rows or ids and
 * return new ones without changing their input. Reorder mode starts from the id list, moves
 * entries in copies of it, and the rows are then looked up again by id.
 */
#include "features/catalog/state/catalog_groups_state.h"

#include "core/catalog/category_color.h"
#include "core/search_text.h"

#include <algorithm>

namespace tarlex::catalog {

int64_t nextCategorySortOrder(const std::vector<CategoryRow>& categories)
{
    // Starting at 0 means negative sort orders do not count: 10 and 30 give 40, while -20 alone
    // gives 10.
    int64_t largest = 0;
    for (const CategoryRow& row : categories)
        largest = std::max(largest, row.sortOrder);
    return largest + 10;
}

QString freeColorFor(const std::vector<CategoryRow>& categories)
{
    QStringList used;
    for (const CategoryRow& row : categories)
        used.push_back(row.colorCode);
    return freeCategoryColor(used);
}

std::vector<QString> categoryIds(const std::vector<CategoryRow>& categories)
{
    std::vector<QString> ids;
    ids.reserve(categories.size());
    for (const CategoryRow& row : categories)
        ids.push_back(row.id);
    return ids;
}

std::vector<QString> movedOrder(const std::vector<QString>& order, int index, int delta)
{
    std::vector<QString> next = order;
    const int target = index + delta;
    if (index < 0 || index >= int(next.size()) || target < 0 || target >= int(next.size()))
        return next;
    QString moving = next[size_t(index)];
    next.erase(next.begin() + index);
    // `target` is the final position, counted after the erase. Moving index 0 of [a, b, c] by 2
    // leaves [b, c] and inserts at 2, the end, giving [b, c, a]; the range check keeps `target`
    // from passing that end.
    next.insert(next.begin() + target, std::move(moving));
    return next;
}

std::vector<CategoryRow> rowsInOrder(const std::vector<CategoryRow>& categories, const std::vector<QString>& order)
{
    // Points into `categories`, so rows are copied only once they are placed. An id without a row
    // is skipped, and a category that `order` does not name is left out of the result.
    QHash<QString, const CategoryRow*> byId;
    for (const CategoryRow& row : categories)
        byId.insert(row.id, &row);
    std::vector<CategoryRow> rows;
    for (const QString& id : order) {
        if (const CategoryRow* row = byId.value(id, nullptr))
            rows.push_back(*row);
    }
    return rows;
}

bool categorySearchShown(std::size_t categoryCount)
{
    return categoryCount > std::size_t(kCategorySearchFrom);
}

std::vector<CategoryRow> matchingCategories(const std::vector<CategoryRow>& categories, const QString& search)
{
    const QString needle = normalizeSearch(search);
    // Tested after normalizing, and returned early because the loop below would drop a category
    // that has no names even for a blank search.
    if (needle.isEmpty())
        return categories;
    std::vector<CategoryRow> listed;
    for (const CategoryRow& row : categories) {
        const bool hit = std::any_of(row.nameI18n.begin(), row.nameI18n.end(),
            [&needle](const auto& name) { return normalizeSearch(name.second).contains(needle); });
        if (hit)
            listed.push_back(row);
    }
    return listed;
}

QString deleteMessage(const AppLocalizations& t, CatalogGroupKind kind, int64_t count)
{
    if (kind == CatalogGroupKind::category)
        return count > 0 ? t.catalogDeleteCategoryWithProducts(count) : t.catalogDeleteCategoryEmpty();
    return count > 0 ? t.catalogDeleteBrandWithProducts(count) : t.catalogDeleteBrandEmpty();
}

} // namespace tarlex::catalog
