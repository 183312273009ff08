#pragma once

// What the kitchen form holds while the user edits it, without widgets: the switches, the
// stations in their order, the station choices made for categories and products, and what
// a save writes. Nothing here writes; the form saves what `savePlan` gives.

#include "data/db/generated/catalog_tables.g.h"
#include "data/db/generated/store_tables.g.h"
#include "features/settings/face/station_picker.h"

#include <QColor>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace tarlex::store_settings {

struct EditedStation {
    QString id;
    QString name;
    bool autoPrint = true;
};

// One write of the assignments: every listed category and product gets the choice.
struct StationAssignment {
    StationChoice choice;
    std::vector<QString> categoryIds;
    std::vector<QString> productIds;
};

struct KitchenSavePlan {
    StoresCompanion store;
    std::vector<StationAssignment> assignments;
};

class KitchenEdit {
public:
    explicit KitchenEdit(const StoreRow& row);

    // The rows the screen hands in; they replace the shown rows, never the edits.
    void setInputs(std::vector<CategoryRow> categories, std::vector<ProductRow> exceptions);
    const std::vector<CategoryRow>& categories() const { return m_categories; }

    bool on() const { return m_on; }
    bool pickup() const { return m_pickup; }
    bool delivery() const { return m_delivery; }
    void setPickup(bool value) { m_pickup = value; }
    void setDelivery(bool value) { m_delivery = value; }
    const std::vector<EditedStation>& stations() const { return m_stations; }

    // Switching on while there is no station adds one named `defaultName`.
    void setOn(bool on, const QString& newStationId, const QString& defaultName);
    // Appends a station; `nameForCount` names it by the number of stations after adding.
    void addStation(const QString& id, const QString& name);
    void move(int index, int delta);
    void rename(const QString& stationId, const QString& name);
    void setAutoPrint(const QString& stationId, bool autoPrint);
    // The first other station, which takes over what printed at the deleted one; none when
    // the station is the only one.
    std::optional<EditedStation> fallbackFor(const QString& stationId) const;
    // Removes the station and sets the choices that named it back to inherit.
    void remove(const QString& stationId);

    // The stations as records: names with whitespace collapsed.
    std::vector<PrintStation> values() const;
    StationChoice categoryChoice(const CategoryRow& category) const;
    StationChoice productChoice(const ProductRow& product) const;
    void setCategoryChoice(const QString& categoryId, const StationChoice& choice);
    void setProductChoice(const QString& productId, const StationChoice& choice);
    // The exceptions shown: the given ones, then the picked ones not among them.
    std::vector<ProductRow> products() const;
    // False when the product is listed already.
    bool addProduct(const ProductRow& product);

    // The category names (in `language`) and the number of exceptions printing at a station.
    std::pair<QStringList, int> prints(int stationIndex, const QString& language) const;

    // The store columns that differ from `current` and the assignment groups; none when the
    // stations fail the station rules.
    std::optional<KitchenSavePlan> savePlan(const StoreRow& current) const;
    // After a save: the rows now carry the choices.
    void clearChoices();

private:
    bool m_on;
    bool m_pickup;
    bool m_delivery;
    std::vector<EditedStation> m_stations;
    std::map<QString, StationChoice> m_categoryStations;
    std::map<QString, StationChoice> m_productStations;
    std::vector<ProductRow> m_addedProducts;
    std::vector<CategoryRow> m_categories;
    std::vector<ProductRow> m_exceptions;
};

// The category's colour: "#RRGGBB" read as hexadecimal, anything else slate grey.
QColor categoryDotColor(const QString& colorCode);

} // namespace tarlex::store_settings
