/*
 * Writes a trade's profile as JSON and its till layout as text. BusinessProfile::toJson calls the
 * conversions of its modules and categories and nests their results. ordered_json keeps keys in
 * the order of insertion, so the order of the statements is the order in the output.
 */
#include "core/profiles/business_profile.h"

#include <nlohmann/json.hpp>

namespace tarlex {

QString posLayoutName(PosLayout layout)
{
    switch (layout) {
    case PosLayout::grid:
        return QStringLiteral("grid");
    case PosLayout::search:
        return QStringLiteral("search");
    case PosLayout::tables:
        return QStringLiteral("tables");
    }
    // Reached only by a value outside the three enumerators, for example one cast from an integer;
    // it then reads as the grid layout.
    return QStringLiteral("grid");
}

QString toString(PosLayout layout)
{
    return QStringLiteral("PosLayout.") + posLayoutName(layout);
}

// The names equal the keys written by toJson. A new module needs a flag, a branch here and an
// entry there, or the two disagree.
bool ProfileModules::has(const QString& name) const
{
    if (name == QLatin1String("lots"))
        return lots;
    if (name == QLatin1String("variants"))
        return variants;
    if (name == QLatin1String("serials"))
        return serials;
    if (name == QLatin1String("tables"))
        return tables;
    if (name == QLatin1String("kitchen"))
        return kitchen;
    if (name == QLatin1String("scale"))
        return scale;
    return false;
}

nlohmann::ordered_json ProfileModules::toJson() const
{
    // Each inner pair starts with a string, which makes nlohmann build an object from the list and
    // not an array of arrays.
    return nlohmann::ordered_json { { "lots", lots }, { "variants", variants }, { "serials", serials },
        { "tables", tables }, { "kitchen", kitchen }, { "scale", scale } };
}

nlohmann::ordered_json ProfileCategory::toJson() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["key"] = key.toStdString();
    json["nameI18n"] = localizedTextToJson(nameI18n);
    json["colorCode"] = colorCode.toStdString();
    return json;
}

nlohmann::ordered_json BusinessProfile::toJson() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["key"] = key.toStdString();
    json["labelI18n"] = localizedTextToJson(labelI18n);
    json["hintI18n"] = localizedTextToJson(hintI18n);
    json["icon"] = icon.toStdString();
    json["defaultUnit"] = defaultUnit.toStdString();
    // Starting from an explicit array makes a profile without units give [] instead of null.
    nlohmann::ordered_json unitList = nlohmann::ordered_json::array();
    for (const QString& unit : units)
        unitList.push_back(unit.toStdString());
    json["units"] = std::move(unitList);
    json["posLayout"] = posLayoutName(posLayout).toStdString();
    json["modules"] = modules.toJson();
    nlohmann::ordered_json categoryList = nlohmann::ordered_json::array();
    for (const ProfileCategory& category : categories)
        categoryList.push_back(category.toJson());
    json["categories"] = std::move(categoryList);
    return json;
}

} // namespace tarlex
