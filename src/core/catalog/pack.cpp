/*
 * Reads a product's packaging levels from loosely typed JSON and does the arithmetic that depends
 * on them. Raw fields pass through packOf and levelsOf, which drop or repair bad values, so the
 * resulting Levels hold only checked sizes and a middle level that divides its pack. Sales,
 * pricing and stock functions then work on these levels or on plain pack sizes, with quantities in
 * integer thousandths. Nothing here keeps state: the functions return new values and leave their
 * input unchanged.
 */
#include "core/catalog/pack.h"

#include "core/js_string.h"
#include "core/money/checked_math.h"
#include "core/money/js_math.h"

#include <QList>
#include <algorithm>
#include <array>

#include <cmath>

namespace tarlex {

namespace {

// A stored kind outside this list is read as "carton" by packOf.
const std::array<const char*, 8> kLevelKinds
    = { "carton", "box", "packet", "dozen", "bundle", "bag", "strip", "custom" };

// An integer, or a finite real without fraction.
std::optional<int64_t> wholeNumber(const RawValue& value)
{
    if (value.is_number_integer()) {
        if (value.is_number_unsigned()) {
            const auto u = value.get<uint64_t>();
            // Unsigned values above the signed maximum would change their meaning in the cast, so
            // they count as no number.
            if (u > static_cast<uint64_t>(INT64_MAX)) {
                return std::nullopt;
            }
            return static_cast<int64_t>(u);
        }
        return value.get<int64_t>();
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // The limit lies just under 2^63 (about 9.22e18), which keeps the cast to int64_t defined.
        // 12.0 passes, 12.5 and infinity do not.
        if (!std::isfinite(d) || std::trunc(d) != d || std::fabs(d) >= 9.2e18) {
            return std::nullopt;
        }
        return static_cast<int64_t>(d);
    }
    return std::nullopt;
}

bool inRange(const RawValue& value, int64_t low, int64_t high)
{
    const std::optional<int64_t> n = wholeNumber(value);
    return n && *n >= low && *n <= high;
}

// All three parameters have the same type, so the compiler does not notice swapped arguments;
// callers here pass label, kind and size in differing orders. Only a bad size rejects the level, a
// bad kind or label is replaced.
std::optional<Pack> packOf(const RawValue& qty, const RawValue& nameKey, const RawValue& label)
{
    if (!validPackQty(qty)) {
        return std::nullopt;
    }
    Pack pack;
    // Dereferencing is fine because validPackQty has already found a whole number in range.
    pack.qty = *wholeNumber(qty);
    pack.nameKey = QStringLiteral("carton");
    if (nameKey.is_string()) {
        const std::string& kind = nameKey.get_ref<const std::string&>();
        if (std::find(kLevelKinds.begin(), kLevelKinds.end(), kind) != kLevelKinds.end()) {
            pack.nameKey = QString::fromStdString(kind);
        }
    }
    if (pack.nameKey == QLatin1String("custom")) {
        QString text = label.is_string() ? QString::fromStdString(label.get<std::string>()) : QString();
        text = jsTrim(text);
        const QList<uint> codePoints = text.toUcs4();
        // The length is counted in code points, so a character outside the basic plane counts once
        // and is not cut in half.
        if (codePoints.size() > 40) {
            text = QString::fromUcs4(reinterpret_cast<const char32_t*>(codePoints.constData()), 40);
        }
        // The cut can leave a space at the end, for instance when the 40th code point is a blank.
        text = jsTrim(text);
        if (text.isEmpty()) {
            // A custom level without a readable name has nothing to display, so it becomes a plain
            // carton with no label.
            pack.nameKey = QStringLiteral("carton");
        } else {
            pack.label = text;
        }
    }
    return pack;
}

Levels levelsOf(
    const std::optional<Pack>& pack, const RawValue& midQty, const RawValue& midNameKey, const RawValue& midLabel)
{
    if (!pack) {
        return {};
    }
    Levels levels;
    levels.pack = pack;
    // The middle level is checked against the pack size, so it cannot exist alone. If it fails,
    // only the middle level is lost and the pack stays.
    if (validMidQty(midQty, pack->qty)) {
        levels.mid = packOf(midQty, midNameKey, midLabel);
    }
    return levels;
}

nlohmann::ordered_json optionalText(const std::optional<QString>& text)
{
    // An absent text is written as an explicit null, so the key is still present in the output.
    return text ? nlohmann::ordered_json(text->toStdString()) : nlohmann::ordered_json(nullptr);
}

} // namespace

bool levelHoldsUnit(const QString& levelKind, const QString& unitKey)
{
    if (levelKind == QLatin1String("box")) {
        return unitKey == QLatin1String("smallbox") || unitKey == QLatin1String("pack");
    }
    if (levelKind == QLatin1String("carton")) {
        return unitKey == QLatin1String("box");
    }
    if (levelKind == QLatin1String("packet")) {
        return unitKey == QLatin1String("pack");
    }
    if (levelKind == QLatin1String("strip") || levelKind == QLatin1String("dozen")
        || levelKind == QLatin1String("bundle") || levelKind == QLatin1String("bag")) {
        // For these four kinds the level and the unit share one key. "custom" reaches the final
        // false, as it stands for no known unit.
        return unitKey == levelKind;
    }
    return false;
}

nlohmann::ordered_json Pack::toJson() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["qty"] = qty;
    json["nameKey"] = nameKey.toStdString();
    json["label"] = optionalText(label);
    return json;
}

nlohmann::ordered_json Levels::toJson() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["pack"] = pack ? pack->toJson() : nlohmann::ordered_json(nullptr);
    json["mid"] = mid ? mid->toJson() : nlohmann::ordered_json(nullptr);
    return json;
}

bool validPackQty(const RawValue& value)
{
    return inRange(value, 2, 10000);
}

bool validLinePackQty(const RawValue& value)
{
    return inRange(value, 1, 10000);
}

int64_t linePackQty(const RawValue& value)
{
    // Anything but a whole number from 1 to 10,000 counts as 1, so a line with an unreadable size
    // is treated as base units.
    return validLinePackQty(value) ? *wholeNumber(value) : 1;
}

bool validMidQty(const RawValue& midQty, int64_t packQty)
{
    if (!validPackQty(midQty)) {
        return false;
    }
    const int64_t mid = *wholeNumber(midQty);
    // The middle size must divide the pack evenly and fit at least twice. For a pack of 24, 6 is
    // valid (4 times), 5 leaves a remainder and 24 fits only once. The range check above also
    // rules out division by zero.
    return packQty % mid == 0 && packQty / mid >= 2;
}

Levels storedLevels(const RawValue& packLabel, const RawValue& packNameKey, const RawValue& packQty,
    const RawValue& midQty, const RawValue& midNameKey, const RawValue& midLabel)
{
    // No base unit is considered here, so stored levels are returned even for a unit that takes
    // decimals; normalizeLevels is the one that drops them.
    return levelsOf(packOf(packQty, packNameKey, packLabel), midQty, midNameKey, midLabel);
}

std::optional<Pack> normalizePack(
    const RawValue& label, const RawValue& nameKey, const RawValue& qty, const UnitDef& baseUnit)
{
    if (baseUnit.decimal) {
        return std::nullopt;
    }
    return packOf(qty, nameKey, label);
}

Levels normalizeLevels(const RawValue& midLabel, const RawValue& midNameKey, const RawValue& midQty,
    const RawValue& packLabel, const RawValue& packNameKey, const RawValue& packQty, const UnitDef& baseUnit)
{
    // When the base unit takes decimals the pack comes back empty, and levelsOf then drops the
    // middle level as well.
    return levelsOf(normalizePack(packLabel, packNameKey, packQty, baseUnit), midQty, midNameKey, midLabel);
}

QString normalizeSaleUnit(const RawValue& asked, bool hasPack, bool hasMid)
{
    if (asked.is_string()) {
        const std::string& a = asked.get_ref<const std::string&>();
        if (a == "pack" && hasPack) {
            return kSaleUnitPack;
        }
        // A middle level needs its pack too. Requests that do not fit the product fall back to the
        // base unit instead of failing.
        if (a == "mid" && hasMid && hasPack) {
            return kSaleUnitMid;
        }
    }
    return kSaleUnitBase;
}

std::vector<QString> saleUnitChoices(const Levels& levels)
{
    // The order runs from the largest level to the base unit, which is offered even without any
    // levels.
    std::vector<QString> choices;
    if (levels.pack) {
        choices.push_back(kSaleUnitPack);
    }
    if (levels.mid) {
        choices.push_back(kSaleUnitMid);
    }
    choices.push_back(kSaleUnitBase);
    return choices;
}

std::optional<QString> lineLevel(const Levels& levels, int64_t linePackQtyValue)
{
    if (!validLinePackQty(linePackQtyValue)) {
        return std::nullopt;
    }
    if (linePackQtyValue == 1) {
        return kSaleUnitBase;
    }
    // A size that matches neither level, for example after the product's pack was changed, yields
    // no level rather than a guess.
    if (levels.pack && levels.pack->qty == linePackQtyValue) {
        return kSaleUnitPack;
    }
    if (levels.mid && levels.mid->qty == linePackQtyValue) {
        return kSaleUnitMid;
    }
    return std::nullopt;
}

int64_t stockMilliOf(int64_t quantityMilli, int64_t linePackQtyValue)
{
    return checkedMul(quantityMilli, linePackQty(linePackQtyValue));
}

int64_t receivePacks(int64_t packQty, double packs)
{
    // The pack count is rounded to thousandths before multiplying. 1.5 packs of 24 give 24 × 1500
    // = 36000, but 0.3333 packs give 24 × 333 = 7992.
    return checkedMul(packQty, jsRound(packs * 1000.0));
}

int64_t perPieceMinor(int64_t amountMinor, int64_t count)
{
    // Counts below 1 are treated as 1, which avoids dividing by zero. 1000 for 24 pieces is 41.67
    // and rounds to 42.
    return jsRound(static_cast<double>(amountMinor) / static_cast<double>(std::max<int64_t>(count, 1)));
}

std::vector<StoredPrice> packPriceList(const std::vector<PackStoredPrice>& prices, int64_t packQty)
{
    std::vector<StoredPrice> result;
    result.reserve(prices.size());
    for (const PackStoredPrice& price : prices) {
        StoredPrice packPrice;
        packPrice.currencyCode = price.currencyCode;
        // A pack price of 0 or less counts as not set, so the piece price times the pack size is
        // used instead.
        packPrice.amountMinor = (price.packSellMinor && *price.packSellMinor >= 1)
            ? *price.packSellMinor
            : checkedMul(price.sellMinor, packQty);
        if (price.costMinor) {
            packPrice.costMinor = checkedMul(*price.costMinor, packQty);
        }
        result.push_back(packPrice);
    }
    return result;
}

std::optional<StockSplit> levelStockSplit(int64_t stockMilli, int64_t packQty, std::optional<int64_t> midQty)
{
    if (!validPackQty(packQty) || stockMilli < 0) {
        return std::nullopt;
    }
    StockSplit split;
    const int64_t packMilli = packQty * 1000;
    split.packs = stockMilli / packMilli;
    // With 63500 in stock, a pack of 24 and a middle level of 6, two packs take 48000 and leave
    // 15500. Two middle units take 12000 of that, so 3500 remains, which is 3.5 base units.
    split.restMilli = stockMilli - split.packs * packMilli;
    // An unsuitable middle size is ignored: mids stays 0 and the whole remainder is reported in
    // base units.
    if (midQty && validMidQty(*midQty, packQty)) {
        const int64_t midMilli = *midQty * 1000;
        split.mids = split.restMilli / midMilli;
        split.restMilli -= split.mids * midMilli;
    }
    return split;
}

std::optional<int64_t> unitConversionFactor(const QString& oldUnit, const QString& newUnit, const Levels& levels)
{
    if (oldUnit == newUnit) {
        return 1;
    }
    // Stock counted in the old container now has to be counted in its contents: going from "box"
    // to another unit with a carton of 24 gives 24. The pack is asked before the middle level, so
    // it wins if both stand for the old unit.
    if (levels.pack && levelHoldsUnit(levels.pack->nameKey, oldUnit)) {
        return levels.pack->qty;
    }
    if (levels.mid && levelHoldsUnit(levels.mid->nameKey, oldUnit)) {
        return levels.mid->qty;
    }
    return std::nullopt;
}

std::vector<StockMove> unitConversionMoves(int64_t stockMilli, const std::vector<LotRemaining>& lots, int64_t factor)
{
    std::vector<StockMove> moves;
    if (factor == 1) {
        return moves;
    }
    // Moves are differences added to existing stock, so multiplying by the factor means adding
    // factor - 1 times the amount.
    const int64_t growth = checkedSub(factor, 1);
    int64_t covered = 0;
    for (const LotRemaining& lot : lots) {
        if (lot.remainingMilli > 0) {
            moves.push_back(StockMove { checkedMul(growth, lot.remainingMilli), lot.id });
            covered = checkedAdd(covered, lot.remainingMilli);
        }
    }
    // Stock not covered by lots moves without a lot id. With stock 5000, lots of 2000 and 1000 and
    // factor 12, the moves are 22000, 11000 and 22000, which raises 5000 to 60000. If the lots
    // hold more than the stock, this last move is negative and the total still fits.
    if (stockMilli != covered) {
        moves.push_back(StockMove { checkedMul(growth, checkedSub(stockMilli, covered)), std::nullopt });
    }
    return moves;
}

std::pair<std::optional<QString>, std::vector<UnitLine>> switchLineUnit(
    const std::vector<UnitLine>& lines, const QString& lineId, const UnitChoice& choice)
{
    const auto found = std::find_if(lines.begin(), lines.end(), [&](const UnitLine& l) { return l.id == lineId; });
    if (found == lines.end()) {
        return { std::nullopt, lines };
    }
    const UnitLine& line = *found;
    const int64_t size = choice.packQty;
    // The lines come back unchanged when the line may not merge, the size is out of range or the
    // line already has that size. The id is still returned because the line exists.
    if (!line.mergeKey || !validLinePackQty(size) || size == linePackQty(line.packQty)) {
        return { lineId, lines };
    }

    // A merge partner shares the merge key and already has the wanted size; the first such line is
    // taken.
    const auto target = std::find_if(lines.begin(), lines.end(), [&](const UnitLine& other) {
        return other.id != line.id && other.mergeKey == line.mergeKey && linePackQty(other.packQty) == size;
    });
    std::vector<UnitLine> result;
    result.reserve(lines.size());
    if (target != lines.end()) {
        for (const UnitLine& l : lines) {
            // Lines are told apart by address. That works because line and target both refer to
            // elements of the untouched input vector.
            if (&l == &line) {
                continue;
            }
            UnitLine copy = l;
            if (&l == &*target) {
                // Quantities are counted in units of the level, so they add up directly. The
                // target keeps its own price, discount and place in the list, and the switched
                // line disappears.
                copy.quantityMilli = checkedAdd(copy.quantityMilli, line.quantityMilli);
            }
            result.push_back(copy);
        }
        return { target->id, result };
    }

    for (const UnitLine& l : lines) {
        if (&l != &line) {
            result.push_back(l);
            continue;
        }
        UnitLine switched;
        switched.id = l.id;
        switched.mergeKey = l.mergeKey;
        // The number of units is carried over as it is: 2000 stays two units, now of the new
        // level. Discount and cost are not copied and start at 0.
        switched.quantityMilli = l.quantityMilli;
        switched.unitPriceMinor = choice.unitPriceMinor;
        switched.packQty = size;
        // Size 1 is the base unit, which carries no level name or label.
        if (size > 1) {
            switched.packNameKey = choice.nameKey;
            switched.packLabel = choice.label;
        }
        result.push_back(switched);
    }
    return { lineId, result };
}

} // namespace tarlex
