/*
 * Reads category colour codes and picks colours from a fixed palette. The palette order matters: a
 * new category gets the first entry not yet taken, and the picker lists the entries in the same
 * order. Palette comparisons ignore letter case, while the codes handed out keep the palette's
 * spelling.
 */
#include "core/catalog/category_color.h"

#include <QSet>

namespace tarlex {

const std::array<QString, 12> kCategoryPalette = {
    QStringLiteral("#3B82F6"),
    QStringLiteral("#10B981"),
    QStringLiteral("#F59E0B"),
    QStringLiteral("#EF4444"),
    QStringLiteral("#8B5CF6"),
    QStringLiteral("#EC4899"),
    QStringLiteral("#14B8A6"),
    QStringLiteral("#F97316"),
    QStringLiteral("#6366F1"),
    QStringLiteral("#84CC16"),
    QStringLiteral("#06B6D4"),
    QStringLiteral("#A855F7"),
};

// Equal to the first palette entry, so once the palette is used up further categories share that
// colour.
const QString kDefaultCategoryColor = QStringLiteral("#3B82F6");

std::optional<uint32_t> readHexColor(const QString& code)
{
    QString rest = code;
    const qsizetype hash = rest.indexOf(u'#');
    // The "#" is optional and only one is removed; a second one fails the digit test below.
    if (hash >= 0)
        rest.remove(hash, 1);
    if (rest.size() != 6)
        return std::nullopt;
    uint32_t value = 0;
    for (const QChar c : rest) {
        const char16_t u = c.unicode();
        uint32_t digit = 0;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (u >= u'a' && u <= u'f')
            digit = 10 + (u - u'a');
        else if (u >= u'A' && u <= u'F')
            digit = 10 + (u - u'A');
        else
            return std::nullopt;
        // Shifts the earlier digits up by four bits; six digits fill 24 bits, so this cannot
        // overflow.
        value = value * 16 + digit;
    }
    return value;
}

QString freeCategoryColor(const QStringList& used)
{
    QSet<QString> taken;
    for (const QString& code : used)
        taken.insert(code.toUpper());
    for (const QString& code : kCategoryPalette) {
        if (!taken.contains(code.toUpper()))
            return code;
    }
    return kDefaultCategoryColor;
}

QStringList categoryColorChoices(const QString& selected)
{
    QStringList choices;
    bool inPalette = false;
    for (const QString& code : kCategoryPalette)
        inPalette = inPalette || code.compare(selected, Qt::CaseInsensitive) == 0;
    // A palette colour in other letter case is not added, so the list then holds only the
    // palette's spelling of it. An empty selection counts as outside and is listed first.
    if (!inPalette)
        choices.push_back(selected);
    for (const QString& code : kCategoryPalette)
        choices.push_back(code);
    return choices;
}

} // namespace tarlex
