#pragma once

#include <QSet>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tarlex {

// The built-in units, in their fixed order. Screens name them through this value, so a
// unit added here is a unit every label table has to name.
enum class BuiltinUnitId : uint8_t {
    piece,
    kg,
    g,
    liter,
    ml,
    box,
    pack,
    meter,
    tablet,
    capsule,
    strip,
    smallbox,
    bottle,
    tube,
    ampoule,
    vial,
    sachet,
    suppository,
    syringe,
    spray,
    pen,
    patch,
    dozen,
    pair,
    set,
    bag,
    tray,
    bundle,
    roll,
    portion,
    plate,
    meal,
    skewer,
    cup,
    glass,
    pot,
    hookah,
    hour,
    sheet,
};

// One of the built-in units; measured units carry their own key as measure key.
struct BuiltinUnit {
    BuiltinUnitId id = BuiltinUnitId::piece;
    QString key;
    std::optional<QString> measured;
};

// The built-in unit keys, in their fixed order.
const std::vector<QString>& builtinUnitKeys();

// The built-in unit of a key, compared exactly; none for any other key.
std::optional<BuiltinUnitId> builtinUnitId(const QString& key);

enum class UnitKind { builtin, custom, unknown };

// "builtin", "custom", "unknown"
QString unitKindName(UnitKind kind);

// What a unit key stands for.
struct UnitDef {
    QString key;
    UnitKind kind = UnitKind::unknown;
    bool decimal = false; // quantities may have decimals
    std::optional<QString> measured;
    std::optional<QString> name; // a custom unit's own name

    nlohmann::ordered_json toJson() const; // {"key", "kind", "decimal", "measured", "name"}
    friend bool operator==(const UnitDef&, const UnitDef&) = default;
};

size_t qHash(const UnitDef& def, size_t seed = 0) noexcept;

// One row of the store's unit table.
struct StoreUnitRef {
    QString id; // for a custom unit also its unit key
    std::optional<QString> builtinKey; // set for a row that switches a built-in unit on or off
    std::optional<QString> name;
    bool allowsDecimal = false;
    bool isActive = true;
    std::optional<int64_t> createdAt;
};

bool isBuiltinUnit(const QString& key);

// Never fails: a key that is neither built in nor a named custom unit is `unknown`.
UnitDef unitDef(const QString& key, const std::vector<StoreUnitRef>& refs);

// The eight keys older records and peers know; every other key is written as "piece".
QString legacyUnitKey(const QString& key);

// 8-4-4-4-12 hexadecimal digits in either case, at most 64 characters.
bool isCustomUnitIdShape(const QString& text);

// storeId + "-unit-" + key
QString builtinUnitRowId(const QString& storeId, const QString& key);

// Direction marks removed, white space runs collapsed, trimmed.
QString cleanUnitName(const QString& text);
// Length in code points.
qsizetype unitNameLength(const QString& text);

// Whether a custom unit name collides, through the search key, with a reserved name (the
// built-in units' display names) or another custom unit.
bool unitNameTaken(const QString& name, const std::vector<StoreUnitRef>& refs, const std::vector<QString>& reserved,
    const std::optional<QString>& exceptId);

// The units a store offers: the profile's, then other built-in units switched on or in
// use, then the custom units by creation.
std::vector<QString> activeUnits(
    const std::vector<QString>& profileUnits, const std::vector<StoreUnitRef>& refs, const QSet<QString>& inUse);

// activeUnits plus the product's own unit; never empty.
std::vector<QString> offeredUnits(const std::vector<QString>& profileUnits, const std::vector<StoreUnitRef>& refs,
    const QSet<QString>& inUse, const std::optional<QString>& productUnit);

QString startUnitFor(
    const std::vector<QString>& offered, const QString& defaultKey, const std::optional<QString>& preferred);

// The unit key an imported product ends up with.
QString resolveProductUnit(const QSet<QString>& knownIds, bool creating, const std::optional<QString>& imported,
    const QString& unitKeyText, const std::optional<QString>& existing);

} // namespace tarlex
