#pragma once

// How stock amounts and quantities read everywhere outside the till's own tiles: the
// number alone in the language's number profile, and the amount split over a product's
// pack levels. The catalogue's names (pack names, short unit names) come in from the caller
// (l10n/stock_texts.h puts them together).

#include "core/catalog/pack.h"
#include "core/catalog/units.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace tarlex {

// What a screen decided about a product's stock; this file only names it.
enum class StockLevel { inactive, untracked, empty, low, ok };

// U+2066 … U+2069: keeps digits and sign in order inside right-to-left sentences.
QString isolateLtr(const QString& text);

// The amount ÷ 1000 with grouping, at most 3 fraction digits for a decimal unit and none
// otherwise; a caller that needs more fraction digits passes them.
QString formatStockMilli(const QString& languageCode, const UnitDef& unit, int64_t milli,
    std::optional<int> maxFractionDigits = std::nullopt);

// The names a split amount is written with.
struct LevelNames {
    QString pack;
    QString mid;
    QString unitShort;
};

// "2 Carton + 6 pcs", each number isolated; the zero amount as "0" with the unit's short
// name; none without a pack, for a negative amount or an invalid pack size.
std::optional<QString> levelStockText(
    const QString& languageCode, const Levels& levels, int64_t milli, const UnitDef& unit, const LevelNames& names);

// A quantity in whole units: a weighed (measured built-in) unit always with three fraction
// digits, a decimal unit with those it needs (at most three), others with none.
QString quantityText(const UnitDef& unit, const QString& localeCode, double quantity);

} // namespace tarlex
