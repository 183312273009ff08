/*
 * Builds the localized texts of a stock sheet from the operation, the quantity in milli units and
 * a StockSheetUnit that carries catalogue, units and unit key together. The functions keep no
 * state and change nothing, so they can be called in whatever order the sheet refreshes. The
 * button label and the notice after booking share stockSheetAmount, and each picks the sign for
 * its operation before calling it. The preview formats its two numbers itself, because there the
 * arrow has to follow the reading direction as well.
 */
#include "features/stock/view/stock_sheet_texts.h"

#include "core/catalog/stock_text.h"
#include "l10n/catalog_texts.h"
#include "l10n/labels.h"
#include "ui/typography.h"

namespace tarlex::stock {

namespace {

// U+2212 is the typographic minus, not the ASCII hyphen; searching or comparing these texts with
// '-' does not find it.
const QString kSheetMinus = QString(QChar(0x2212));

} // namespace

QString stockSheetQuestion(const AppLocalizations& t, StockOp op)
{
    switch (op) {
    case StockOp::purchase:
        return t.catalogItemQArrived();
    case StockOp::adjustment:
        return t.catalogItemQFix();
    case StockOp::count:
        return t.catalogItemQCounted();
    case StockOp::waste:
        return t.catalogItemQWaste();
    case StockOp::returnFromCustomer:
        return t.catalogItemQReturn();
    }
    // Reached just for a value outside the enumerators, and gives an empty text. The switch has no
    // default, so a compiler that checks enum switches can point here when an operation is added.
    return {};
}

QString stockSheetNoteHint(const AppLocalizations& t, StockOp op)
{
    switch (op) {
    case StockOp::purchase:
        return t.catalogStockNotePurchase();
    case StockOp::waste:
        return t.catalogStockNoteWaste();
    case StockOp::returnFromCustomer:
        return t.catalogStockNoteReturn();
    // A fix and a count share one hint.
    case StockOp::adjustment:
    case StockOp::count:
        return t.catalogStockNoteCount();
    }
    return {};
}

// The sign arrives as text, separate from the number, and an empty one gives the bare amount.
// U+2066 opens the isolate and U+2069 closes it; they must stay paired, or the unit would be drawn
// into the left-to-right run.
QString stockSheetAmount(const StockSheetUnit& unit, const QString& sign, int64_t milli)
{
    // Only the signed number is isolated left to right: the unit is a word of the sentence's
    // language and follows the number in its reading order ("أضف +10 قطعة", not "قطعة +10").
    return QChar(0x2066) + sign + formatStockMilli(unit.t.localeName(), unit.units.def(unit.unitKey), milli)
        + QChar(0x2069) + u' ' + unit.units.shortName(unit.t, unit.unitKey);
}

QString stockSheetStock(const StockSheetUnit& unit, int64_t milli)
{
    return stockPhrase(unit.t, unit.t.localeName(), unit.units, unit.unitKey, milli);
}

// Does no arithmetic: the caller works out the stock after the booking. The shown and the spoken
// text differ only in the spaces round the arrow, two on each side against one.
StockSheetPreview stockSheetPreview(
    const StockSheetUnit& unit, bool tracked, int64_t current, int64_t after, bool rightToLeft)
{
    const AppLocalizations& t = unit.t;
    const UnitDef def = unit.units.def(unit.unitKey);
    // For an untracked product current is ignored and a dash stands in its place, while the stock
    // after is still written as a number.
    const QString before = tracked ? formatStockMilli(t.localeName(), def, current) : QStringLiteral("–");
    const QString afterText = formatStockMilli(t.localeName(), def, after);
    const QString shortName = unit.units.shortName(t, unit.unitKey);
    // The leading U+200F gives the line a strong right-to-left start, since isolated numbers do
    // not count when a direction is derived from the text. Arrows are not mirrored by the bidi
    // algorithm, so the left-pointing one is chosen here by hand.
    if (rightToLeft) {
        // Read from the right: the stock now, an arrow pointing the way the line reads, the
        // stock after; each number isolated so that its sign stays with it.
        const QString from = QChar(0x200F) + ui::ltrIsolated(before);
        const QString to = ui::ltrIsolated(afterText) + u' ' + shortName;
        return { from + QStringLiteral("  ←  ") + to, from + QStringLiteral(" ← ") + to };
    }
    return { before + QStringLiteral("  →  ") + afterText + u' ' + shortName,
        before + QStringLiteral(" → ") + afterText + u' ' + shortName };
}

QString stockSheetButtonLabel(
    const StockSheetUnit& unit, StockOp op, const std::optional<int64_t>& quantity, bool minus, bool pastDate)
{
    const AppLocalizations& t = unit.t;
    // A missing quantity wins over the operation and the past date, so the dereferences below
    // always have a value.
    if (!quantity)
        return t.catalogItemBtnEnter();
    switch (op) {
    case StockOp::purchase:
        // The past date changes the label of a purchase only, and that label drops the amount.
        return pastDate ? t.catalogItemBtnEnterAnyway()
                        : t.catalogItemBtnReceive(stockSheetAmount(unit, QStringLiteral("+"), *quantity));
    case StockOp::adjustment:
        // The direction of a fix comes from minus and not from the number, so the quantity is
        // expected as a magnitude.
        return t.catalogItemBtnFix(stockSheetAmount(unit, minus ? kSheetMinus : QStringLiteral("+"), *quantity));
    case StockOp::count:
        return t.catalogItemBtnCount(stockSheetAmount(unit, QString(), *quantity));
    case StockOp::waste:
        return t.catalogItemBtnWaste(stockSheetAmount(unit, QString(), *quantity));
    case StockOp::returnFromCustomer:
        return t.catalogItemBtnReturn(stockSheetAmount(unit, QStringLiteral("+"), *quantity));
    }
    return {};
}

// Uses the same sign per operation as stockSheetButtonLabel: plus for purchase and return, plus or
// minus for a fix, none for count and waste. Keep the two switches in step, or the notice would
// contradict the button just pressed.
QString stockSheetDoneText(const StockSheetUnit& unit, StockOp op, int64_t quantity, bool minus)
{
    const AppLocalizations& t = unit.t;
    switch (op) {
    case StockOp::purchase:
        return t.catalogItemDoneReceive(stockSheetAmount(unit, QStringLiteral("+"), quantity));
    case StockOp::adjustment:
        return t.catalogItemDoneFix(stockSheetAmount(unit, minus ? kSheetMinus : QStringLiteral("+"), quantity));
    case StockOp::count:
        return t.catalogItemDoneCount(stockSheetAmount(unit, QString(), quantity));
    case StockOp::waste:
        return t.catalogItemDoneWaste(stockSheetAmount(unit, QString(), quantity));
    case StockOp::returnFromCustomer:
        return t.catalogItemDoneReturn(stockSheetAmount(unit, QStringLiteral("+"), quantity));
    }
    return {};
}

} // namespace tarlex::stock
