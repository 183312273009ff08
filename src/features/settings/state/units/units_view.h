#pragma once

// Which of the store's units the units screen lists as on and which as others, and what a
// switch of one of them does.

#include "core/catalog/units.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <vector>

namespace tarlex::store_settings {

struct UnitSections {
    std::vector<QString> active;
    std::vector<QString> others;

    friend bool operator==(const UnitSections&, const UnitSections&) = default;
};

enum class ToggleIntent { locked, confirm, save };

UnitSections unitSections(const std::vector<QString>& profileUnits, const std::vector<StoreUnitRef>& refs,
    const QHash<QString, int64_t>& usageCounts);

ToggleIntent toggleIntent(
    const QString& key, bool switchOn, const UnitSections& sections, const QHash<QString, int64_t>& usageCounts);

} // namespace tarlex::store_settings
