/*
 * Keeps an unsaved draft of the kitchen settings: the stations, the switches, and the station
 * chosen for categories and products. Choices lie in maps over the loaded rows, which stay
 * unchanged, so a lookup takes the map's entry first and the row's value second. savePlan compares
 * the two and yields only the differences. The rows arrive through setInputs; until then the draft
 * knows no categories and no listed products.
 */
#include "features/settings/state/kitchen/kitchen_edit.h"

#include "core/i18n_field.h"
#include "data/sync/store_fields.h"
#include "ui/controls/category_colors.h"

#include <QColor>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tarlex::store_settings {

namespace {

bool sameChoice(const StationChoice& a, const StationChoice& b)
{
    return a == b;
}

} // namespace

KitchenEdit::KitchenEdit(const StoreRow& row)
    : m_on(row.kitchenPrintEnabled)
    , m_pickup(row.pickupEnabled)
    , m_delivery(row.deliveryEnabled)
{
    for (const PrintStation& station : row.printStations)
        m_stations.push_back({ station.id, station.name, station.autoPrint });
}

// Replaces the rows but not the choices, which are kept by id, so edits made so far survive a
// reload.
void KitchenEdit::setInputs(std::vector<CategoryRow> categories, std::vector<ProductRow> exceptions)
{
    m_categories = std::move(categories);
    m_exceptions = std::move(exceptions);
}

void KitchenEdit::setOn(bool on, const QString& newStationId, const QString& defaultName)
{
    m_on = on;
    // Switching on makes sure there is a station to print to; switching off keeps the stations for
    // the next time.
    if (on && m_stations.empty())
        m_stations.push_back({ newStationId, defaultName, true });
}

void KitchenEdit::addStation(const QString& id, const QString& name)
{
    // At the limit the call does nothing and reports nothing, so a caller that must know has to
    // compare the count itself.
    if (static_cast<int>(m_stations.size()) >= kMaxPrintStations)
        return;
    m_stations.push_back({ id, name, true });
}

void KitchenEdit::move(int index, int delta)
{
    // The target is the position in the finished list: moving A in A, B, C by 2 first leaves B, C
    // and then inserts at 2, giving B, C, A. Checking it against the full size keeps the insert
    // within the shortened list.
    const int target = index + delta;
    if (index < 0 || target < 0 || index >= static_cast<int>(m_stations.size())
        || target >= static_cast<int>(m_stations.size()))
        return;
    EditedStation moved = m_stations[static_cast<size_t>(index)];
    m_stations.erase(m_stations.begin() + index);
    m_stations.insert(m_stations.begin() + target, std::move(moved));
}

void KitchenEdit::rename(const QString& stationId, const QString& name)
{
    for (EditedStation& station : m_stations) {
        if (station.id == stationId)
            station.name = name;
    }
}

void KitchenEdit::setAutoPrint(const QString& stationId, bool autoPrint)
{
    for (EditedStation& station : m_stations) {
        if (station.id == stationId)
            station.autoPrint = autoPrint;
    }
}

// The first other station in order, which is also the one that stands first once `stationId` is
// removed.
std::optional<EditedStation> KitchenEdit::fallbackFor(const QString& stationId) const
{
    for (const EditedStation& station : m_stations) {
        if (station.id != stationId)
            return station;
    }
    return std::nullopt;
}

void KitchenEdit::remove(const QString& stationId)
{
    // The last station stays, so removing cannot empty the list.
    if (m_stations.size() <= 1)
        return;
    m_stations.erase(std::remove_if(m_stations.begin(), m_stations.end(),
                         [&](const EditedStation& station) { return station.id == stationId; }),
        m_stations.end());
    for (const CategoryRow& category : m_categories) {
        if (categoryChoice(category) == stationId)
            m_categoryStations[category.id] = std::nullopt;
    }
    for (const ProductRow& product : products()) {
        if (productChoice(product) == stationId)
            m_productStations[product.id] = std::nullopt;
    }
}

std::vector<PrintStation> KitchenEdit::values() const
{
    std::vector<PrintStation> out;
    // Whitespace is collapsed only in this copy; the draft keeps the name as typed, so editing is
    // not disturbed.
    for (const EditedStation& station : m_stations)
        out.push_back({ station.id, collapseJsWhitespace(station.name), station.autoPrint });
    return out;
}

StationChoice KitchenEdit::categoryChoice(const CategoryRow& category) const
{
    const auto found = m_categoryStations.find(category.id);
    // An entry holding an empty choice counts as found and overrides the row; only a missing entry
    // falls back to it.
    return found != m_categoryStations.end() ? found->second : category.printStationId;
}

StationChoice KitchenEdit::productChoice(const ProductRow& product) const
{
    const auto found = m_productStations.find(product.id);
    return found != m_productStations.end() ? found->second : product.printStationId;
}

void KitchenEdit::setCategoryChoice(const QString& categoryId, const StationChoice& choice)
{
    m_categoryStations[categoryId] = choice;
}

void KitchenEdit::setProductChoice(const QString& productId, const StationChoice& choice)
{
    m_productStations[productId] = choice;
}

std::vector<ProductRow> KitchenEdit::products() const
{
    std::vector<ProductRow> out = m_exceptions;
    for (const ProductRow& added : m_addedProducts) {
        // An added product can later turn up among the loaded exceptions. The loaded row then wins
        // and the product is listed once.
        const bool listed = std::any_of(
            m_exceptions.begin(), m_exceptions.end(), [&](const ProductRow& row) { return row.id == added.id; });
        if (!listed)
            out.push_back(added);
    }
    return out;
}

bool KitchenEdit::addProduct(const ProductRow& product)
{
    const std::vector<ProductRow> shown = products();
    if (std::any_of(shown.begin(), shown.end(), [&](const ProductRow& row) { return row.id == product.id; }))
        return false;
    m_addedProducts.push_back(product);
    return true;
}

std::pair<QStringList, int> KitchenEdit::prints(int stationIndex, const QString& language) const
{
    QStringList names;
    if (stationIndex < 0 || stationIndex >= static_cast<int>(m_stations.size()))
        return { names, 0 };
    const QString id = m_stations[static_cast<size_t>(stationIndex)].id;
    const std::vector<PrintStation> current = values();
    for (const CategoryRow& category : m_categories) {
        const StationChoice choice = categoryChoice(category);
        bool here = choice == id;
        // The first station also takes categories whose choice is not recognised among the current
        // stations, but not those set to kNoStation. Products below are counted only on an exact
        // match.
        if (stationIndex == 0 && !here && !(choice && *choice == kNoStation))
            here = !isKnownStationChoice(current, choice);
        if (here)
            names << pickI18n(category.nameI18n, language);
    }
    int count = 0;
    for (const ProductRow& product : products()) {
        if (productChoice(product) == id)
            ++count;
    }
    return { names, count };
}

std::optional<KitchenSavePlan> KitchenEdit::savePlan(const StoreRow& current) const
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const PrintStation& station : values())
        list.push_back(station.toJson());
    const PrintStationsResult cleaned = cleanPrintStations(list);
    // A list that fails the cleaning yields no plan at all, so the switches and assignments are
    // not saved without it.
    if (cleaned.error)
        return std::nullopt;
    KitchenSavePlan plan;
    plan.store.kitchenPrintEnabled = m_on;
    plan.store.printStations = cleaned.stations;
    plan.store.pickupEnabled = m_pickup;
    plan.store.deliveryEnabled = m_delivery;
    // All four fields are filled first and then cut down, so an untouched draft leaves no store
    // field to write.
    plan.store = onlyStoreFieldsChangedFrom(plan.store, current);
    // Finds or opens the group for a choice. Two categories moved to one station and a product set
    // to none give two groups. The reference holds only until the next group is added, so it is
    // used at once.
    auto groupOf = [&plan](const StationChoice& choice) -> StationAssignment& {
        for (StationAssignment& group : plan.assignments) {
            if (sameChoice(group.choice, choice))
                return group;
        }
        plan.assignments.push_back({ choice, {}, {} });
        return plan.assignments.back();
    };
    for (const CategoryRow& category : m_categories) {
        const StationChoice choice = categoryChoice(category);
        // Measured against the loaded row, so a choice changed and then set back is not written.
        if (choice != category.printStationId)
            groupOf(choice).categoryIds.push_back(category.id);
    }
    for (const ProductRow& product : products()) {
        const StationChoice choice = productChoice(product);
        if (choice != product.printStationId)
            groupOf(choice).productIds.push_back(product.id);
    }
    return plan;
}

// The rows' own stations show again afterwards; the stations, switches and added products of the
// draft stay.
void KitchenEdit::clearChoices()
{
    m_categoryStations.clear();
    m_productStations.clear();
}

QColor categoryDotColor(const QString& colorCode)
{
    return ui::parseHexColor(colorCode);
}

} // namespace tarlex::store_settings
