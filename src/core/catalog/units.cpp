/*
 * Answers what a unit key means, which units a store offers and which unit a product gets. One
 * constant table feeds the built-in lists and the key lookup, each built on first use and kept for
 * the life of the program. Rows of the store's unit table are passed in by the caller and play two
 * parts: a row with a built-in key switches that unit on or off, and a named row without one
 * defines a custom unit. The offered list is built from the active list, and the start unit is
 * then picked from an offered list.
 */
#include "core/catalog/units.h"

#include "core/js_string.h"
#include "core/search_text.h"
#include "core/typed_text.h"

#include <QHash>
#include <QHashFunctions>
#include <QList>
#include <QRegularExpression>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tarlex {

namespace {

struct UnitRow {
    BuiltinUnitId id;
    const char* key;
    bool measured;
};

// The one table of the built-in units: key and whether quantities are measured in it.
constexpr UnitRow kUnitRows[] = {
    { BuiltinUnitId::piece, "piece", false },
    { BuiltinUnitId::kg, "kg", true },
    { BuiltinUnitId::g, "g", true },
    { BuiltinUnitId::liter, "liter", true },
    { BuiltinUnitId::ml, "ml", true },
    { BuiltinUnitId::box, "box", false },
    { BuiltinUnitId::pack, "pack", false },
    { BuiltinUnitId::meter, "meter", true },
    { BuiltinUnitId::tablet, "tablet", false },
    { BuiltinUnitId::capsule, "capsule", false },
    { BuiltinUnitId::strip, "strip", false },
    { BuiltinUnitId::smallbox, "smallbox", false },
    { BuiltinUnitId::bottle, "bottle", false },
    { BuiltinUnitId::tube, "tube", false },
    { BuiltinUnitId::ampoule, "ampoule", false },
    { BuiltinUnitId::vial, "vial", false },
    { BuiltinUnitId::sachet, "sachet", false },
    { BuiltinUnitId::suppository, "suppository", false },
    { BuiltinUnitId::syringe, "syringe", false },
    { BuiltinUnitId::spray, "spray", false },
    { BuiltinUnitId::pen, "pen", false },
    { BuiltinUnitId::patch, "patch", false },
    { BuiltinUnitId::dozen, "dozen", false },
    { BuiltinUnitId::pair, "pair", false },
    { BuiltinUnitId::set, "set", false },
    { BuiltinUnitId::bag, "bag", false },
    { BuiltinUnitId::tray, "tray", false },
    { BuiltinUnitId::bundle, "bundle", false },
    { BuiltinUnitId::roll, "roll", false },
    { BuiltinUnitId::portion, "portion", false },
    { BuiltinUnitId::plate, "plate", false },
    { BuiltinUnitId::meal, "meal", false },
    { BuiltinUnitId::skewer, "skewer", false },
    { BuiltinUnitId::cup, "cup", false },
    { BuiltinUnitId::glass, "glass", false },
    { BuiltinUnitId::pot, "pot", false },
    { BuiltinUnitId::hookah, "hookah", false },
    { BuiltinUnitId::hour, "hour", false },
    { BuiltinUnitId::sheet, "sheet", false },
};

// The table lists every unit once, in the order of BuiltinUnitId.
constexpr bool rowsFollowTheIds()
{
    for (size_t i = 0; i < std::size(kUnitRows); ++i) {
        if (static_cast<size_t>(kUnitRows[i].id) != i)
            return false;
    }
    // This counts the units only while sheet stays the last name in BuiltinUnitId. A unit put
    // before it without a row shifts the ids and stops the build.
    return static_cast<size_t>(BuiltinUnitId::sheet) + 1 == std::size(kUnitRows);
}
static_assert(rowsFollowTheIds());

const std::vector<BuiltinUnit>& builtinUnits()
{
    static const std::vector<BuiltinUnit> units = [] {
        std::vector<BuiltinUnit> list;
        for (const UnitRow& row : kUnitRows) {
            const QString key = QString::fromLatin1(row.key);
            list.push_back(BuiltinUnit { row.id, key, row.measured ? std::optional<QString>(key) : std::nullopt });
        }
        return list;
    }();
    return units;
}

const QHash<QString, BuiltinUnit>& byKey()
{
    static const QHash<QString, BuiltinUnit> map = [] {
        QHash<QString, BuiltinUnit> m;
        for (const BuiltinUnit& unit : builtinUnits()) {
            m.insert(unit.key, unit);
        }
        return m;
    }();
    return map;
}

// A row with a built-in key is only a switch, even if it also has a name, and a row with neither
// is no unit. Callers test this before they dereference the name.
bool isCustomRef(const StoreUnitRef& ref)
{
    return !ref.builtinKey && ref.name;
}

// Both sides of a name comparison go through this key, so names that differ only in direction
// marks or white space runs collide.
QString nameKey(const QString& name)
{
    return normalizeSearch(cleanUnitName(name));
}

bool contains(const std::vector<QString>& list, const QString& key)
{
    return std::find(list.begin(), list.end(), key) != list.end();
}

} // namespace

const std::vector<QString>& builtinUnitKeys()
{
    static const std::vector<QString> keys = [] {
        std::vector<QString> k;
        for (const BuiltinUnit& unit : builtinUnits()) {
            k.push_back(unit.key);
        }
        return k;
    }();
    return keys;
}

QString unitKindName(UnitKind kind)
{
    switch (kind) {
    case UnitKind::builtin:
        return QStringLiteral("builtin");
    case UnitKind::custom:
        return QStringLiteral("custom");
    case UnitKind::unknown:
        return QStringLiteral("unknown");
    }
    return {};
}

// Absent texts are written as null, so the object has the same five keys in the same order for
// every unit.
nlohmann::ordered_json UnitDef::toJson() const
{
    const auto text = [](const std::optional<QString>& t) {
        return t ? nlohmann::ordered_json(t->toStdString()) : nlohmann::ordered_json(nullptr);
    };
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["key"] = key.toStdString();
    json["kind"] = unitKindName(kind).toStdString();
    json["decimal"] = decimal;
    json["measured"] = text(measured);
    json["name"] = text(name);
    return json;
}

// The has_value flags keep an absent text apart from an empty one, as operator== does. A field
// added to the comparison may be left out here, but a field hashed here must also be compared, or
// equal values could hash differently.
size_t qHash(const UnitDef& def, size_t seed) noexcept
{
    return qHashMulti(seed, def.key, static_cast<int>(def.kind), def.decimal, def.measured.value_or(QString()),
        def.measured.has_value(), def.name.value_or(QString()), def.name.has_value());
}

bool isBuiltinUnit(const QString& key)
{
    return byKey().contains(key);
}

std::optional<BuiltinUnitId> builtinUnitId(const QString& key)
{
    if (const auto it = byKey().constFind(key); it != byKey().constEnd()) {
        return it->id;
    }
    return std::nullopt;
}

// Built-in keys are looked up first, so a store row whose id equals one cannot replace it. A
// built-in unit allows decimals exactly when it is measured: kg does, box does not. isActive is
// not consulted, so a switched-off custom unit still resolves with its name.
UnitDef unitDef(const QString& key, const std::vector<StoreUnitRef>& refs)
{
    if (const auto it = byKey().constFind(key); it != byKey().constEnd()) {
        return UnitDef { key, UnitKind::builtin, it->measured.has_value(), it->measured, std::nullopt };
    }
    for (const StoreUnitRef& ref : refs) {
        if (isCustomRef(ref) && ref.id == key) {
            return UnitDef { key, UnitKind::custom, ref.allowsDecimal, std::nullopt, ref.name };
        }
    }
    return UnitDef { key, UnitKind::unknown, false, std::nullopt, std::nullopt };
}

QString legacyUnitKey(const QString& key)
{
    static const QSet<QString> legacy
        = { QStringLiteral("piece"), QStringLiteral("kg"), QStringLiteral("g"), QStringLiteral("liter"),
              QStringLiteral("ml"), QStringLiteral("box"), QStringLiteral("pack"), QStringLiteral("meter") };
    return legacy.contains(key) ? key : QStringLiteral("piece");
}

bool isCustomUnitIdShape(const QString& text)
{
    static const QRegularExpression shape(QRegularExpression::anchoredPattern(
        QStringLiteral("[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}")));
    // The pattern is anchored at both ends, so extra text around the digits fails. The length test
    // comes first and spares the expression long input.
    return text.size() <= 64 && shape.match(text).hasMatch();
}

QString builtinUnitRowId(const QString& storeId, const QString& key)
{
    return storeId + QStringLiteral("-unit-") + key;
}

QString cleanUnitName(const QString& text)
{
    // The marks lie in the basic plane: dropping them by code unit keeps pairs whole and a
    // lone surrogate as it is.
    QString kept;
    kept.reserve(text.size());
    for (const QChar unit : text) {
        if (!isDirectionMark(unit.unicode())) {
            kept.append(unit);
        }
    }
    // Collapsing has to follow the removal of the marks: a mark between two spaces would split the
    // run and leave both spaces in the name.
    return jsTrim(collapseJsWhiteSpace(kept));
}

qsizetype unitNameLength(const QString& text)
{
    // A character outside the basic plane takes two units in a QString but counts as one here.
    return text.toUcs4().size();
}

bool unitNameTaken(const QString& name, const std::vector<StoreUnitRef>& refs, const std::vector<QString>& reserved,
    const std::optional<QString>& exceptId)
{
    const QString key = nameKey(name);
    // A name with nothing left to compare is reported as free, so callers have to refuse empty
    // names themselves.
    if (key.isEmpty()) {
        return false;
    }
    for (const QString& other : reserved) {
        if (nameKey(other) == key) {
            return true;
        }
    }
    // Switched-off custom units still hold their names. exceptId lets a unit being renamed keep
    // its own name; when it is not set, it equals no id and no row is skipped.
    return std::any_of(refs.begin(), refs.end(),
        [&](const StoreUnitRef& ref) { return isCustomRef(ref) && ref.id != exceptId && nameKey(*ref.name) == key; });
}

std::vector<QString> activeUnits(
    const std::vector<QString>& profileUnits, const std::vector<StoreUnitRef>& refs, const QSet<QString>& inUse)
{
    QSet<QString> switchedOn;
    QSet<QString> switchedOff;
    for (const StoreUnitRef& ref : refs) {
        if (ref.builtinKey) {
            (ref.isActive ? switchedOn : switchedOff).insert(*ref.builtinKey);
        }
    }
    std::vector<QString> result;
    const auto add = [&](const QString& key) {
        if (!contains(result, key)) {
            result.push_back(key);
        }
    };
    // The profile's order is kept, and its units are on unless a row switches them off. Keys that
    // are not built in are dropped, and repeated ones are added once.
    for (const QString& key : profileUnits) {
        if (isBuiltinUnit(key) && !switchedOff.contains(key)) {
            add(key);
        }
    }
    // With a profile of piece and kg, a row switching box on and tray in use, the result is piece,
    // kg, box, tray. Use alone does not bring back a unit that is switched off.
    for (const QString& key : builtinUnitKeys()) {
        if (!contains(profileUnits, key)
            && (switchedOn.contains(key) || (inUse.contains(key) && !switchedOff.contains(key)))) {
            add(key);
        }
    }
    std::vector<const StoreUnitRef*> custom;
    for (const StoreUnitRef& ref : refs) {
        if (isCustomRef(ref) && ref.isActive) {
            custom.push_back(&ref);
        }
    }
    // A row without a creation time counts as 0 and so precedes those with a positive one. The id
    // settles ties, which keeps the order independent of the order of the rows.
    std::stable_sort(custom.begin(), custom.end(), [](const StoreUnitRef* a, const StoreUnitRef* b) {
        const int64_t ta = a->createdAt.value_or(0);
        const int64_t tb = b->createdAt.value_or(0);
        if (ta != tb) {
            return ta < tb;
        }
        return QString::compare(a->id, b->id) < 0;
    });
    for (const StoreUnitRef* ref : custom) {
        add(ref->id);
    }
    return result;
}

std::vector<QString> offeredUnits(const std::vector<QString>& profileUnits, const std::vector<StoreUnitRef>& refs,
    const QSet<QString>& inUse, const std::optional<QString>& productUnit)
{
    std::vector<QString> units = activeUnits(profileUnits, refs, inUse);
    // A product keeps its unit in the list even when the store no longer offers it; it then comes
    // last.
    if (productUnit && !productUnit->isEmpty() && !contains(units, *productUnit)) {
        units.push_back(*productUnit);
    }
    if (units.empty()) {
        units.push_back(QStringLiteral("piece"));
    }
    return units;
}

QString startUnitFor(
    const std::vector<QString>& offered, const QString& defaultKey, const std::optional<QString>& preferred)
{
    if (preferred && contains(offered, *preferred)) {
        return *preferred;
    }
    // The empty test also protects front() below. With kg and g offered, piece as default and
    // nothing preferred, the start unit is kg.
    if (offered.empty() || contains(offered, defaultKey)) {
        return defaultKey;
    }
    return offered.front();
}

QString resolveProductUnit(const QSet<QString>& knownIds, bool creating, const std::optional<QString>& imported,
    const QString& unitKeyText, const std::optional<QString>& existing)
{
    // Only an update of a product that already has a unit has something to fall back on; a new
    // product ignores the existing value.
    const std::optional<QString> current
        = (!creating && existing && !existing->isEmpty()) ? existing : std::optional<QString>();
    const QString importedKey = imported ? jsTrim(*imported) : QString();
    if (!importedKey.isEmpty()) {
        // An id of the custom shape is accepted even if it is not among knownIds. Any other
        // unrecognised key keeps the current unit, or gives piece, and the plain key text is not
        // looked at.
        if (isBuiltinUnit(importedKey) || knownIds.contains(importedKey) || isCustomUnitIdShape(importedKey)) {
            return importedKey;
        }
        return current.value_or(QStringLiteral("piece"));
    }
    QString text = jsTrim(unitKeyText);
    if (text.isEmpty()) {
        text = QStringLiteral("piece");
    }
    // This has to come before the built-in test. A product in tablet is known to older peers as
    // piece, so piece coming back means no change and tablet stays; kg coming back does change it.
    if (current && text == legacyUnitKey(*current)) {
        return *current;
    }
    return isBuiltinUnit(text) ? text : QStringLiteral("piece");
}

} // namespace tarlex
