#pragma once

#include "core/profiles/business_profile.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace tarlex {

enum class ModuleChange { on, off };

// "ModuleChange.on" / "ModuleChange.off".
QString toString(ModuleChange change);

// What changing a store's business type switches. A module that keeps its flag has no value.
struct TypeChange {
    bool same = false;
    std::optional<ModuleChange> tables;
    std::optional<ModuleChange> kitchen;
    std::optional<ModuleChange> lots;
    bool posStart = false;

    nlohmann::ordered_json toJson() const;
    bool operator==(const TypeChange&) const = default;
};

// Counts about the store that a type change has to weigh.
struct TypeChangeFacts {
    int64_t openTableBills = 0;
    int64_t upcomingReservations = 0;
    int64_t lotsWithStock = 0;
    int64_t pendingTableSync = 0;
};

struct TypeChangeCheck {
    bool blocked = false;
    int64_t openTableBills = 0;
    int64_t pendingTableSync = 0;
    int64_t reservationsWarning = 0;
    int64_t lotsWarning = 0;

    // Without pendingTableSync.
    nlohmann::ordered_json toJson() const;
    bool operator==(const TypeChangeCheck&) const = default;
};

struct CategoryToAdd {
    QString name;
    QString colorCode;
    // The language the name is written in ("" when the profile has no name at all).
    QString language {};

    bool operator==(const CategoryToAdd&) const = default;
};

// "CategoryToAdd(name, colorCode)".
QString toString(const CategoryToAdd& category);

TypeChange describeTypeChange(const std::optional<QString>& fromKey, const std::optional<QString>& toKey);

// "list" for the search layout, "pictures" for cafés, restaurants and the tables layout,
// "standard" otherwise.
QString startLayoutOf(const BusinessProfile& profile);

TypeChangeCheck checkTypeChange(
    const std::optional<QString>& fromKey, const std::optional<QString>& toKey, const TypeChangeFacts& facts);

// The profile's default categories whose names (in any language, trimmed, lower-cased)
// match none of the existing names, named in the user's language where the profile has it.
std::vector<CategoryToAdd> categoriesToAdd(
    const BusinessProfile& profile, const QString& languageCode, const std::vector<LocalizedText>& existingNames);

} // namespace tarlex
