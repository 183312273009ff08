/*
 * Splits the store's units into active and other ones, then decides what a switch may do with
 * them. unitSections takes the active list from activeUnits and fills the others with the
 * remaining built-in units, followed by the store's own. toggleIntent expects those sections and
 * the same usage counts.
 */
#include "features/settings/state/units/units_view.h"

#include <QSet>

#include <algorithm>

namespace tarlex::store_settings {

UnitSections unitSections(const std::vector<QString>& profileUnits, const std::vector<StoreUnitRef>& refs,
    const QHash<QString, int64_t>& usageCounts)
{
    QSet<QString> used;
    for (auto it = usageCounts.cbegin(); it != usageCounts.cend(); ++it) {
        // A count of 0 is not use, so such a unit is not passed on as used.
        if (it.value() > 0)
            used.insert(it.key());
    }
    UnitSections sections;
    sections.active = activeUnits(profileUnits, refs, used);
    const QSet<QString> active(sections.active.begin(), sections.active.end());
    for (const QString& key : builtinUnitKeys()) {
        if (!active.contains(key))
            sections.others.push_back(key);
    }
    // Own units in the order of their rows: by creation time, then id.
    std::vector<const StoreUnitRef*> custom;
    for (const StoreUnitRef& ref : refs) {
        // A unit without a name is left out, and one already active must not be listed twice.
        if (!ref.builtinKey && ref.name && !active.contains(ref.id))
            custom.push_back(&ref);
    }
    std::stable_sort(custom.begin(), custom.end(), [](const StoreUnitRef* a, const StoreUnitRef* b) {
        // A missing creation time sorts as 0; equal times fall back to the id, which keeps the
        // order stable between readings.
        const int64_t at = a->createdAt.value_or(0);
        const int64_t bt = b->createdAt.value_or(0);
        return at != bt ? at < bt : a->id < b->id;
    });
    for (const StoreUnitRef* ref : custom)
        sections.others.push_back(ref->id);
    return sections;
}

ToggleIntent toggleIntent(
    const QString& key, bool switchOn, const UnitSections& sections, const QHash<QString, int64_t>& usageCounts)
{
    const bool isActive = std::find(sections.active.begin(), sections.active.end(), key) != sections.active.end();
    // The last active unit cannot be switched off, even when no product uses it, so the check
    // comes before the usage check.
    if (!switchOn && isActive && sections.active.size() <= 1)
        return ToggleIntent::locked;
    if (switchOn)
        return ToggleIntent::save;
    // Switching off a unit that products use needs a confirmation; a key without a count is taken
    // as unused.
    if (usageCounts.value(key, 0) > 0)
        return ToggleIntent::confirm;
    return ToggleIntent::save;
}

} // namespace tarlex::store_settings
