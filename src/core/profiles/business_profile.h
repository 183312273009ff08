#pragma once

#include "core/i18n_field.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <vector>

namespace tarlex {

// How the till first lays out its product panel for a trade.
enum class PosLayout { grid, search, tables };

QString posLayoutName(PosLayout layout);
// "PosLayout.grid", "PosLayout.search", "PosLayout.tables".
QString toString(PosLayout layout);

// The optional modules a trade uses.
struct ProfileModules {
    bool lots = false; // stock in lots with batch and expiry
    bool variants = false; // sizes and colours
    bool serials = false; // serial numbers
    bool tables = false; // restaurant tables and reservations
    bool kitchen = false; // kitchen tickets
    bool scale = false; // goods sold by weight

    // The module of that exact name; any other text (other letter case, blanks) is false.
    bool has(const QString& name) const;
    nlohmann::ordered_json toJson() const;

    bool operator==(const ProfileModules&) const = default;
};

// A default category a new store of the trade starts with. Its names have no "kmr" entry.
struct ProfileCategory {
    QString key;
    LocalizedText nameI18n; // "ar", "ckb", "en", "de"
    QString colorCode; // "#RRGGBB", upper-case hex digits

    nlohmann::ordered_json toJson() const;
};

// The built-in description of one trade.
struct BusinessProfile {
    QString key;
    LocalizedText labelI18n; // "ar", "ckb", "kmr", "en", "de"
    LocalizedText hintI18n; // the same five keys
    QString icon;
    QString defaultUnit;
    std::vector<QString> units;
    PosLayout posLayout = PosLayout::grid;
    ProfileModules modules;
    std::vector<ProfileCategory> categories;

    nlohmann::ordered_json toJson() const;
};

} // namespace tarlex
