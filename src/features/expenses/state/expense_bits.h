#pragma once

// How an expense category shows: its name, its icon and the colours of a breakdown by
// category. The eight built-in categories have labels and icons of their own; a store's own
// categories are named from the period's data and share one icon.

#include <QColor>
#include <QString>

#include <array>

namespace tarlex {
class AppLocalizations;
}

namespace tarlex::ui {
struct TarlexPalette;
}

namespace tarlex::expenses {

struct ExpensePeriodData;

// The built-in keys in the order the expense sheet offers them.
const std::array<QString, 8>& builtinCategoryKeys();

// A "key:" reference names its key's label (an unknown key stays as it is); an "id:" one the
// store category of that id in `data`, else "Other".
QString categoryName(const AppLocalizations& t, const ExpensePeriodData* data, const QString& ref);
char32_t categoryIcon(const QString& ref);
// Accent, warning, success, info and muted text: the first four categories take the first
// four, the rest the fifth.
std::array<QColor, 5> categoryColors(const ui::TarlexPalette& palette);

} // namespace tarlex::expenses
