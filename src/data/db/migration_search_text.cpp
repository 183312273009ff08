#include "data/db/migration_search_text.h"

#include "data/db/converters.h"

#include <QStringList>

namespace tarlex {

namespace migration_search {

namespace {

bool isJsSpace(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A)
        || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

std::u32string jsTrim(const std::u32string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isJsSpace(text[begin]))
        ++begin;
    while (end > begin && isJsSpace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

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

QString normalizeSearch(const QString& text)
{
    std::u32string out;
    bool pendingSpace = false;
    for (char32_t c : toU32(text.toLower())) {
        if (c >= 0x0660 && c <= 0x0669)
            c = U'0' + (c - 0x0660);
        else if (c >= 0x06F0 && c <= 0x06F9)
            c = U'0' + (c - 0x06F0);
        else if (c == 0x0622 || c == 0x0623 || c == 0x0625 || c == 0x0671)
            c = 0x0627;
        else if (c == 0x0624)
            c = 0x0648;
        else if (c == 0x0626 || c == 0x0649 || c == 0x06CC)
            c = 0x064A;
        else if (c == 0x0629 || c == 0x06BE)
            c = 0x0647;
        else if (c == 0x06A9)
            c = 0x0643;
        else if (c == 0x066B)
            c = U'.';
        const bool dropped = (c >= 0x064B && c <= 0x065F) || c == 0x0670 || (c >= 0x06D6 && c <= 0x06ED)
            || c == 0x0640 || c == 0x061C || (c >= 0x200C && c <= 0x200F) || (c >= 0x202A && c <= 0x202E)
            || (c >= 0x2066 && c <= 0x2069);
        if (dropped)
            continue;
        if (c == U'\t' || c == U'\n' || c == U'\r' || c == U' ' || c == 0x00A0) {
            pendingSpace = !out.empty();
            continue;
        }
        if (pendingSpace)
            out += U' ';
        pendingSpace = false;
        out += c;
    }
    return fromU32(out);
}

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
        const bool mark = c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E)
            || (c >= 0x2066 && c <= 0x2069);
        if (!mark)
            text += c;
    }
    text = jsTrim(jsTrim(text).substr(0, 120));
    if (text.empty())
        return std::nullopt;
    return fromU32(text);
}

} // namespace migration_search

QString searchTextV21(const QString& nameI18nText, const std::optional<QString>& barcode,
                      const std::optional<QString>& sku, const QString& attributesText)
{
    QStringList pieces;
    if (const auto names = converters::decode(nameI18nText); names && names->is_object()) {
        for (const auto& [key, value] : names->items()) {
            if (value.is_string())
                pieces << fromJsonString(value.get<std::string>());
        }
    }
    if (barcode)
        pieces << *barcode;
    if (sku)
        pieces << *sku;
    if (const auto ingredient = migration_search::activeIngredient(attributesText))
        pieces << *ingredient;
    return migration_search::normalizeSearch(pieces.join(QLatin1Char(' ')));
}

} // namespace tarlex
