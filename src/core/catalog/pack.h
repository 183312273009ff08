#pragma once

#include "core/catalog/units.h"
#include "core/money/currency.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace tarlex {

// A larger level of a product's base unit: a carton of 24, a box of 6.
struct Pack {
    int64_t qty = 2; // base units in one unit of this level, 2 … 10,000
    QString nameKey; // "carton", "box", "packet", "dozen", "bundle", "bag", "strip" or "custom"
    std::optional<QString> label; // only for "custom": at most 40 code points, never blank

    nlohmann::ordered_json toJson() const; // {"qty", "nameKey", "label"}
    friend bool operator==(const Pack&, const Pack&) = default;
};

// A product's optional pack level and, inside it, the middle level.
struct Levels {
    std::optional<Pack> pack;
    std::optional<Pack> mid; // only together with pack, and valid against it

    nlohmann::ordered_json toJson() const; // {"pack", "mid"}
    friend bool operator==(const Levels&, const Levels&) = default;
};

// The level names used by sales.
inline const QString kSaleUnitBase = QStringLiteral("base");
inline const QString kSaleUnitPack = QStringLiteral("pack");
inline const QString kSaleUnitMid = QStringLiteral("mid");

// Level fields as stored on a product may hold anything (old rows, imports, pulled
// records); they are read as decoded JSON values. A whole number is an integer or a
// finite real without fraction: 12.0 counts as 12, "12" does not.
using RawValue = nlohmann::ordered_json;

bool validPackQty(const RawValue& value);
bool validLinePackQty(const RawValue& value);
int64_t linePackQty(const RawValue& value);
bool validMidQty(const RawValue& midQty, int64_t packQty);

Levels storedLevels(const RawValue& packLabel, const RawValue& packNameKey, const RawValue& packQty,
    const RawValue& midQty = nullptr, const RawValue& midNameKey = nullptr, const RawValue& midLabel = nullptr);

// Levels as saved: a base unit that takes decimals has none.
std::optional<Pack> normalizePack(
    const RawValue& label, const RawValue& nameKey, const RawValue& qty, const UnitDef& baseUnit);
Levels normalizeLevels(const RawValue& midLabel, const RawValue& midNameKey, const RawValue& midQty,
    const RawValue& packLabel, const RawValue& packNameKey, const RawValue& packQty, const UnitDef& baseUnit);

QString normalizeSaleUnit(const RawValue& asked, bool hasPack, bool hasMid);
std::vector<QString> saleUnitChoices(const Levels& levels);
std::optional<QString> lineLevel(const Levels& levels, int64_t linePackQtyValue);

// Base-unit thousandths a line takes: its quantity × its pack size.
int64_t stockMilliOf(int64_t quantityMilli, int64_t linePackQtyValue);
// Base-unit thousandths received for a number of (possibly partial) packs.
int64_t receivePacks(int64_t packQty, double packs);
// jsRound(amount ÷ count).
int64_t perPieceMinor(int64_t amountMinor, int64_t count);

// One stored price row of a product.
struct PackStoredPrice {
    QString currencyCode;
    int64_t sellMinor = 0;
    std::optional<int64_t> costMinor;
    std::optional<int64_t> packSellMinor;
};

// The price of a whole pack per stored price: its own pack price when at least 1, else
// sell price × pack size; cost × pack size when a cost is stored.
std::vector<StoredPrice> packPriceList(const std::vector<PackStoredPrice>& prices, int64_t packQty);

struct StockSplit {
    int64_t mids = 0;
    int64_t packs = 0;
    int64_t restMilli = 0;
    friend bool operator==(const StockSplit&, const StockSplit&) = default;
};

std::optional<StockSplit> levelStockSplit(int64_t stockMilli, int64_t packQty, std::optional<int64_t> midQty);

// The level-unit table: whether a level of that name key ("box", "carton", …) stands for the
// container that the unit key counted before it became a level.
bool levelHoldsUnit(const QString& levelKind, const QString& unitKey);

// How much counted stock grows when the base unit changes; none when it cannot convert.
std::optional<int64_t> unitConversionFactor(const QString& oldUnit, const QString& newUnit, const Levels& levels);

struct LotRemaining {
    QString id;
    int64_t remainingMilli = 0;
};

struct StockMove {
    int64_t deltaMilli = 0;
    std::optional<QString> lotId;
    friend bool operator==(const StockMove&, const StockMove&) = default;
};

std::vector<StockMove> unitConversionMoves(int64_t stockMilli, const std::vector<LotRemaining>& lots, int64_t factor);

// The cart's view of one line for a level switch.
struct UnitLine {
    QString id;
    std::optional<QString> mergeKey; // none: never merges (a price from a scanned label)
    int64_t quantityMilli = 0; // units of the current level
    int64_t unitPriceMinor = 0;
    int64_t discountMinor = 0;
    int64_t costMinor = 0;
    int64_t packQty = 1;
    std::optional<QString> packNameKey;
    std::optional<QString> packLabel;
    friend bool operator==(const UnitLine&, const UnitLine&) = default;
};

struct UnitChoice {
    int64_t packQty = 1;
    std::optional<QString> nameKey;
    std::optional<QString> label;
    int64_t unitPriceMinor = 0;
};

// Switches a line to another level, merging it into a line already at that level.
// Returns the id of the line that now carries the quantity (none when no line matched).
std::pair<std::optional<QString>, std::vector<UnitLine>> switchLineUnit(
    const std::vector<UnitLine>& lines, const QString& lineId, const UnitChoice& choice);

} // namespace tarlex
