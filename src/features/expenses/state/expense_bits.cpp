/*
 * Looks up how a category is shown from its reference text, whose prefix decides the path: "key:"
 * leads to the built-in labels and icons, while other references are treated as store categories.
 * Each lookup ends in a fallback, so an unknown reference still gets a name and an icon.
 */
#include "features/expenses/state/expense_bits.h"

#include "features/expenses/state/expense_period_view.h"
#include "l10n/gen/app_localizations.h"
#include "l10n/labels.h"
#include "ui/tarlex_palette.h"

namespace tarlex::expenses {

namespace {

// Used for every reference missing from the icon table: the store's own categories and unknown
// keys.
constexpr char32_t kGenericCategoryIcon = 0xE4B3; // shapes

} // namespace

const std::array<QString, 8>& builtinCategoryKeys()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // returned reference.
    static const std::array<QString, 8> keys { QStringLiteral("rent"), QStringLiteral("power"), QStringLiteral("water"),
        QStringLiteral("internet"), QStringLiteral("transport"), QStringLiteral("repair"),
        QStringLiteral("hospitality"), QStringLiteral("other") };
    return keys;
}

QString categoryName(const AppLocalizations& t, const ExpensePeriodData* data, const QString& ref)
{
    if (ref.startsWith(QLatin1String("key:")))
        return expenseCategoryLabel(t, ref.mid(4));
    // The prefix is not checked here: 3 is the length of "id:", so "id:c7" looks up "c7". `data`
    // may be null, for instance before the period has loaded, and the name is then the fallback.
    if (data) {
        if (const std::optional<QString> name = data->nameOfCustom(ref.mid(3)))
            return *name;
    }
    return t.commonExpenseCategoryOther();
}

char32_t categoryIcon(const QString& ref)
{
    struct Mark {
        const char* ref;
        char32_t icon;
    };
    static constexpr Mark marks[] = {
        { "key:rent", 0xE0F5 }, // house
        { "key:power", 0xE1B4 }, // zap
        { "key:water", 0xE0B4 }, // droplet
        { "key:internet", 0xE1AE }, // wifi
        { "key:transport", 0xE194 }, // truck
        { "key:repair", 0xE1B1 }, // wrench
        { "key:hospitality", 0xE096 }, // coffee
        { "key:other", 0xE0B6 }, // ellipsis
    };
    // Compares the whole reference with its prefix, so a bare "rent" finds no match and gets the
    // generic icon.
    for (const Mark& mark : marks) {
        if (ref == QLatin1String(mark.ref))
            return mark.icon;
    }
    return kGenericCategoryIcon;
}

std::array<QColor, 5> categoryColors(const ui::TarlexPalette& palette)
{
    return { palette.primary, palette.warning, palette.success, palette.info, palette.mutedForeground };
}

} // namespace tarlex::expenses
