/*
 * Gathers the units screen's data in one pass over the container: rows, usage counts, profile and
 * session become one UnitsReading with a status. The single-unit lookups read the same rows
 * provider and treat rows that have not arrived as an empty list.
 */
#include "features/settings/state/units/units_reading.h"

#include "core/catalog/unit_text.h"
#include "core/profiles/business_profile.h"
#include "core/state/provider_container.h"
#include "l10n/labels.h"

namespace tarlex::store_settings {

namespace {

const QString kUnitsRight = QStringLiteral("product.write");

// Returns by value, so the result stays valid after the AsyncValue it came from is gone.
template <class T> T unitsValueOr(const state::AsyncValue<T>& value, T fallback)
{
    return value.hasValue() ? value.value() : fallback;
}

} // namespace

UnitsReading readUnits(state::ProviderContainer& container)
{
    UnitsReading reading;
    const state::AsyncValue<std::vector<StoreUnitRow>> rows = container.read(storeUnitsProvider);
    const state::AsyncValue<QHash<QString, int64_t>> counts = container.read(unitUsageCountsProvider);
    reading.rows = unitsValueOr(rows, std::vector<StoreUnitRow> {});
    reading.usage = unitsValueOr(counts, QHash<QString, int64_t> {});
    const BusinessProfile* profile = container.read(app_state::storeProfileProvider);
    // Sections are built before the status is known, from whatever has arrived; a missing profile
    // counts as one without units.
    reading.sections = unitSections(
        profile ? profile->units : std::vector<QString> {}, storeUnitRefsOf(reading.rows), reading.usage);
    // The order matters: a missing right wins over a read error, and an error wins over loading.
    // An error counts as failed only when no value is held, so a failed refresh keeps showing the
    // earlier lists.
    if (!container.read(app_state::sessionProvider).can(kUnitsRight))
        reading.status = UnitsReading::Status::forbidden;
    else if ((rows.hasError() && !rows.hasValue()) || (counts.hasError() && !counts.hasValue()))
        reading.status = UnitsReading::Status::failed;
    else if (!rows.hasValue() || !counts.hasValue())
        reading.status = UnitsReading::Status::loading;
    else
        reading.status = UnitsReading::Status::ready;
    return reading;
}

void retryUnitsRead(state::ProviderContainer& container)
{
    // Both are invalidated because either one can cause the failed status.
    container.invalidate(storeUnitsProvider);
    container.invalidate(unitUsageCountsProvider);
}

std::optional<StoreUnitRow> customUnitRow(state::ProviderContainer& container, const QString& id)
{
    for (const StoreUnitRow& row : unitsValueOr(container.read(storeUnitsProvider), std::vector<StoreUnitRow> {})) {
        // An id that belongs to a built-in row is passed over, so callers get only units the store
        // made.
        if (row.id == id && !row.builtinKey)
            return row;
    }
    return std::nullopt;
}

QString unitLabelIn(state::ProviderContainer& container, const AppLocalizations& l, const QString& key)
{
    const std::vector<StoreUnitRow> rows
        = unitsValueOr(container.read(storeUnitsProvider), std::vector<StoreUnitRow> {});
    return UnitText(storeUnitRefsOf(rows)).label(l, key);
}

} // namespace tarlex::store_settings
