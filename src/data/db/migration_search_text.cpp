/*
 * Builds a product's search text from raw column text: the name map and the attributes are decoded
 * from JSON first, and a text that decodes to nothing leaves its part out.
 */
#include "data/db/migration_search_text.h"

#include "core/catalog/pharmacy.h"
#include "core/search_text.h"
#include "data/db/converters.h"

namespace tarlex {

namespace migration_search {

std::optional<QString> activeIngredient(const QString& attributesText)
{
    const auto attributes = converters::decode(attributesText);
    // An array or a bare number can be valid JSON too; the attribute reader gets objects only.
    if (!attributes || !attributes->is_object())
        return std::nullopt;
    return readPharmacyAttrs(*attributes).activeIngredient;
}

} // namespace migration_search

QString searchTextV21(const QString& nameI18nText, const std::optional<QString>& barcode,
    const std::optional<QString>& sku, const QString& attributesText)
{
    // Only the entries whose value is text count as names.
    LocalizedText names;
    if (const auto decoded = converters::decode(nameI18nText))
        names = localizedTextFromJson(*decoded);
    return buildProductSearch(names, migration_search::activeIngredient(attributesText), barcode, sku);
}

} // namespace tarlex
