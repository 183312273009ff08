/*
 * Folds a name one UTF-16 unit at a time through a lookup built once from a list of pairs. The
 * list is the single source: the first call fills two 256-slot rows from it, and folding then
 * reads only those rows. A new pair has to start in one of the two blocks, and its target must not
 * be a listed character, because the text is passed over once.
 */
#include "core/catalog/shown_name_fold.h"

#include <array>

namespace tarlex {

const std::vector<std::pair<char16_t, std::optional<char16_t>>>& shownNameFoldTable()
{
    static const std::vector<std::pair<char16_t, std::optional<char16_t>>> table = [] {
        std::vector<std::pair<char16_t, std::optional<char16_t>>> t;
        for (char16_t c = 0x0660; c <= 0x0669; ++c)
            t.emplace_back(c, char16_t(u'0' + (c - 0x0660)));
        for (char16_t c = 0x06F0; c <= 0x06F9; ++c)
            t.emplace_back(c, char16_t(u'0' + (c - 0x06F0)));
        for (char16_t c = 0x064B; c <= 0x0652; ++c)
            t.emplace_back(c, std::nullopt);
        for (char16_t c : { u'\u0670', u'\u0640', u'\u200C', u'\u200D', u'\u200E', u'\u200F', u'\u061C' })
            t.emplace_back(c, std::nullopt);
        for (char16_t c : { u'\u0623', u'\u0625', u'\u0622', u'\u0671' })
            t.emplace_back(c, u'\u0627');
        for (char16_t c : { u'\u0629', u'\u06BE' })
            t.emplace_back(c, u'\u0647');
        for (char16_t c : { u'\u0649', u'\u0626', u'\u06CC' })
            t.emplace_back(c, u'\u064A');
        t.emplace_back(u'\u0624', u'\u0648');
        t.emplace_back(u'\u06A9', u'\u0643');
        return t;
    }();
    return table;
}

const ShownNameFoldMap& shownNameFoldMap()
{
    // Every folded character lies in U+0600 … U+06FF or U+2000 … U+20FF.
    static const ShownNameFoldMap map = [] {
        ShownNameFoldMap m;
        m.arabic.fill(-2);
        m.marks.fill(-2);
        for (const auto& [from, to] : shownNameFoldTable()) {
            // The low byte alone picks the slot, so a pair from another block would overwrite an
            // unrelated one. U+0663 fills arabic[0x63] with 0x33, the digit 3.
            auto& row = from >= 0x2000 ? m.marks : m.arabic;
            row[from & 0xFF] = to ? int32_t(*to) : -1;
        }
        return m;
    }();
    return map;
}

QString foldShownName(const QString& text)
{
    const ShownNameFoldMap& map = shownNameFoldMap();
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        // Latin letters and surrogate halves match neither high byte, get -2 and are copied
        // unchanged.
        const int32_t to = (c >> 8) == 0x06 ? map.arabic[c & 0xFF] : (c >> 8) == 0x20 ? map.marks[c & 0xFF] : -2;
        if (to == -2)
            out.append(ch);
        else if (to >= 0)
            out.append(QChar(char16_t(to)));
    }
    return out;
}

} // namespace tarlex
