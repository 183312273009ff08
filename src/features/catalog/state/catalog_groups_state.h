#pragma once

// The rules the categories and brands screens follow without widgets: the sort order of a
// new category, the order list of reorder mode and its moves, which categories a search in
// the category sheets lists, and the message that a delete asks with.

#include "data/db/generated/catalog_tables.g.h"
#include "l10n/gen/app_localizations.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tarlex::catalog {

enum class CatalogGroupKind { category, brand };

// Sort orders advance in steps of 10: the largest of `categories` (0 without any) plus 10.
int64_t nextCategorySortOrder(const std::vector<CategoryRow>& categories);

// The colour of a new category: the first palette colour none of `categories` uses.
QString freeColorFor(const std::vector<CategoryRow>& categories);

// The ids of the categories in list order.
std::vector<QString> categoryIds(const std::vector<CategoryRow>& categories);

// The order after moving the entry at `index` by `delta` (-1 up, +1 down); unchanged when
// the target lies outside the list.
std::vector<QString> movedOrder(const std::vector<QString>& order, int index, int delta);

// The rows of `order` that `categories` still holds, in the order's order.
std::vector<CategoryRow> rowsInOrder(const std::vector<CategoryRow>& categories, const std::vector<QString>& order);

// The category sheets offer a search field for more than this many categories.
inline constexpr int kCategorySearchFrom = 8;
bool categorySearchShown(std::size_t categoryCount);

// The categories any of whose names, in search form, contains the search text in search
// form; all of them for a blank search.
std::vector<CategoryRow> matchingCategories(const std::vector<CategoryRow>& categories, const QString& search);

// The delete confirmation's message for `count` affected products.
QString deleteMessage(const AppLocalizations& t, CatalogGroupKind kind, int64_t count);

} // namespace tarlex::catalog
