/*
 * Reads a catalog's own units from JSON, plans where each one lands in the current store, and
 * resolves a product row's unit through that plan. The units from readFileUnits go into
 * planUnitImport, and importedUnit looks products up in the resulting map. That map can hold
 * placeholder keys for units still to be created, which importedUnit returns as they stand.
 */
#include "data/backup/import_units.h"

#include "core/catalog/units.h"
#include "core/search_text.h"

#include <set>

namespace tarlex::backup {

namespace {

using UnitJson = nlohmann::ordered_json;

// Two names count as the same unit when these keys agree, even if their spelling differs.
QString unitMatchKey(const QString& name)
{
    return normalizeSearch(cleanUnitName(name));
}

// The first `count` code points of `text`.
QString leadingCodePoints(const QString& text, qsizetype count)
{
    // Cutting in UCS-4 keeps a surrogate pair whole, which a cut by QString's UTF-16 units could
    // split.
    const QList<uint> points = text.toUcs4();
    QList<uint> kept = points.mid(0, std::min<qsizetype>(count, points.size()));
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(kept.constData()), kept.size());
}

struct KnownUnit {
    bool allowsDecimal;
    QString id;
    QString key;
};

} // namespace

std::vector<FileUnit> readFileUnits(const UnitJson& rows)
{
    std::vector<FileUnit> units;
    if (!rows.is_array())
        return units;
    std::set<QString> seen;
    for (const UnitJson& row : rows) {
        if (!row.is_object())
            continue;
        if (const auto builtin = row.find("builtinKey"); builtin != row.end() && !builtin->is_null())
            continue;
        const auto idValue = row.find("id");
        const QString id = idValue != row.end() && idValue->is_string()
            ? QString::fromStdString(idValue->get<std::string>()).trimmed()
            : QString();
        const auto nameValue = row.find("name");
        std::optional<QString> name;
        if (nameValue != row.end() && nameValue->is_string()) {
            const QString cleaned = cleanUnitName(QString::fromStdString(nameValue->get<std::string>()));
            const qsizetype length = unitNameLength(cleaned);
            if (length >= 1 && length <= 24)
                name = cleaned;
        }
        // An id is marked as seen only once its row is accepted, so a row with a bad name does not
        // block a later good one with the same id.
        if (id.isEmpty() || id.size() > 64 || isBuiltinUnit(id) || !name || seen.count(id))
            continue;
        seen.insert(id);
        const auto decimal = row.find("allowsDecimal");
        const auto active = row.find("isActive");
        units.push_back({ id, *name, decimal != row.end() && decimal->is_boolean() && decimal->get<bool>(),
            !(active != row.end() && active->is_boolean() && !active->get<bool>()) });
    }
    return units;
}

UnitImportPlan planUnitImport(const std::vector<FileUnit>& file, const std::vector<TargetUnit>& store,
    const std::function<QString()>& placeholder)
{
    UnitImportPlan plan;
    std::vector<KnownUnit> known;
    std::set<QString> storeIds;
    for (const TargetUnit& unit : store) {
        known.push_back({ unit.allowsDecimal, unit.id, unitMatchKey(unit.name) });
        storeIds.insert(unit.id);
    }
    auto keyTaken = [&known](const QString& key) {
        for (const KnownUnit& unit : known) {
            if (unit.key == key)
                return true;
        }
        return false;
    };
    for (const FileUnit& unit : file) {
        // An id the store already has wins outright, even if the name or decimal flag differs.
        if (storeIds.count(unit.id)) {
            plan.map[unit.id] = unit.id;
            ++plan.matched;
            continue;
        }
        const QString key = unitMatchKey(unit.name);
        const KnownUnit* same = nullptr;
        for (const KnownUnit& candidate : known) {
            // "Box" with decimals and "Box" without do not match, so the second one heads for a
            // numbered name.
            if (candidate.key == key && candidate.allowsDecimal == unit.allowsDecimal) {
                same = &candidate;
                break;
            }
        }
        if (same) {
            plan.map[unit.id] = same->id;
            ++plan.matched;
            continue;
        }
        // Store units and planned creates both count towards the limit. A skipped unit gets no map
        // entry, so importedUnit gives its products "piece".
        if (known.size() >= size_t(kMaxOwnUnits)) {
            plan.skipped.push_back(unit.id);
            continue;
        }
        QString name = unit.name;
        for (int n = 2; keyTaken(unitMatchKey(name)); ++n) {
            // Each try cuts the file's name afresh, so suffixes never pile up: of 24 code points,
            // " (2)" takes 4 and the first 20 stay.
            const QString suffix = QStringLiteral(" (%1)").arg(n);
            name = leadingCodePoints(unit.name, 24 - unitNameLength(suffix)).trimmed() + suffix;
        }
        const QString placeholderKey = placeholder();
        plan.creates.push_back({ placeholderKey, name, unit.allowsDecimal, unit.active });
        plan.map[unit.id] = placeholderKey;
        // Later file units can match this one too, so two alike in name key and flag share one
        // placeholder.
        known.push_back({ unit.allowsDecimal, placeholderKey, unitMatchKey(name) });
    }
    return plan;
}

std::optional<QString> importedUnit(const UnitJson& productRow, const std::map<QString, QString>& map)
{
    QString unit;
    if (productRow.is_object()) {
        if (const auto value = productRow.find("unit"); value != productRow.end() && value->is_string())
            unit = QString::fromStdString(value->get<std::string>()).trimmed();
    }
    if (unit.isEmpty())
        return std::nullopt;
    if (isBuiltinUnit(unit))
        return unit;
    if (const auto found = map.find(unit); found != map.end())
        return found->second;
    return QStringLiteral("piece");
}

} // namespace tarlex::backup
