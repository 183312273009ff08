#pragma once

#include <QString>

#include <optional>

namespace tarlex {

// A product's search text as schema version 21 defines it, from the stored name map text,
// barcode, SKU and attribute text; used by the upgrade from version 20 only.
QString searchTextV21(const QString& nameI18nText, const std::optional<QString>& barcode,
                      const std::optional<QString>& sku, const QString& attributesText);

namespace migration_search {
// The search normalisation and active-ingredient reading as version 21 applied them. The
// upgrade step keeps its own copy so that it always rebuilds what version 21 stored.
QString normalizeSearch(const QString& text);
std::optional<QString> activeIngredient(const QString& attributesText);
} // namespace migration_search

} // namespace tarlex
