#pragma once

// The product form's unit and pack levels while the user types: the level quantities the
// texts give, the levels to store, the per-pieces price suggested from a pack price, the
// ready-made level templates, the move of the main barcode and price to the pack (with
// undo) and whether a stocked product's base unit may change. All in integers.

#include "core/catalog/pack.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace tarlex {

// The level fields of the form as typed.
struct LevelsForm {
    QString unitKey = QStringLiteral("piece");
    bool packOn = false;
    QString packQty;
    QString packNameKey = QStringLiteral("carton");
    QString packLabel;
    bool midOn = false;
    QString midQty;
    QString midPerPack;
    QString midNameKey = QStringLiteral("strip");
    QString midLabel;
    QString saleUnit = QStringLiteral("base");
    QString barcode;
    QString packBarcode;
    QString sell;
    QString packSell;
    QString midSell;
    bool sellTouched = false;
    bool midSellTouched = false;

    friend bool operator==(const LevelsForm&, const LevelsForm&) = default;
};

enum class LevelQtyError { packQty, midQty, midPerPack, notDivisible };

struct LevelQtys {
    std::optional<int64_t> pack; // base units per pack
    std::optional<int64_t> mid; // base units per middle level
    std::optional<int64_t> perPack; // middle levels per pack
    std::optional<LevelQtyError> error;
    friend bool operator==(const LevelQtys&, const LevelQtys&) = default;
};

enum class LevelTemplate { boxOnly, boxStrip, boxStripTablet };

// "boxOnly", "boxStrip", "boxStripTablet"
QString levelTemplateName(LevelTemplate level);

// What a template moved to the pack, and the form before, for undo.
struct MovedToPack {
    bool barcodeMoved = false;
    bool priceMoved = false;
    LevelsForm before;
    friend bool operator==(const MovedToPack&, const MovedToPack&) = default;
};

struct AppliedTemplate {
    LevelsForm form;
    std::optional<MovedToPack> moved;
};

enum class UnitChangeDecisionKind { same, free, convert, blocked };

struct UnitChangeDecision {
    UnitChangeDecisionKind kind = UnitChangeDecisionKind::same;
    int64_t factor = 1; // for convert: new base units per old unit
    QString level; // for convert: "pack" or "mid"
    friend bool operator==(const UnitChangeDecision&, const UnitChangeDecision&) = default;
};

LevelQtys levelQtys(const LevelsForm& form);
Levels formLevels(const LevelsForm& form);
// midPerPack filled in when it is blank and the quantities give it.
LevelsForm withDerivedPerPack(const LevelsForm& form);
// The base (and middle) price suggested from the pack price, rounded to the step.
LevelsForm withSuggestedPrices(const LevelsForm& form, const QString& currency, int minorDigits, int64_t step);
// The cost of one base unit when `packCost` is the cost of one pack: the pack's share rounded
// to the minor unit, halves up; empty while the pack quantity is not known.
QString baseCostOfPack(const LevelsForm& form, const QString& packCost, const QString& currency, int minorDigits);
// The cash step for the store's primary currency when above 0, else 1.
int64_t priceStep(const QString& currency, const QString& primaryCurrency, int64_t cashStep);
bool isSuggested(const QString& priceText, bool touched);

std::optional<LevelTemplate> levelTemplate(const LevelsForm& form);
bool templateAllowed(const QString& startUnit, LevelTemplate level, bool hasStock);
QString boxOnlyUnit(const QString& startUnit, bool hasStock);
AppliedTemplate applyLevelTemplate(const LevelsForm& form, LevelTemplate level, const QString& boxOnlyUnitKey);

bool packBarcodeMoveDue(const LevelsForm& form, const QString& startUnit);
LevelsForm movePackBarcode(const LevelsForm& form);
LevelsForm undoMoveToPack(const LevelsForm& form, const MovedToPack& moved);

// Whether the unit appears in any row of the level-unit table.
bool isLevelUnit(const QString& unit);
// The level name a unit becomes when it turns into a level ("pack": "box" in a pharmacy,
// else "packet"), or none.
std::optional<QString> levelNameForUnit(const QString& unit, bool pharmacy);

UnitChangeDecision unitChangeDecision(
    const Levels& levels, const QString& newUnit, const QString& startUnit, bool hasDatedLots, int64_t stockMilli);

} // namespace tarlex
