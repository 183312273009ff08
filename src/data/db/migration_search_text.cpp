#include "data/db/migration_search_text.h"

#include "core/js_string.h"
#include "core/search_text.h"
#include "data/db/converters.h"

namespace tarlex {

namespace migration_search {

namespace {

std::u32string toU32(const QString& text)
{
    const auto ucs4 = text.toUcs4();
    return std::u32string(ucs4.begin(), ucs4.end());
}

QString fromU32(const std::u32string& text)
{
    return QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

std::optional<QString> activeIngredient(const QString& attributesText)
{
    const auto attributes = converters::decode(attributesText);
    if (!attributes || !attributes->is_object())
        return std::nullopt;
    const auto it = attributes->find("activeIngredient");
    if (it == attributes->end() || !it->is_string())
        return std::nullopt;
    std::u32string text;
    for (const char32_t c : toU32(fromJsonString(it->get<std::string>()))) {
        const bool mark
            = c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
        if (!mark)
            text += c;
    }
    const QString result = jsTrim(fromU32(toU32(jsTrim(fromU32(text))).substr(0, 120)));
    if (result.isEmpty())
        return std::nullopt;
    return result;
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
