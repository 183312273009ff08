#pragma once

#include <QString>

#include <optional>

namespace tarlex {

// A product's search text as schema version 21 defines it, from the stored name map text,
// barcode, SKU and attribute text; used by the upgrade from version 20 only.
QString searchTextV21(const QString& nameI18nText, const std::optional<QString>& barcode,
    const std::optional<QString>& sku, const QString& attributesText);

namespace migration_search {
// The active ingredient of a product's attribute text, read by the pharmacy rules; none
// when the text is not a JSON object or the entry is blank or absent.
std::optional<QString> activeIngredient(const QString& attributesText);
} // namespace migration_search

} // namespace tarlex
