/*
 * Turns stock amounts in thousandths of a unit, and plain quantities, into text by choosing
 * fraction digits from the unit and handing the number to formatDecimal. The split text reuses the
 * same amount formatter for packs, middle packs and the rest, leaving out parts that are zero.
 */
#include "core/catalog/stock_text.h"

#include "core/catalog/measure.h"
#include "core/format/number.h"

#include <QStringList>

namespace tarlex {

QString isolateLtr(const QString& text)
{
    return QChar(0x2066) + text + QChar(0x2069);
}

QString formatStockMilli(
    const QString& languageCode, const UnitDef& unit, int64_t milli, std::optional<int> maxFractionDigits)
{
    DecimalFormat format;
    format.grouping = true;
    format.minFractionDigits = 0;
    // A limit passed by the caller wins over the unit's own, even for a unit without decimals.
    format.maxFractionDigits = maxFractionDigits.value_or(unit.decimal ? 3 : 0);
    return formatDecimal(static_cast<double>(milli) / 1000.0, languageCode, format);
}

std::optional<QString> levelStockText(
    const QString& languageCode, const Levels& levels, int64_t milli, const UnitDef& unit, const LevelNames& names)
{
    if (!levels.pack)
        return std::nullopt;
    const std::optional<int64_t> midQty = levels.mid ? std::optional(levels.mid->qty) : std::nullopt;
    const std::optional<StockSplit> split = levelStockSplit(milli, levels.pack->qty, midQty);
    if (!split)
        return std::nullopt;
    // Packs and middle packs are counted whole, so they are formatted as pieces whatever the
    // product's unit is. The formatter divides by 1000, hence 2 packs go in as 2000.
    const UnitDef piece = unitDef(QStringLiteral("piece"), {});
    QStringList parts;
    if (split->packs > 0)
        parts << isolateLtr(formatStockMilli(languageCode, piece, split->packs * 1000)) + u' ' + names.pack;
    if (levels.mid && split->mids > 0)
        parts << isolateLtr(formatStockMilli(languageCode, piece, split->mids * 1000)) + u' ' + names.mid;
    if (split->restMilli > 0)
        parts << isolateLtr(formatStockMilli(languageCode, unit, split->restMilli)) + u' ' + names.unitShort;
    if (parts.isEmpty())
        return isolateLtr(QStringLiteral("0")) + u' ' + names.unitShort;
    return parts.join(QStringLiteral(" + "));
}

QString quantityText(const UnitDef& unit, const QString& localeCode, double quantity)
{
    DecimalFormat format;
    if (unit.measured) {
        // Equal limits fix the digit count, so 1.5 is written with three fraction digits; the
        // other branch lets trailing zeros go.
        const int digits = isMeasured(unit.key) ? 3 : 0;
        format.minFractionDigits = digits;
        format.maxFractionDigits = digits;
    } else {
        format.minFractionDigits = 0;
        format.maxFractionDigits = unit.decimal ? 3 : 0;
    }
    return formatDecimal(quantity, localeCode, format);
}

} // namespace tarlex
