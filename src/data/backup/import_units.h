#pragma once

// The own units of an imported catalog mapped onto the current store's own units: which file
// unit is one the store already has, which are created (under a name made unique), and which
// are left out over the store's limit of 50. Pure functions; the importer does the writes.

#include <nlohmann/json.hpp>

#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace tarlex::backup {

inline constexpr int kMaxOwnUnits = 50;

struct FileUnit {
    QString id;
    QString name; // cleaned, 1 to 24 code points
    bool allowsDecimal = false;
    bool active = true;
};

struct TargetUnit {
    QString id;
    QString name;
    bool allowsDecimal = false;
};

struct UnitCreate {
    QString key; // placeholder until the unit exists
    QString name;
    bool allowsDecimal = false;
    bool active = true;
};

struct UnitImportPlan {
    std::map<QString, QString> map; // file unit id -> store unit id or placeholder key
    std::vector<UnitCreate> creates;
    int matched = 0;
    std::vector<QString> skipped;
};

// The own units of "storeUnits" in file order: built-in units, rows without a usable id or
// name, and repeated ids are passed over.
std::vector<FileUnit> readFileUnits(const nlohmann::ordered_json& rows);

UnitImportPlan planUnitImport(const std::vector<FileUnit>& file, const std::vector<TargetUnit>& store,
    const std::function<QString()>& placeholder);

// The unit key an imported product takes: none for a row without "unit", a built-in key as it
// is, a mapped own unit's store id, else "piece".
std::optional<QString> importedUnit(const nlohmann::ordered_json& productRow, const std::map<QString, QString>& map);

} // namespace tarlex::backup
