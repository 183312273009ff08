/*
 * Derives the pack part of the product form from the typed texts. levelQtys is the centre: it
 * reads and checks the quantities, and the stored levels, the per-pack count, the suggested prices
 * and the base cost start from its result and stay as they are or empty while it has no pack
 * quantity. Templates set unit and levels in one step and may move barcode and price to the pack,
 * keeping the earlier form for undo. Functions that change a form return a changed copy and leave
 * their argument alone.
 */
#include "core/catalog/levels_form.h"

#include "core/catalog/catalog_input.h"
#include "core/catalog/product_form_model.h"
#include "core/js_string.h"
#include "core/money/checked_math.h"
#include "core/typed_text.h"

#include <algorithm>

namespace tarlex {

namespace {

// One ready-made arrangement: the base unit and the level name keys of pack and middle level. A
// level without a value is switched off by the template.
struct TemplateDef {
    LevelTemplate id;
    QString baseUnit;
    std::optional<QString> pack;
    std::optional<QString> mid;
};

const std::vector<TemplateDef>& templates()
{
    static const std::vector<TemplateDef> all = {
        { LevelTemplate::boxOnly, QStringLiteral("smallbox"), std::nullopt, std::nullopt },
        { LevelTemplate::boxStrip, QStringLiteral("strip"), QStringLiteral("box"), std::nullopt },
        { LevelTemplate::boxStripTablet, QStringLiteral("tablet"), QStringLiteral("box"), QStringLiteral("strip") },
    };
    return all;
}

const TemplateDef& templateOf(LevelTemplate level)
{
    // Indexed by the enum's value, so the table must list its rows in the order of LevelTemplate.
    return templates()[std::size_t(level)];
}

// A level field's whole number: trimmed, Arabic-script digits made ASCII, then ASCII digits
// only; anything else (signs, points, empty, more than an int64 holds) is none.
std::optional<int64_t> ganz(const QString& text)
{
    const QString digits = latinDigits(jsTrim(text));
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    bool ok = false;
    const qlonglong value = digits.toLongLong(&ok);
    return ok ? std::optional<int64_t>(value) : std::nullopt;
}

bool validLevel(const std::optional<int64_t>& qty)
{
    return qty && validPackQty(RawValue(*qty));
}

bool blankText(const QString& text)
{
    return jsTrim(text).isEmpty();
}

Pack stufe(int64_t qty, const QString& nameKey, const QString& label)
{
    // A typed label counts only for the name "custom"; for other names it is dropped even when the
    // form still holds one. A custom label is cut to 40 code points, and a blank one is stored as
    // none.
    if (nameKey != QLatin1String("custom"))
        return Pack { qty, nameKey, std::nullopt };
    const QString cut = firstCodePoints(jsTrim(label), 40);
    return Pack { qty, nameKey, cut.isEmpty() ? std::nullopt : std::optional(cut) };
}

// ((s·P + 2·c) div (2·s·P)) · s, at least s: c / P to the nearest multiple of s, halves up.
int64_t roundedShare(int64_t amount, int64_t parts, int64_t step)
{
    // 128 bits because the doubled products can exceed an int64. Parts and step must be above 0.
    // For amount 1000, 3 parts and step 5: (15 + 2000) / 30 = 67, times 5 gives 335. Amount 1 over
    // 100 parts would give 0 and is raised to 5.
    const Int128 s = step;
    const Int128 p = parts;
    const Int128 rounded = ((s * p + 2 * Int128(amount)) / (2 * s * p)) * s;
    return narrowToInt64(std::max(rounded, s));
}

bool anyLevelHolds(const QString& unit)
{
    return std::any_of(levelNameKeys().begin(), levelNameKeys().end(),
        [&](const QString& level) { return levelHoldsUnit(level, unit); });
}

} // namespace

QString levelTemplateName(LevelTemplate level)
{
    switch (level) {
    case LevelTemplate::boxOnly:
        return QStringLiteral("boxOnly");
    case LevelTemplate::boxStrip:
        return QStringLiteral("boxStrip");
    case LevelTemplate::boxStripTablet:
        return QStringLiteral("boxStripTablet");
    }
    return {};
}

// Works out base units per pack and per middle level. Without a middle level the pack text counts
// directly; with one, the total is middle quantity times number per pack. A pack that is switched
// off gives an empty result without an error, and when there is an error no quantity is set.
LevelQtys levelQtys(const LevelsForm& form)
{
    LevelQtys out;
    if (!form.packOn)
        return out;
    if (!form.midOn) {
        const std::optional<int64_t> pack = ganz(form.packQty);
        if (!validLevel(pack))
            out.error = LevelQtyError::packQty;
        else
            out.pack = pack;
        return out;
    }
    const std::optional<int64_t> mid = ganz(form.midQty);
    if (!validLevel(mid)) {
        out.error = LevelQtyError::midQty;
        return out;
    }
    std::optional<int64_t> perPack = ganz(form.midPerPack);
    // Only a blank per-pack field is derived from the pack total: 30 with a middle quantity of 10
    // gives 3, while 35 is not divisible. An unreadable per-pack text is not replaced and ends as
    // a midPerPack error, as does a blank one without a valid total.
    if (blankText(form.midPerPack)) {
        if (const std::optional<int64_t> total = ganz(form.packQty); validLevel(total)) {
            if (*total % *mid != 0) {
                out.error = LevelQtyError::notDivisible;
                return out;
            }
            perPack = *total / *mid;
        }
    }
    // Beyond 10,000 per pack no total can be valid; checked first so the product cannot overflow.
    if (!perPack || *perPack < 2 || *perPack > 10000) {
        out.error = LevelQtyError::midPerPack;
        return out;
    }
    // The total is computed afresh, so a filled per-pack field outranks the pack text: 3 per pack
    // of 10 gives 30 even if packQty still says 50.
    const int64_t total = *perPack * *mid;
    if (!validLevel(total) || !validMidQty(RawValue(*mid), total)) {
        out.error = LevelQtyError::midPerPack;
        return out;
    }
    out.pack = total;
    out.mid = mid;
    out.perPack = perPack;
    return out;
}

Levels formLevels(const LevelsForm& form)
{
    const LevelQtys qtys = levelQtys(form);
    // pack is set only when all checks passed, so this one test covers both a switched-off pack
    // and any error; a faulty middle level thus leaves no levels at all.
    if (!qtys.pack)
        return {};
    Levels levels;
    levels.pack = stufe(*qtys.pack, form.packNameKey, form.packLabel);
    if (form.midOn && qtys.mid)
        levels.mid = stufe(*qtys.mid, form.midNameKey, form.midLabel);
    return levels;
}

LevelsForm withDerivedPerPack(const LevelsForm& form)
{
    if (!form.midOn || !blankText(form.midPerPack))
        return form;
    const LevelQtys qtys = levelQtys(form);
    // Text the user typed is never replaced, and the field stays blank as long as the quantities
    // do not give a valid count.
    if (!qtys.perPack)
        return form;
    LevelsForm out = form;
    out.midPerPack = QString::number(*qtys.perPack);
    return out;
}

LevelsForm withSuggestedPrices(const LevelsForm& form, const QString& currency, int minorDigits, int64_t step)
{
    const LevelQtys qtys = levelQtys(form);
    if (!qtys.pack)
        return form;
    const Parsed<int64_t> packPrice = parseMoneyMinor(form.packSell, currency);
    if (!packPrice.value || *packPrice.value <= 0)
        return form;
    // A step below 1 would make the divisors zero or negative.
    const int64_t s = std::max<int64_t>(step, 1);
    const int64_t c = *packPrice.value;
    LevelsForm out = form;
    // A price the user has touched is kept; only untouched fields follow the pack price.
    if (!form.sellTouched)
        out.sell = minorToInput(roundedShare(c, *qtys.pack, s), minorDigits);
    if (form.midOn && qtys.mid && !form.midSellTouched) {
        // c · m / P: the middle level's share of the pack price.
        const Int128 share = Int128(c) * *qtys.mid;
        const Int128 sp = Int128(s) * *qtys.pack;
        // Rounded straight from the pack price, not from the rounded base price, so errors do not
        // multiply. For price 1000, 10 of 30 units and step 5: (150 + 20000) / 300 = 67, times 5
        // gives 335, whereas ten times the base price of 35 would be 350. The share stays in 128
        // bits, as price times quantity may not fit the int64 that roundedShare takes.
        const Int128 rounded = std::max(((sp + 2 * share) / (2 * sp)) * s, Int128(s));
        out.midSell = minorToInput(narrowToInt64(rounded), minorDigits);
    }
    return out;
}

QString baseCostOfPack(const LevelsForm& form, const QString& packCost, const QString& currency, int minorDigits)
{
    const LevelQtys qtys = levelQtys(form);
    const Parsed<int64_t> cost = parseMoneyMinor(packCost, currency);
    if (!qtys.pack || !cost.value || *cost.value <= 0)
        return QString();
    // roundedShare never goes below its step, so a positive pack cost gives at least one minor
    // unit: 10 spread over 30 units gives 1, not 0.
    return minorToInput(roundedShare(*cost.value, *qtys.pack, 1), minorDigits);
}

int64_t priceStep(const QString& currency, const QString& primaryCurrency, int64_t cashStep)
{
    return currency == primaryCurrency && cashStep > 0 ? cashStep : 1;
}

bool isSuggested(const QString& priceText, bool touched)
{
    // Decided by the flag and the presence of text alone; the price is not computed again to
    // compare.
    return !touched && !blankText(priceText);
}

// Recognizes a template from unit, level switches and level names; quantities, labels and prices
// play no part, so a half-filled form already matches.
std::optional<LevelTemplate> levelTemplate(const LevelsForm& form)
{
    for (const TemplateDef& def : templates()) {
        // "pack" and "box" as base unit count as boxOnly too, matching the units that boxOnlyUnit
        // may keep for a stocked product.
        if (def.id == LevelTemplate::boxOnly && (form.unitKey == QLatin1String("pack") || form.unitKey == u"box")
            && !form.packOn)
            return def.id;
        if (form.unitKey != def.baseUnit)
            continue;
        if (!def.pack) {
            if (!form.packOn)
                return def.id;
            continue;
        }
        if (!form.packOn || form.packNameKey != *def.pack)
            continue;
        // The middle level must agree both ways: one that the template lacks rules it out just as
        // a missing or differently named one does.
        if (def.mid ? (form.midOn && form.midNameKey == *def.mid) : !form.midOn)
            return def.id;
    }
    return std::nullopt;
}

bool templateAllowed(const QString& startUnit, LevelTemplate level, bool hasStock)
{
    if (!hasStock)
        return true;
    const TemplateDef& def = templateOf(level);
    if (startUnit == def.baseUnit)
        return true;
    if (level == LevelTemplate::boxOnly && (startUnit == QLatin1String("pack") || startUnit == u"box"))
        return true;
    // With stock on hand the base unit may change only if the old unit can live on as one of the
    // template's levels.
    return (def.pack && levelHoldsUnit(*def.pack, startUnit)) || (def.mid && levelHoldsUnit(*def.mid, startUnit));
}

QString boxOnlyUnit(const QString& startUnit, bool hasStock)
{
    // Keeps the base unit of a stocked product as it is, where "smallbox" would rename it under
    // existing stock.
    if (hasStock && (startUnit == QLatin1String("pack") || startUnit == u"box"))
        return startUnit;
    return QStringLiteral("smallbox");
}

AppliedTemplate applyLevelTemplate(const LevelsForm& form, LevelTemplate level, const QString& boxOnlyUnitKey)
{
    const TemplateDef& def = templateOf(level);
    LevelsForm out = form;
    out.unitKey = level == LevelTemplate::boxOnly ? boxOnlyUnitKey : def.baseUnit;
    out.packOn = def.pack.has_value();
    if (def.pack) {
        out.packNameKey = *def.pack;
        out.packLabel.clear();
        // A quantity survives only if its level was already on and the text reads as a whole
        // number; leftovers of a switched-off level are cleared. The same holds for the two middle
        // fields below.
        if (!(form.packOn && ganz(form.packQty)))
            out.packQty.clear();
    } else {
        out.packQty.clear();
    }
    out.midOn = def.mid.has_value();
    if (def.mid) {
        out.midNameKey = *def.mid;
        out.midLabel.clear();
        if (!(form.midOn && ganz(form.midQty)))
            out.midQty.clear();
        if (!(form.midOn && ganz(form.midPerPack)))
            out.midPerPack.clear();
    } else {
        out.midQty.clear();
        out.midPerPack.clear();
        out.midSell.clear();
        // Reset along with the price, so that a middle level switched on later gets a suggested
        // price again.
        out.midSellTouched = false;
    }
    out.saleUnit = def.pack ? QStringLiteral("pack") : QStringLiteral("base");
    if (!def.pack)
        return { out, std::nullopt };
    // Both conditions are settled before anything moves. They need a changed base unit, since
    // barcode and price were entered while the old unit was the base, and they do not overwrite a
    // pack field that is already filled.
    const bool barcodeDue = packBarcodeMoveDue(out, form.unitKey);
    const bool priceDue = out.unitKey != form.unitKey && !blankText(out.sell) && blankText(out.packSell);
    if (barcodeDue)
        out = movePackBarcode(out);
    if (priceDue) {
        out.packSell = jsTrim(out.sell);
        out.sell.clear();
        // Clearing the flag lets withSuggestedPrices fill the base price from the pack price just
        // set.
        out.sellTouched = false;
    }
    if (!barcodeDue && !priceDue)
        return { out, std::nullopt };
    return { out, MovedToPack { barcodeDue, priceDue, form } };
}

bool packBarcodeMoveDue(const LevelsForm& form, const QString& startUnit)
{
    return form.packOn && form.unitKey != startUnit && !blankText(form.barcode) && blankText(form.packBarcode);
}

LevelsForm movePackBarcode(const LevelsForm& form)
{
    // A filled pack barcode is never overwritten, and a second call changes nothing because the
    // first one emptied the main barcode.
    if (blankText(form.barcode) || !blankText(form.packBarcode))
        return form;
    LevelsForm out = form;
    out.packBarcode = jsTrim(form.barcode);
    out.barcode.clear();
    return out;
}

LevelsForm undoMoveToPack(const LevelsForm& form, const MovedToPack& moved)
{
    // Starts from the current form and takes back only barcodes, base and pack price and the
    // touched flag, so the template's unit and levels stay. The flags in moved are not consulted:
    // later edits to these five fields are lost even if only one of barcode and price had moved.
    LevelsForm out = form;
    out.barcode = moved.before.barcode;
    out.packBarcode = moved.before.packBarcode;
    out.sell = moved.before.sell;
    out.packSell = moved.before.packSell;
    out.sellTouched = moved.before.sellTouched;
    return out;
}

bool isLevelUnit(const QString& unit)
{
    return anyLevelHolds(unit);
}

std::optional<QString> levelNameForUnit(const QString& unit, bool pharmacy)
{
    // "pack" is settled before the table is searched. For other units the first level that holds
    // the unit wins, so the order of levelNameKeys decides when several do.
    if (unit == QLatin1String("pack"))
        return pharmacy ? QStringLiteral("box") : QStringLiteral("packet");
    for (const QString& level : levelNameKeys()) {
        if (levelHoldsUnit(level, unit))
            return level;
    }
    return std::nullopt;
}

// Decides how a new base unit affects existing stock. The order counts: an unchanged unit is
// settled first, then a product with nothing to convert, and only then is a conversion factor
// sought in the given levels.
UnitChangeDecision unitChangeDecision(
    const Levels& levels, const QString& newUnit, const QString& startUnit, bool hasDatedLots, int64_t stockMilli)
{
    if (newUnit == startUnit)
        return { UnitChangeDecisionKind::same, 1, {} };
    // Only exactly zero counts as no stock; a negative amount still needs converting, and dated
    // lots do so even at zero.
    if (stockMilli == 0 && !hasDatedLots)
        return { UnitChangeDecisionKind::free, 1, {} };
    const std::optional<int64_t> factor = unitConversionFactor(startUnit, newUnit, levels);
    if (!factor)
        return { UnitChangeDecisionKind::blocked, 1, {} };
    const bool packLevel = levels.pack && levelHoldsUnit(levels.pack->nameKey, startUnit);
    // Once a factor exists, a start unit that the pack level does not hold is reported as the
    // middle level; if both levels hold it, the pack wins.
    return { UnitChangeDecisionKind::convert, *factor, packLevel ? QStringLiteral("pack") : QStringLiteral("mid") };
}

} // namespace tarlex
